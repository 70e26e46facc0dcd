#pragma once

#include "clip_obj.h"

#include <QByteArrayView>

#include <memory>

// An empty clip of the kind a pool file names ("AviObj", "BmpObj", "ExeObj"); null for any other name.
std::unique_ptr<ClipObj> CreateClipObj(QByteArrayView typeName);
