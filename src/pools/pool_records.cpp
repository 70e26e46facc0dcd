#include "pool_records.h"

#include "app_profiles.h"
#include "clip_factory.h"
#include "file_deserializer.h"

#include <QStringList>

namespace {

// A record cut short by the end of the file reads as zeros without an error of its own: it is no
// clip, and nothing follows it.
bool RanPastEnd(const DeSerializer& in)
{
    const auto* file = dynamic_cast<const FileDeSerializer*>(&in);
    return file && file->ranPastEnd();
}

} // namespace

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

ClipRecord ReadClipRecord(DeSerializer& in)
{
    ClipRecord record;
    record.className = in.GetString();
    std::unique_ptr<ClipObj> clip;
    try {
        clip = CreateClip(record.className);
    } catch (const Error& e) {
        Error::handled();
        record.error = e;
        return record;
    }
    // A record that cannot be read leaves the stream at no record's start: nothing after it can be
    // read either, so its error ends the list.
    clip->Load(in);
    if (RanPastEnd(in)) Raise(Error("FileDeSerializer::GetLong()"));
    record.clip = std::move(clip);
    try {
        record.clip->Validate();
    } catch (const Error& e) {
        Error::handled();
        record.error = e;
    }
    return record;
}

QString SkippedClipReport(const Error& error)
{
    return LangFormat("String foramt", "Remvoe item from pool",
                      QStringLiteral("%s (the item is removed from the pool)"), {error.text()});
}

QString SkippedClipsReport(const QList<Error>& errors)
{
    if (errors.size() == 1) return SkippedClipReport(errors.front());
    // Enough reasons to see what happened; a box taller than the screen helps nobody.
    constexpr qsizetype kShown = 8;
    QStringList reasons;
    for (qsizetype i = 0; i < errors.size() && i < kShown; ++i)
        reasons.append(errors[i].text());
    if (errors.size() > kShown) reasons.append(QStringLiteral("..."));
    return LangFormat("String format", "Items removed from pool",
                      QStringLiteral("%d items could not be read and are removed from the pool:%s"),
                      {int(errors.size()), QLatin1Char('\n') + reasons.join(QLatin1Char('\n'))});
}
