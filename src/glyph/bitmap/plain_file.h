#pragma once

#include <QFile>
#include <QString>

// Opens a file the user named for reading: false with the reason for an empty name, a file that does not
// open, or something that is not a plain file (a pipe or a device would block or never end).
bool OpenPlainFile(QFile& file, const QString& path, QString* why = nullptr);
