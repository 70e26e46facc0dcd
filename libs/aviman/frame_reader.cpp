#include "frame_reader.h"

#include "frame_index_cache.h"

namespace {
// Below this frame number, counting from the start is cheaper than a first full decode for the index.
constexpr int kCountWithoutIndex = 48;
} // namespace

bool FrameReader::fail(const QString& text)
{
    m_error = text;
    return false;
}

bool FrameReader::open(const QString& path)
{
    m_path = path;
    m_index.reset();
    m_current = -1;
    if (!restart()) {
        m_path.clear();
        return false;
    }
    m_declaredTiming = m_decoder.frameTiming();
    m_rotation = m_decoder.rotation();
    return true;
}

std::uint32_t FrameReader::timing()
{
    if (m_declaredTiming) return m_declaredTiming;
    return cachedIndex() ? m_index->timing() : 0;
}

bool FrameReader::restart()
{
    m_mode = Mode::Closed;
    m_lastDecoded = -1;
    m_packetsSent = 0;
    if (!m_decoder.open(m_path, false, m_cancel, m_threads)) return fail(m_decoder.errorString());
    m_mode = Mode::Counting;
    return true;
}

std::shared_ptr<const FrameIndex> FrameReader::cachedIndex()
{
    if (!m_index && !m_path.isEmpty()) m_index = FrameIndexCache::find(m_path);
    return m_index;
}

std::shared_ptr<const FrameIndex> FrameReader::index()
{
    if (!m_index && !m_path.isEmpty()) {
        QString error;
        m_index = FrameIndexCache::get(m_path, &error, m_cancel);
        if (!m_index) fail(error);
    }
    return m_index;
}

bool FrameReader::seekToKeyPacket(int keyPacket)
{
    if (!m_decoder.isOpen() && !restart()) return false;
    if (!m_decoder.seek(m_index->seekTimestamp(keyPacket))) return false;
    m_mode = Mode::AfterSeek;
    m_firstWanted = m_index->packet(keyPacket).firstFrame;
    m_lastDecoded = m_firstWanted - 1;
    m_occurrences.clear();
    return true;
}

// Decodes on to the next picture the decoder shows and returns its frame number; -1 at the end,
// -2 when a picture after a seek does not fit the index (the caller then counts from the start).
int FrameReader::decodeNext()
{
    for (;;) {
        if (m_cancel && m_cancel->load()) return -1;
        const int ret = m_decoder.receive(m_work.get());
        if (ret == 0) {
            int number;
            if (m_mode == Mode::Counting) {
                number = m_lastDecoded + 1;
            } else {
                const std::int64_t source = m_work->pts;
                if (source < 0 || source >= m_index->packetCount()) return -2;
                number = m_index->frameOf(int(source), m_occurrences[int(source)]++);
                // Pictures shown before the key frame sought to (B-frames of an open group) may lack
                // their references: never use them.
                if (number >= 0 && number < m_firstWanted) {
                    av_frame_unref(m_work.get());
                    continue;
                }
                if (number != m_lastDecoded + 1) return -2;
            }
            m_lastDecoded = number;
            return number;
        }
        if (ret == AVERROR_EOF) return -1;
        // The decoder wants a packet; the packet's number rides in its time stamp to the picture.
        if (m_decoder.readPacket(m_packet.get())) {
            int number;
            if (m_mode == Mode::Counting) {
                number = m_packetsSent++;
            } else {
                number = m_index->packetOf(m_packet.get());
                if (number < 0) {
                    av_packet_unref(m_packet.get());
                    return -2;
                }
            }
            m_packet->pts = m_packet->dts = number;
            m_decoder.send(m_packet.get());
            av_packet_unref(m_packet.get());
        } else {
            m_decoder.send(nullptr);
        }
    }
}

const AVFrame* FrameReader::decodeUntil(int n)
{
    for (;;) {
        const int number = decodeNext();
        if (number == -2) {
            // Recognition failed after a seek: count from the start instead, which cannot go wrong.
            if (!restart()) return nullptr;
            continue;
        }
        if (number < 0) {
            m_mode = Mode::Closed; // at the end: the next request reopens or seeks
            return nullptr;
        }
        if (number == n) {
            av_frame_unref(m_picture.get());
            av_frame_move_ref(m_picture.get(), m_work.get());
            m_current = n;
            return m_picture.get();
        }
        av_frame_unref(m_work.get());
        if (number > n) return nullptr; // cannot happen while numbers rise one by one; never loop on it
    }
}

const AVFrame* FrameReader::frame(int n)
{
    if (m_path.isEmpty() || n < 0) return nullptr;
    if (n == m_current) return m_picture.get();

    // Decoding on from where the decoder stands is always right; it is the best way when no key frame
    // lies between.
    const bool ahead = m_mode != Mode::Closed && n > m_lastDecoded;
    if (!cachedIndex()) {
        // Playing on, or a frame near the start, needs no index (which means reading the whole file).
        if (ahead && n - m_lastDecoded <= kCountWithoutIndex) return decodeUntil(n);
        if (n < kCountWithoutIndex) return restart() ? decodeUntil(n) : nullptr;
        index();
    }
    if (m_index && n >= m_index->frameCount()) return nullptr;

    const int key = m_index ? m_index->keyPacketFor(n) : -1;
    if (ahead && (key < 0 || m_index->packet(key).firstFrame <= m_lastDecoded + 1)) return decodeUntil(n);
    if (key >= 0) {
        // A container may land on an earlier key frame (fine) or fail to seek (count instead).
        if (seekToKeyPacket(key)) return decodeUntil(n);
    }
    if (!restart()) return nullptr;
    return decodeUntil(n);
}

const AVFrame* FrameReader::next()
{
    return frame(m_current + 1);
}
