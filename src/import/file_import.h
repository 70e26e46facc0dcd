#pragma once

#include "media_probe.h"

#include <QList>
#include <QString>

// Bringing the user's own files in. A picture is converted once into a new 24-bit BMP in the result
// pool directory, under the next image name, upright and at most 1920 pixels on its long side; the
// original is only read. A movie is used where it lies. Whatever goes wrong, nothing is left half
// written in the result pool.
struct ImportedFile
{
    QString source; // the file as the user named it
    MediaKind kind = MediaKind::None;
    QString file;  // what its pool takes: the new bitmap, or the movie itself
    QString error; // why it was refused; empty when it was taken
    bool ok() const { return error.isEmpty(); }
};

ImportedFile ImportFile(const QString& source);

// Writes the picture of `source` as a new bitmap in `dir` (created when missing): its path, or empty
// with `why`.
QString ConvertPicture(const QString& source, const QString& dir, QString* why);

// One message for every refused file: a first line, then one line per file with its name and why.
// Empty when nothing was refused.
QString RefusedFilesText(const QList<ImportedFile>& results);
