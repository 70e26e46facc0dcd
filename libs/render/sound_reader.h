#pragma once

#include "ffmpeg_ptr.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

struct SwrContext;

namespace render {

// The sound of a file as the movie carries it: 16-bit stereo at the movie's sample rate, read on from a
// given time. Before the file's sound begins and after it ends there is silence, so a caller always
// gets exactly the samples it asks for.
class SoundReader
{
public:
    SoundReader();
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    // Where `startUs` is measured from: the first picture of the file's video (a clip's sound stays
    // with its pictures) or the beginning of its sound (music).
    enum class Origin
    {
        Video,
        Sound,
    };
    // Opens the file's first sound stream and positions it at startUs. False with `error` when the
    // file cannot be read or has no sound that can be decoded.
    bool open(const QString& path, std::int64_t startUs, Origin origin, const std::atomic_bool* cancel,
              QString* error);
    // Writes `frames` stereo sample pairs to `out` (2 x frames values).
    void read(std::int16_t* out, int frames);

private:
    bool decodeMore();
    void closeStream();

    av::InputFormatPtr m_format;
    av::CodecContextPtr m_decoder;
    SwrContext* m_resampler = nullptr;
    int m_stream = -1;
    std::int64_t m_skip = 0;    // samples at the output rate still to drop before the start
    std::int64_t m_silence = 0; // samples of silence to give before the sound begins
    std::int64_t m_wantUs = 0;
    bool m_learnPosition = false;
    bool m_ended = true;
    bool m_drained = false;
    std::vector<std::int16_t> m_buffer; // decoded, converted samples not yet handed out (interleaved)
    std::size_t m_bufferAt = 0;
    av::PacketPtr m_packet{av_packet_alloc()};
    av::FramePtr m_frame{av_frame_alloc()};
};

} // namespace render
