#pragma once

#include "ffmpeg_ptr.h"
#include "frame_index.h"
#include "movie_decoder.h"

#include <QString>

#include <atomic>
#include <memory>
#include <unordered_map>

// Hands out exactly frame n of a movie, the n-th picture its decoder shows. It seeks to the key frame
// before n when the frame index allows it and recognises frame n among the decoded pictures by the
// packet each came from; otherwise, or when anything does not add up, it decodes from the start and
// counts, which is the definition of frame n. Reading on from the last frame never seeks.
class FrameReader
{
public:
    explicit FrameReader(const std::atomic_bool* cancel = nullptr) : m_cancel(cancel) {}
    // A reader for one picture (a thumbnail, a check): decodes on one thread, which gives it soonest.
    void setSinglePicture(bool on) { m_threads = on ? 1 : 0; }
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Opens the file (headers and decoder only). False with errorString() when it is not a movie.
    bool open(const QString& path);
    bool isOpen() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // Degrees clockwise the file's pictures turn to be shown upright; frame() hands them as stored.
    int rotation() const { return m_rotation; }

    // Microseconds per frame: the declared rate's, else the index's when it is at hand; 0 when unknown.
    std::uint32_t timing();

    // The frame index of the file: built by one full decode on first need, then shared by every reader
    // of the unchanged file. Null when the file cannot be read to the end or reading was cancelled.
    std::shared_ptr<const FrameIndex> index();
    // Uses the index only if it is already at hand (never decodes the whole file).
    std::shared_ptr<const FrameIndex> cachedIndex();

    // Frame n, valid until the next call; null when there is no such frame or it cannot be decoded.
    // Small n before the index exists are reached by counting from the start, without building it.
    const AVFrame* frame(int n);
    // The frame after the one last returned (frame 0 first); null after the last frame.
    const AVFrame* next();
    // The number of the frame last returned, -1 when none.
    int current() const { return m_current; }

private:
    enum class Mode
    {
        Closed,
        Counting,  // decoding from the start: the k-th picture out is frame k
        AfterSeek, // decoding from a key frame: pictures are recognised through the index
    };
    bool restart();
    bool seekToKeyPacket(int keyPacket);
    int decodeNext();
    const AVFrame* decodeUntil(int n);
    bool fail(const QString& text);

    const std::atomic_bool* m_cancel;
    int m_threads = 0;
    QString m_path;
    QString m_error;
    MovieDecoder m_decoder;
    std::shared_ptr<const FrameIndex> m_index;
    Mode m_mode = Mode::Closed;
    av::PacketPtr m_packet{av_packet_alloc()};
    av::FramePtr m_work{av_frame_alloc()};
    av::FramePtr m_picture{av_frame_alloc()};
    std::uint32_t m_declaredTiming = 0;
    int m_rotation = 0;
    int m_current = -1;                         // number of m_picture
    int m_lastDecoded = -1;                     // number of the last picture the decoder showed
    int m_packetsSent = 0;                      // Counting: packets sent since the start, their numbers
    int m_firstWanted = 0;                      // AfterSeek: frames before this one may lack references
    std::unordered_map<int, int> m_occurrences; // AfterSeek: pictures seen per packet
};
