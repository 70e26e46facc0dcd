#include "media_probe.h"

#include "aviman.h"
#include "ffmpeg_ptr.h"
#include "picture_reader.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// Demuxers that turn other things into a "video stream": single pictures and text art.
bool IsStillOrTextDemuxer(const char* name)
{
    const QByteArray n(name ? name : "");
    static const char* const kText[] = {"tty", "bin", "xbin", "adf", "idf"};
    for (const char* t : kText) {
        if (n == t) return true;
    }
    return n == "image2" || n.endsWith("_pipe");
}

enum class Streams
{
    Unreadable,
    NoVideo,
    Video,
};

Streams ProbeStreams(const QString& path)
{
    AVFormatContext* raw = nullptr;
    // avformat_open_input frees the context on failure.
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return Streams::Unreadable;
    av::InputFormatPtr format(raw);
    if (IsStillOrTextDemuxer(format->iformat->name)) return Streams::Unreadable;
    if (avformat_find_stream_info(raw, nullptr) < 0) return Streams::Unreadable;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        const AVStream* st = raw->streams[i];
        // A song's cover picture is a video stream of one attached picture.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return Streams::Video;
    }
    return Streams::NoVideo;
}

} // namespace

MediaProbe ProbeMedia(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        // A name that is not UTF-8 text reaches us with its odd bytes replaced: the file is there, but
        // cannot be named.
        if (path.contains(QChar::ReplacementCharacter))
            return {MediaKind::None,
                    QStringLiteral("the name is not valid UTF-8 text; please rename the file")};
        return {MediaKind::None, QStringLiteral("no such file")};
    }
    if (!info.isFile()) return {MediaKind::None, QStringLiteral("not a file")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {MediaKind::None, file.errorString()};
    if (file.size() == 0) return {MediaKind::None, QStringLiteral("the file is empty")};
    file.close();

    if (PictureReader::IsPicture(path)) return {MediaKind::Picture, {}};
    switch (ProbeStreams(path)) {
    case Streams::Unreadable:
        return {MediaKind::None, QStringLiteral("not a picture or a movie this program can read")};
    case Streams::NoVideo:
        return {MediaKind::None, QStringLiteral("a file without pictures (sound only?)")};
    case Streams::Video:
        break;
    }
    if (AviMan::GetFrameBitmap(path, 0).isNull())
        return {MediaKind::None, QStringLiteral("the movie's pictures cannot be decoded")};
    return {MediaKind::Movie, {}};
}
