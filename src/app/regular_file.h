#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <initializer_list>

// Opening and writing files by name without trusting what the name stands for.

// Opens a file for reading only when it is a regular file: a FIFO, a device or a folder is refused at
// once (the open itself never blocks). False with the reason in `why`.
bool OpenRegularFile(QFile& file, const QString& path, QString* why = nullptr);

// Replaces `path` with the parts, one after the other: they go to a fresh file beside it, which is then renamed over it, so a
// crash or a full disk leaves the former file whole. A symbolic link at `path` is replaced, never
// followed; the new file gets mode 0666 less the umask, or `mode` when it is not -1.
bool WriteFileAtomically(const QString& path, std::initializer_list<QByteArrayView> parts, QString* why = nullptr,
                         int mode = -1);
inline bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* why = nullptr, int mode = -1)
{
    return WriteFileAtomically(path, {QByteArrayView(bytes)}, why, mode);
}
