#include "intra_frames.h"

namespace render {

bool IntraFrames::open(const QString& path, std::vector<std::int64_t> wanted, const std::atomic_bool* cancel,
                       QString* error)
{
    if (!m_decoder.open(path, false, cancel) || !m_packet || !m_picture || !m_pending) {
        if (error) *error = m_decoder.errorString();
        return false;
    }
    m_wanted = std::move(wanted);
    return true;
}

// Reads on to the packet of the next wanted frame and sends it; after the last one (or at the end of
// the file) tells the decoder to drain. False when there is nothing more to send.
bool IntraFrames::feed()
{
    if (m_endOfFile || m_sendAt >= m_wanted.size()) {
        m_endOfFile = true;
        return m_decoder.send(nullptr);
    }
    while (m_decoder.readPacket(m_packet.get())) {
        const std::int64_t number = m_packetNumber++;
        if (number == m_wanted[m_sendAt]) {
            m_packet->pts = m_packet->dts = number;
            m_decoder.send(m_packet.get());
            av_packet_unref(m_packet.get());
            ++m_sendAt;
            return true;
        }
        av_packet_unref(m_packet.get());
    }
    m_endOfFile = true;
    return m_decoder.send(nullptr);
}

const AVFrame* IntraFrames::next()
{
    if (m_takeAt >= m_wanted.size()) return nullptr;
    const std::int64_t want = m_wanted[m_takeAt++];
    for (;;) {
        if (!m_hasPending) {
            const int ret = m_decoder.receive(m_pending.get());
            if (ret == AVERROR(EAGAIN)) {
                if (!feed()) return m_picture->buf[0] ? m_picture.get() : nullptr;
                continue;
            }
            if (ret != 0) {
                // Drained: the last picture stands in for wanted frames a damaged packet left out.
                return m_picture->buf[0] ? m_picture.get() : nullptr;
            }
            m_hasPending = true;
        }
        // A damaged packet gives no picture; its wanted frame is shown as the picture before it.
        if (m_pending->pts > want && m_picture->buf[0]) return m_picture.get();
        av_frame_unref(m_picture.get());
        av_frame_move_ref(m_picture.get(), m_pending.get());
        m_hasPending = false;
        if (m_picture->pts >= want) return m_picture.get();
    }
}

} // namespace render
