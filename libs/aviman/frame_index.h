#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct AVPacket;

// Where every frame of a movie comes from: the packets in file (decode) order and, in the order the
// decoder shows the pictures, the packet each picture came from. Frame n is the n-th picture shown.
// With it a reader can seek to the right key frame and recognise frame n among the pictures decoded
// after the seek, whatever the decode order.
//
// Where the packets alone settle it (each gives one picture, and the decode order or the container's
// presentation stamps are the display order) the index is learnt by reading the packets, without
// decoding; otherwise by one straight decode of the video stream.
class FrameIndex
{
public:
    struct Packet
    {
        std::int64_t pos; // byte position in the file, -1 when the container gives none
        std::int64_t dts; // as the container gives them (stream time base)
        std::int64_t pts;
        bool key;
        int firstFrame; // number of the first frame shown from this packet, -1 when none
    };
    struct Frame
    {
        int packet;     // -1 when the decoder did not say which packet the picture came from
        int occurrence; // 0 for the first picture of its packet, 1 for a second one ...
    };

    // From the packets where they settle the display order, else by decoding (see above). Null with
    // `error` set when the file is not a readable movie or `cancel` became true.
    static std::shared_ptr<const FrameIndex> build(const QString& path, QString* error = nullptr,
                                                   const std::atomic_bool* cancel = nullptr);
    // Always one straight decode of the file (the pixels are not needed, so the decoder skips what it
    // can): what truly needs it, and the reference the packet reading is checked against.
    static std::shared_ptr<const FrameIndex> buildByDecoding(const QString& path, QString* error = nullptr,
                                                             const std::atomic_bool* cancel = nullptr);

    // The index read from the packets alone; null when they do not settle it (or the file is no movie).
    static std::shared_ptr<const FrameIndex> buildFromPackets(const QString& path, QString* error = nullptr,
                                                              const std::atomic_bool* cancel = nullptr);

    // Whether the index was learnt from the packets alone.
    bool fromPackets() const { return m_fromPackets; }

    int frameCount() const { return int(m_frames.size()); }
    int packetCount() const { return int(m_packets.size()); }
    const Packet& packet(int i) const { return m_packets[std::size_t(i)]; }
    const Frame& frame(int n) const { return m_frames[std::size_t(n)]; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Microseconds per frame: from the declared frame rate, else from the time stamps; 0 when unknown.
    std::uint32_t timing() const { return m_timing; }

    // Whether a reader may seek: every picture is traced to its packet and packets are recognisable
    // after a seek (by their position or decode time stamp).
    bool seekable() const { return m_seekable; }
    // The packet a demuxed packet is (by position or time stamp), or -1.
    int packetOf(const AVPacket* packet) const;
    // The frame shown as the given occurrence of a packet's pictures, or -1.
    int frameOf(int packet, int occurrence) const;
    // The key packet to seek to for frame n, at or before the one given in `before` (exclusive, -1
    // for no bound): decoding from it shows frame n with all its references. -1 when none.
    int keyPacketFor(int n, int before = -1) const;
    // The time stamp that seeks the demuxer to a packet (stream time base), or INT64_MIN.
    std::int64_t seekTimestamp(int packet) const;
    // How many more packets the decoder may take before it shows the picture of one packet.
    int outputDelay() const { return m_outputDelay; }

private:
    enum class KeyKind
    {
        Position,
        Dts,
        None
    };
    enum class PacketRead
    {
        Done,
        Undecided, // the packets do not settle the display order: decode
        Failed
    };
    static PacketRead readPackets(const QString& path, std::shared_ptr<FrameIndex>* out, QString* error,
                                  const std::atomic_bool* cancel);
    void finish(bool allTraced);

    std::vector<Packet> m_packets;
    std::vector<Frame> m_frames;
    std::vector<int> m_keyPackets;
    std::map<std::pair<int, int>, int> m_laterOccurrences; // (packet, occurrence >= 1) -> frame
    std::unordered_map<std::int64_t, int> m_packetByKey;
    KeyKind m_keyKind = KeyKind::None;
    bool m_seekable = false;
    bool m_fromPackets = false;
    int m_outputDelay = 0;
    int m_width = 0;
    int m_height = 0;
    std::uint32_t m_timing = 0;
    std::int64_t m_timeBaseNum = 0;
    std::int64_t m_timeBaseDen = 1;
};
