#pragma once

#include <QAnyStringView>

class QPixmap;

// Loads the skin picture that the settings profile names under key in section "Bitmap", from the
// module directory. False when the key names nothing or the file cannot be loaded.
bool LoadSkinPicture(QAnyStringView key, QPixmap* picture);
