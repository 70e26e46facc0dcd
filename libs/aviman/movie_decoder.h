#pragma once

#include "ffmpeg_ptr.h"

#include <QString>

#include <atomic>
#include <cstdint>

// The first video stream of a movie file with its decoder opened: packets in file (decode) order in,
// pictures in the order the decoder shows them out. Other streams are discarded at the demuxer.
class MovieDecoder
{
public:
    MovieDecoder() = default;
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens the file. With `scanOnly` the decoder may skip pixel work that changes no frame's
    // existence or order (loop filter, IDCT): for passes that only count and order frames.
    // `cancel`, when set to true from another thread, makes blocking reads give up.
    // `threads` 0: as many decoding threads as cores; 1 for a reader that wants one picture, which
    // frame threads would only delay (each thread takes a packet before the first picture comes out).
    bool open(const QString& path, bool scanOnly = false, const std::atomic_bool* cancel = nullptr,
              int threads = 0);
    bool isOpen() const { return bool(m_decoder); }
    QString errorString() const { return m_error; }

    // The next non-empty packet of the video stream; false at the end of the file or on a read error.
    bool readPacket(AVPacket* packet);
    // Whether the last readPacket() that gave no packet met the file's clean end (not a read error).
    bool reachedEnd() const { return m_readEnd == AVERROR_EOF; }
    // Hands a packet to the decoder (null: no more packets, drain). False on a hard error.
    bool send(const AVPacket* packet);
    // 0 with a picture, AVERROR(EAGAIN) when the decoder needs a packet, AVERROR_EOF when drained.
    int receive(AVFrame* frame);
    // Moves the demuxer to the key frame at or before `timestamp` (stream time base) and empties the
    // decoder. False when the container cannot seek.
    bool seek(std::int64_t timestamp);

    int width() const;
    int height() const;
    AVRational timeBase() const;
    // The video stream's codec and how many pictures its decoder may hold back (0: shown in decode order
    // as far as the headers tell).
    AVCodecID codecId() const;
    // Whether the file is a bare stream of pictures with no container around it (a raw H.264 or MPEG-4
    // stream): its packets and time stamps are the parser's guess, not the file's word.
    bool bareStream() const;
    int videoDelay() const;
    // Frames per second the container declares, or {0, 1} when it declares none.
    AVRational frameRate() const;
    // Microseconds per frame at that rate, 0 when the container declares none.
    std::uint32_t frameTiming() const;
    // Degrees clockwise the pictures turn to be shown upright (see movie_rotation.h).
    int rotation() const;

private:
    bool fail(const QString& text, int averror = 0);

    av::InputFormatPtr m_format;
    av::CodecContextPtr m_decoder;
    int m_stream = -1;
    int m_width = 0; // of the pictures as the stream declares them (the decoder may work smaller)
    int m_height = 0;
    bool m_drained = false;
    int m_readEnd = 0;
    const std::atomic_bool* m_cancel = nullptr;
    QString m_error;
};
