#pragma once

#include <QImage>
#include <QMap>
#include <QString>

namespace skin {

// Every picture of the skin, by its key in section "Bitmap" of the settings profile.
using SkinImages = QMap<QString, QImage>;

SkinImages drawSkin();

// Writes every picture as a 24-bit BMP file into the program folder, under the file name the settings
// profile gives it. False (with `why`) on the first picture that cannot be written.
bool writeBitmaps(const QString& folder, const SkinImages& images, QString* why);

// The settings profile: the hand-written sections of `settingsSource`, then the sections drawn from the
// layout ("Storyboard param", "Bitmap", "CtrlDim"), with CRLF line ends.
bool writeSettings(const QString& path, const QString& settingsSource, QString* why);

// Copies a file byte for byte, replacing the target atomically.
bool copyFile(const QString& from, const QString& to, QString* why);

// Writes a picture as PNG (contact sheets, the help picture).
bool writePng(const QString& path, const QImage& image, QString* why);

} // namespace skin
