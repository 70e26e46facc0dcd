#pragma once

#include "palette.h"

#include <QImage>
#include <QPixmap>
#include <QString>

// Loads a BMP file of 1, 4, 8, 16, 24 or 32 bits (uncompressed or bit fields, rows either way up, any
// information header kind) into a bitmap object: 1 on success, 0 on failure (`why` says why).
// When `palette` is given and the file carries a colour table (always for 1 to 8 bits, optionally up to
// 256 entries for deeper files), it receives that table; a file without one leaves it untouched.
int LoadBitmapFile(const QString& path, QImage* bitmap, Palette* palette = nullptr, QString* why = nullptr);
// The same into a pixmap (needs a GUI application object).
int LoadBitmapFile(const QString& path, QPixmap* bitmap, Palette* palette = nullptr, QString* why = nullptr);
