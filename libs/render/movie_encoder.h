#pragma once

#include "ffmpeg_ptr.h"

#include <QDir>
#include <QString>

#include <cstdint>

namespace render {

// Writes the rendered movie: MPEG-4 Part 2 video at a fixed quantiser and 16-bit stereo PCM sound in
// AVI. The file is made under a private name beside its final name and takes that name only when it is
// complete, so a failed, stopped or killed render never leaves half a movie under the final name.
class MovieEncoder
{
public:
    enum class Status
    {
        Ok,
        DiskFull,
        Failed,
    };

    MovieEncoder() = default;
    ~MovieEncoder(); // removes the private file of an unfinished movie
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // The encoder's quantiser (1 best ... 31) for the project's quality (0 ... 100).
    static int quantiser(int quality);
    // Removes private files of killed renders and recordings (".NAME.XXXXXX.part") untouched for an hour.
    static void sweepStaleParts(const QDir& folder);

    bool open(const QString& finalName, int width, int height, int frameRate, int quality);
    // Encodes picture number `frame` (YUV 4:2:0 of the movie's size).
    bool writeVideo(AVFrame* picture, std::int64_t frame);
    // Writes `count` stereo sample pairs that begin at sample `first`.
    bool writeSound(const std::int16_t* samples, int count, std::int64_t first);
    // Drains the encoder, writes the index and renames the file to its final name.
    bool finish();
    // Gives up: the private file is removed.
    void abandon();

    Status status() const { return m_status; }
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& text, int averror = 0);
    bool writePacket(AVPacket* packet, AVStream* stream, AVRational from);
    bool drain(bool flush);

    QString m_finalName;
    QString m_partName;
    av::OutputFormatPtr m_output;
    av::CodecContextPtr m_encoder;
    AVStream* m_video = nullptr;
    AVStream* m_sound = nullptr;
    av::PacketPtr m_packet{av_packet_alloc()};
    int m_quantiser = 5;
    Status m_status = Status::Ok;
    QString m_error;
    bool m_headerWritten = false;
};

} // namespace render
