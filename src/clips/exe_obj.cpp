#include "exe_obj.h"

#include "app_profiles.h"
#include "dib_file.h"
#include "exe_picture_cache.h"

std::unique_ptr<ClipObj> ExeObj::Clone() const
{
    auto clone = std::make_unique<ExeObj>();
    clone->SetFile(path());
    return clone;
}

void ExeObj::Validate() const
{
    ValidateOpens();
}

PackedDib ExeObj::SourcePicture() const
{
    // Read from the movie where it lies in the file, once per file; no picture file is written.
    PackedDib dib = ExePictureCache::firstFrame(path());
    if (dib.isNull()) ReadDibFile(SkinFile("DefExe"), &dib);
    return dib;
}
