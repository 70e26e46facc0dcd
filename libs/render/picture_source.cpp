/*
 * Decides how the wanted frames of a clip are read. intraOnly opens the file's headers and looks
 * at the codec of the first video stream: intra-only files go to IntraFrames, and all other files
 * go to ReaderFrames, which wraps FrameReader. frameCount makes the same choice, counting packets
 * for intra-only files and otherwise asking FrameIndexCache. Each of these static calls opens the
 * file once more just for this check.
 */
#include "picture_source.h"

#include "frame_index_cache.h"
#include "frame_reader.h"
#include "intra_frames.h"

#include <QFile>

namespace render {
namespace {
// Frames of any movie through the frame-exact reader: it seeks to the key frame before the first
// wanted frame and decodes on from there.
class ReaderFrames : public PictureSource
{
public:
    explicit ReaderFrames(const std::atomic_bool* cancel) : m_reader(cancel) {}
    bool open(const QString& path, std::vector<std::int64_t> wanted, QString* error)
    {
        if (!m_reader.open(path)) {
            if (error) *error = m_reader.errorString();
            return false;
        }
        m_wanted = std::move(wanted);
        return true;
    }
    const AVFrame* next() override
    {
        if (m_at >= m_wanted.size()) return nullptr;
        // Each call asks the reader for the next wanted frame number in turn; once the list is
        // used up it returns null.
        return m_reader.frame(int(m_wanted[m_at++]));
    }

private:
    FrameReader m_reader;
    std::vector<std::int64_t> m_wanted;
    std::size_t m_at = 0;
};

// Opens only the headers: the first video stream's codec tells whether every frame is a key frame.
bool intraOnly(const QString& path)
{
    AVFormatContext* raw = nullptr;
    // If avformat_open_input fails it frees the context itself; once it succeeds, `format` owns
    // the context and closes it on every return.
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return false;
    av::InputFormatPtr format(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return false;
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return false;
    const AVCodecDescriptor* d = avcodec_descriptor_get(raw->streams[stream]->codecpar->codec_id);
    // Codecs that reorder frames are excluded even when all their frames are key frames, because
    // their packet order would not be their display order.
    return d && (d->props & AV_CODEC_PROP_INTRA_ONLY) && !(d->props & AV_CODEC_PROP_REORDER);
}
} // namespace

bool PictureSource::isIntraOnly(const QString& path)
{
    return intraOnly(path);
}

std::unique_ptr<PictureSource> PictureSource::open(const QString& path, std::vector<std::int64_t> wanted,
                                                   const std::atomic_bool* cancel, QString* error)
{
    // A file that fails the probe falls through to ReaderFrames, whose own open then reports the
    // error.
    if (intraOnly(path)) {
        auto source = std::make_unique<IntraFrames>();
        if (!source->open(path, std::move(wanted), cancel, error)) return nullptr;
        return source;
    }
    auto source = std::make_unique<ReaderFrames>(cancel);
    if (!source->open(path, std::move(wanted), error)) return nullptr;
    return source;
}

std::int64_t PictureSource::frameCount(const QString& path, QString* error)
{
    if (intraOnly(path)) {
        MovieDecoder decoder;
        if (!decoder.open(path, true)) {
            if (error) *error = decoder.errorString();
            return -1;
        }
        av::PacketPtr packet(av_packet_alloc());
        std::int64_t count = 0;
        // If the packet allocation failed, the loop never runs and the count is 0.
        while (packet && decoder.readPacket(packet.get())) {
            ++count;
            av_packet_unref(packet.get());
        }
        return count;
    }
    // Returns -1 when the index cannot be built; `error` is then filled by the cache.
    const auto index = FrameIndexCache::get(path, error);
    return index ? index->frameCount() : -1;
}

} // namespace render
