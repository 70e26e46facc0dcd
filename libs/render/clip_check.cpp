/*
 * Checks one project clip before rendering. A video must be a regular file whose frame count
 * reaches its mark-out. A still must be a BMP of no more pixels than 8192 x 8192, and its sound,
 * if that file exists, must open. Each check returns its first problem as text, or an empty
 * string.
 */
#include "clip_check.h"

#include "dib_file.h"
#include "picture_source.h"
#include "sound_reader.h"

#include <QFileInfo>

namespace render {
namespace {
// Stills larger than this are refused: a BMP header can claim any size.
constexpr qint64 kMaxImagePixels = 8192LL * 8192LL;

QString checkVideo(const ProjectItem& item)
{
    if (!isRegularFile(item.file)) return QStringLiteral("%1 is not a movie file").arg(item.file);
    QString error;
    const qint64 count = PictureSource::frameCount(item.file, &error);
    // A non-positive count with no error from the reader still gets a message, so a failed clip
    // never returns an empty string.
    if (count <= 0) return error.isEmpty() ? QStringLiteral("%1 is not a movie file").arg(item.file) : error;
    if (item.markOut > count)
        return QStringLiteral("mark-out %1 lies past the end of %2, which has %3 frames")
            .arg(item.markOut)
            .arg(item.file)
            .arg(count);
    return {};
}

QString checkImage(const ProjectItem& item)
{
    if (!isRegularFile(item.file)) return QStringLiteral("%1 is not a picture file").arg(item.file);
    QString why;
    PackedDib header = PackedDib::create(1, 1, 24);
    if (!ReadDibFile(item.file, &header, &why))
        return QStringLiteral("%1 is not a BMP picture (%2)").arg(item.file, why);
    // Width times row count is computed in 64 bits, so a claimed 70000 x 70000 cannot overflow int
    // before the comparison.
    if (qint64(header.width()) * header.rowCount() > kMaxImagePixels)
        return QStringLiteral("%1 is too large a picture (%2 x %3)")
            .arg(item.file)
            .arg(header.width())
            .arg(header.rowCount());
    PackedDib dib;
    if (!ReadDibFile(item.file, &dib, &why))
        return QStringLiteral("%1 cannot be read (%2)").arg(item.file, why);
    // The default sound of a still names a file the user may never have put there: no file is silence.
    if (!item.music.isEmpty() && QFileInfo::exists(item.music)) {
        if (!isRegularFile(item.music)) return QStringLiteral("%1 is not a sound file").arg(item.music);
        SoundReader sound;
        QString error;
        // Opening the sound is the whole check; the reader goes out of scope right after.
        if (!sound.open(item.music, 0, SoundReader::Origin::Sound, nullptr, &error)) return error;
    }
    return {};
}
} // namespace

QString checkClip(const ProjectItem& item)
{
    return item.kind == ProjectItem::Kind::Video ? checkVideo(item) : checkImage(item);
}

} // namespace render
