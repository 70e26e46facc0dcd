/*
 * Turns a file the user brings into what a pool takes. ImportFile probes the content and sends a
 * picture through ConvertPicture, which reads it, flattens it onto black and writes it as a new
 * bitmap; a movie is kept by its absolute path. Each result carries either a file or a reason, and
 * RefusedFilesText gathers the reasons of the refused files into one message.
 */
#include "file_import.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "counter_names.h"
#include "dib_file.h"
#include "file_naming.h"
#include "packed_dib.h"
#include "picture_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {

// A transparent part of a picture shows what lies behind it in a movie: black.
QImage Opaque(const QImage& picture)
{
    // A picture without alpha is returned as it is. One with alpha is drawn over black, so a
    // half-transparent pixel comes out darkened.
    if (!picture.hasAlphaChannel()) return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    // A failed allocation yields a null image, which ConvertPicture then reports as out of memory.
    if (flat.isNull()) return {};
    flat.fill(Qt::black);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

} // namespace

QString ConvertPicture(const QString& source, const QString& dir, QString* why)
{
    const QImage picture = Opaque(PictureReader::Read(source, why));
    if (picture.isNull()) {
        // The reader normally leaves its own reason. Only when it left none, as when flattening
        // could not allocate, is memory blamed.
        if (why && why->isEmpty()) *why = QStringLiteral("out of memory");
        return {};
    }
    const PackedDib dib = PackedDib::fromImage(picture);
    if (dib.isNull()) {
        if (why) *why = QStringLiteral("out of memory");
        return {};
    }
    if (!QDir().mkpath(dir)) {
        if (why) *why = QStringLiteral("cannot create the folder %1").arg(dir);
        return {};
    }
    const QString target = JoinName(dir, FreeImageName(dir, QStringLiteral("bmp")), QStringLiteral("bmp"));
    // The writer replaces files atomically: a full disk leaves no part of the bitmap behind.
    if (!WriteDibFile(target, dib)) {
        if (why) *why = QStringLiteral("cannot write %1").arg(target);
        return {};
    }
    return target;
}

ImportedFile ImportFile(const QString& source)
{
    ImportedFile result;
    result.source = source;
    const MediaProbe probe = ProbeMedia(source);
    result.kind = probe.kind;
    switch (probe.kind) {
    case MediaKind::None:
        result.error = probe.why;
        break;
    case MediaKind::Picture:
        result.file = ConvertPicture(source, ResultPoolDir(), &result.error);
        // A conversion that failed without giving a reason still needs one, because ok() judges a
        // result only by an empty error.
        if (result.file.isEmpty() && result.error.isEmpty()) result.error = QStringLiteral("cannot convert");
        break;
    case MediaKind::Movie:
        // A movie is stored by its absolute path, so the path does not depend on the working
        // directory.
        result.file = QFileInfo(source).absoluteFilePath();
        break;
    }
    return result;
}

QString RefusedFilesText(const QList<ImportedFile>& results)
{
    QStringList lines;
    for (const ImportedFile& r : results) {
        if (!r.ok()) lines << QStringLiteral("%1: %2").arg(QFileInfo(r.source).fileName(), r.error);
    }
    // With nothing refused the text is empty, so a caller can skip the message altogether.
    if (lines.isEmpty()) return {};
    // The heading is singular for exactly one refused file and plural for two or more.
    const QString head = lines.size() == 1
                             ? LangString("String format", "File refused", "This file was not added:")
                             : LangString("String format", "Files refused", "These files were not added:");
    return head + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}
