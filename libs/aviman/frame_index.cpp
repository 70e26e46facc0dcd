#include "frame_index.h"

#include "movie_decoder.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {
// Whether a JPEG picture's marker segments run whole from its start marker to its scan: a packet whose
// headers are damaged gives no picture at the decoder, so it cannot be counted without decoding.
bool jpegHeadersWhole(const std::uint8_t* data, int size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    int i = 2;
    while (i + 4 <= size) {
        if (data[i] != 0xFF) return false;
        const std::uint8_t marker = data[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xDA) return true; // start of scan: every table before it is whole
        if (marker == 0xD9 || marker == 0x00) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            i += 2;
            continue;
        }
        const int length = (data[i + 2] << 8) | data[i + 3];
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

// How the packets of a codec turn into pictures, as far as the packets alone can tell.
enum class PacketPictures
{
    InDecodeOrder, // one picture per packet, shown in decode order
    ByTimestamp,   // one picture per packet, shown in the order of the container's presentation stamps
    Unknown        // pictures hidden in packets or shown from none (VP8/VP9, HEVC's skipped leading
                   // pictures, MPEG-4's packed B-frames ...): only decoding tells
};

PacketPictures picturesOf(AVCodecID codec)
{
    switch (codec) {
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_RAWVIDEO:
        return PacketPictures::InDecodeOrder;
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_MPEG4:
        return PacketPictures::ByTimestamp;
    default:
        return PacketPictures::Unknown;
    }
}
} // namespace

std::shared_ptr<const FrameIndex> FrameIndex::build(const QString& path, QString* error,
                                                    const std::atomic_bool* cancel)
{
    std::shared_ptr<FrameIndex> index;
    switch (readPackets(path, &index, error, cancel)) {
    case PacketRead::Done:
        return index;
    case PacketRead::Failed:
        return nullptr;
    case PacketRead::Undecided:
        break;
    }
    return buildByDecoding(path, error, cancel);
}

std::shared_ptr<const FrameIndex> FrameIndex::buildFromPackets(const QString& path, QString* error,
                                                               const std::atomic_bool* cancel)
{
    std::shared_ptr<FrameIndex> index;
    readPackets(path, &index, error, cancel);
    return index;
}

FrameIndex::PacketRead FrameIndex::readPackets(const QString& path, std::shared_ptr<FrameIndex>* out,
                                               QString* error, const std::atomic_bool* cancel)
{
    MovieDecoder demuxer;
    if (!demuxer.open(path, true, cancel)) {
        if (error) *error = demuxer.errorString();
        return PacketRead::Failed;
    }
    // A bare stream's packets are cut by a parser, which may put two pictures in one or none in
    // another: only decoding tells.
    const PacketPictures kind = demuxer.bareStream() ? PacketPictures::Unknown : picturesOf(demuxer.codecId());
    if (kind == PacketPictures::Unknown) return PacketRead::Undecided;
    auto index = std::make_shared<FrameIndex>();
    av::PacketPtr packet(av_packet_alloc());
    if (!packet) {
        if (error) *error = QStringLiteral("out of memory");
        return PacketRead::Failed;
    }
    std::vector<int> shown; // the packets that give a picture
    while (demuxer.readPacket(packet.get())) {
        if (cancel && cancel->load()) {
            if (error) *error = QStringLiteral("cancelled");
            return PacketRead::Failed;
        }
        const AVPacket* p = packet.get();
        // A packet the demuxer found damaged may give no picture, or a decoder may drop pictures until
        // its first key frame: only decoding can tell how many pictures come out.
        const bool key = p->flags & AV_PKT_FLAG_KEY;
        bool undecided = (p->flags & AV_PKT_FLAG_CORRUPT) || (index->m_packets.empty() && !key);
        if (demuxer.codecId() == AV_CODEC_ID_MJPEG)
            undecided = undecided || !jpegHeadersWhole(p->data, p->size);
        if (kind == PacketPictures::ByTimestamp) undecided = undecided || p->pts == AV_NOPTS_VALUE;
        if (undecided) return PacketRead::Undecided;
        // A packet before an edit list's start is decoded for its references, its picture never shown.
        if (!(p->flags & AV_PKT_FLAG_DISCARD)) shown.push_back(int(index->m_packets.size()));
        index->m_packets.push_back({p->pos, p->dts, p->pts, key, -1});
        av_packet_unref(packet.get());
    }
    if (cancel && cancel->load()) {
        if (error) *error = QStringLiteral("cancelled");
        return PacketRead::Failed;
    }
    // A read error before the end leaves the decoder to find what the damaged part holds.
    if (!demuxer.reachedEnd()) return PacketRead::Undecided;

    if (kind == PacketPictures::ByTimestamp) {
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
            return index->m_packets[std::size_t(a)].pts < index->m_packets[std::size_t(b)].pts;
        });
        for (std::size_t i = 1; i < shown.size(); ++i) {
            // Two pictures with one stamp: their order is not the container's to tell.
            if (index->m_packets[std::size_t(shown[i - 1])].pts ==
                index->m_packets[std::size_t(shown[i])].pts)
                return PacketRead::Undecided;
        }
    }
    int lastSent = -1;
    for (int n = 0; n < int(shown.size()); ++n) {
        const int p = shown[std::size_t(n)];
        index->m_frames.push_back({p, 0});
        index->m_packets[std::size_t(p)].firstFrame = n;
        // Every packet up to the latest one of the pictures shown so far has gone in before this one
        // can come out.
        lastSent = std::max(lastSent, p);
        index->m_outputDelay = std::max(index->m_outputDelay, lastSent - p);
    }
    index->m_outputDelay += demuxer.videoDelay();

    const AVRational timeBase = demuxer.timeBase();
    index->m_timeBaseNum = timeBase.num;
    index->m_timeBaseDen = timeBase.den > 0 ? timeBase.den : 1;
    index->m_timing = demuxer.frameTiming();
    index->m_width = demuxer.width();
    index->m_height = demuxer.height();
    index->m_fromPackets = true;
    index->finish(true);
    *out = std::move(index);
    return PacketRead::Done;
}

std::shared_ptr<const FrameIndex> FrameIndex::buildByDecoding(const QString& path, QString* error,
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
