/*
 * Maps a pool file's type name to a new, empty clip of that kind; unknown names give null.
 */
#include "clip_factory.h"

#include "avi_obj.h"
#include "bmp_obj.h"
#include "exe_obj.h"

std::unique_ptr<ClipObj> CreateClipObj(QByteArrayView typeName)
{
    if (typeName == QByteArrayView("AviObj")) return std::make_unique<AviObj>();
    if (typeName == QByteArrayView("BmpObj")) return std::make_unique<BmpObj>();
    if (typeName == QByteArrayView("ExeObj")) return std::make_unique<ExeObj>();
    return nullptr;
}
