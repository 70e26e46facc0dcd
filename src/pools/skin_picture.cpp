/*
 * Resolves a settings key to a bitmap file of the module directory and loads it.
 */
#include "skin_picture.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "bitmap_file.h"

#include <QPixmap>

bool LoadSkinPicture(QAnyStringView key, QPixmap* picture)
{
    const QString name = SettingString("Bitmap", key, "");
    return !name.isEmpty() && LoadBitmapFile(ModulePath(name), picture);
}
