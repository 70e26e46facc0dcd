#include "frame_index.h"

#include "movie_decoder.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

std::shared_ptr<const FrameIndex> FrameIndex::build(const QString& path, QString* error,
                                                    const std::atomic_bool* cancel)
{
    MovieDecoder decoder;
    if (!decoder.open(path, true, cancel)) {
        if (error) *error = decoder.errorString();
        return nullptr;
    }
    auto index = std::make_shared<FrameIndex>();
    av::PacketPtr packet(av_packet_alloc());
    av::FramePtr picture(av_frame_alloc());
    if (!packet || !picture) {
        if (error) *error = QStringLiteral("out of memory");
        return nullptr;
    }

    bool allTraced = true;
    std::vector<int> occurrences;
    // Takes every picture the decoder has ready, in the order it shows them.
    auto takePictures = [&] {
        for (;;) {
            const int ret = decoder.receive(picture.get());
            if (ret != 0) return ret;
            // The packet's number went in as its time stamp and comes out with the picture made from it.
            const std::int64_t source = picture->pts;
            const int frameNumber = int(index->m_frames.size());
            if (source < 0 || source >= std::int64_t(index->m_packets.size())) {
                allTraced = false;
                index->m_frames.push_back({-1, 0});
            } else {
                const int p = int(source);
                const int occurrence = occurrences[std::size_t(p)]++;
                index->m_frames.push_back({p, occurrence});
                if (occurrence == 0)
                    index->m_packets[std::size_t(p)].firstFrame = frameNumber;
                else
                    index->m_laterOccurrences[{p, occurrence}] = frameNumber;
                index->m_outputDelay = std::max(index->m_outputDelay, int(index->m_packets.size()) - 1 - p);
            }
            av_frame_unref(picture.get());
        }
    };

    while (decoder.readPacket(packet.get())) {
        if (cancel && cancel->load()) {
            if (error) *error = QStringLiteral("cancelled");
            return nullptr;
        }
        const int number = int(index->m_packets.size());
        index->m_packets.push_back(
            {packet->pos, packet->dts, packet->pts, bool(packet->flags & AV_PKT_FLAG_KEY), -1});
        occurrences.push_back(0);
        packet->pts = packet->dts = number;
        decoder.send(packet.get());
        av_packet_unref(packet.get());
        takePictures();
    }
    decoder.send(nullptr);
    takePictures();
    if (cancel && cancel->load()) {
        if (error) *error = QStringLiteral("cancelled");
        return nullptr;
    }

    const AVRational timeBase = decoder.timeBase();
    index->m_timeBaseNum = timeBase.num;
    index->m_timeBaseDen = timeBase.den > 0 ? timeBase.den : 1;
    index->m_timing = decoder.frameTiming();
    index->m_width = decoder.width();
    index->m_height = decoder.height();
    index->finish(allTraced);
    return index;
}

void FrameIndex::finish(bool allTraced)
{
    for (int i = 0; i < packetCount(); ++i) {
        if (m_packets[std::size_t(i)].key) m_keyPackets.push_back(i);
    }

    // Recognise packets after a seek by their byte position when each has its own, else by their
    // decode time stamp.
    auto unique = [this](auto keyOf) {
        std::unordered_set<std::int64_t> seen;
        for (const Packet& p : m_packets) {
            const std::int64_t key = keyOf(p);
            if (key == AV_NOPTS_VALUE || key < 0 || !seen.insert(key).second) return false;
        }
        return true;
    };
    if (unique([](const Packet& p) { return p.pos; }))
        m_keyKind = KeyKind::Position;
    else if (unique([](const Packet& p) { return p.dts; }))
        m_keyKind = KeyKind::Dts;
    if (m_keyKind != KeyKind::None) {
        m_packetByKey.reserve(m_packets.size());
        for (int i = 0; i < packetCount(); ++i) {
            const Packet& p = m_packets[std::size_t(i)];
            m_packetByKey.emplace(m_keyKind == KeyKind::Position ? p.pos : p.dts, i);
        }
    }
    m_seekable = allTraced && m_keyKind != KeyKind::None && !m_keyPackets.empty();

    // Without a declared rate, the mean distance of the presentation stamps.
    if (m_timing == 0 && frameCount() > 1 && m_timeBaseNum > 0) {
        std::int64_t lo = INT64_MAX;
        std::int64_t hi = INT64_MIN;
        for (const Packet& p : m_packets) {
            const std::int64_t t = p.pts != AV_NOPTS_VALUE ? p.pts : p.dts;
            if (t == AV_NOPTS_VALUE) continue;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        if (hi > lo) {
            const double seconds = double(hi - lo) * double(m_timeBaseNum) / double(m_timeBaseDen);
            m_timing = std::uint32_t(std::llround(seconds * 1e6 / (frameCount() - 1)));
        }
    }
}

int FrameIndex::packetOf(const AVPacket* packet) const
{
    std::int64_t key;
    switch (m_keyKind) {
    case KeyKind::Position:
        key = packet->pos;
        break;
    case KeyKind::Dts:
        key = packet->dts;
        break;
    default:
        return -1;
    }
    const auto it = m_packetByKey.find(key);
    return it == m_packetByKey.end() ? -1 : it->second;
}

int FrameIndex::frameOf(int packet, int occurrence) const
{
    if (packet < 0 || packet >= packetCount()) return -1;
    if (occurrence == 0) return m_packets[std::size_t(packet)].firstFrame;
    const auto it = m_laterOccurrences.find({packet, occurrence});
    return it == m_laterOccurrences.end() ? -1 : it->second;
}

int FrameIndex::keyPacketFor(int n, int before) const
{
    if (!m_seekable || n < 0 || n >= frameCount()) return -1;
    int limit = m_frames[std::size_t(n)].packet; // the picture's own packet must be decoded
    if (before >= 0) limit = std::min(limit, before - 1);
    // The latest key packet at or before the limit ...
    auto it = std::upper_bound(m_keyPackets.begin(), m_keyPackets.end(), limit);
    while (it != m_keyPackets.begin()) {
        --it;
        const int first = m_packets[std::size_t(*it)].firstFrame;
        // ... whose own picture is shown at or before frame n. A picture shown before its key frame
        // (a B-frame of an open group) needs the group before, so seek further back for it.
        if (first >= 0 && first <= n && seekTimestamp(*it) != INT64_MIN) return *it;
    }
    return -1;
}

std::int64_t FrameIndex::seekTimestamp(int packet) const
{
    const Packet& p = m_packets[std::size_t(packet)];
    if (p.dts != AV_NOPTS_VALUE) return p.dts;
    if (p.pts != AV_NOPTS_VALUE) return p.pts;
    return INT64_MIN;
}
