#pragma once

#include "clip_obj.h"

// A self-playing movie: an executable made by the packer, shown by the first frame of its movie.
class ExeObj : public ClipObj
{
public:
    QByteArray TypeName() const override { return QByteArrayLiteral("ExeObj"); }
    // Bound afresh to the same path.
    std::unique_ptr<ClipObj> Clone() const override;
    // The file opens.
    void Validate() const override;

protected:
    // The first frame of the movie inside, or the settings' "DefExe" picture for any other file.
    PackedDib SourcePicture() const override;
};
