#include "pool_records.h"

#include "clip_factory.h"
#include "error.h"

QByteArray ClipClassName(const ClipObj& clip)
{
    return clip.TypeName();
}

std::unique_ptr<ClipObj> CreateClip(const QByteArray& className)
{
    std::unique_ptr<ClipObj> clip = CreateClipObj(className);
    if (!clip) Raise(Error("Cannot create clip object dynamically"));
    return clip;
}

void WriteClipRecord(Serializer& out, const ClipObj& clip)
{
    out.PutString(ClipClassName(clip));
    clip.Save(out);
}
