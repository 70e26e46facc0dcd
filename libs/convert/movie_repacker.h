#pragma once

#include "ffmpeg_ptr.h"

#include <QString>

#include <atomic>
#include <functional>

struct AVIOContext;

// Re-encodes a movie into the form the self-playing player reads: MJPEG pictures (every frame a whole
// JPEG file) and 16-bit little-endian PCM sound, in AVI, at a constant frame rate. The output goes
// through an I/O context of the caller, so it can land anywhere in a file.
class MovieRepacker
{
public:
    // quality 1 (smallest) ... 100 (best); the design always asks for 70.
    explicit MovieRepacker(int quality);
    ~MovieRepacker();
    MovieRepacker(const MovieRepacker&) = delete;
    MovieRepacker& operator=(const MovieRepacker&) = delete;

    // Opens the movie and its decoders. False with errorString() when it has no readable pictures.
    bool open(const QString& source);
    // The frames the output will have, as far as the container tells; 0 when it does not.
    int expectedFrames() const { return m_expected; }
    bool hasSound() const { return m_audioIndex >= 0; }

    // Writes the whole movie to `out` (seekable: AVI's headers are filled in at the end). `progress`
    // receives the frames written so far. Stops early when `cancel` becomes true (cancelled() then).
    bool run(AVIOContext* out, const std::atomic_bool& cancel, const std::function<void(int)>& progress);

    int framesWritten() const { return m_written; }
    bool cancelled() const { return m_cancelled; }
    QString errorString() const { return m_error; }

    // The MJPEG quantiser for a quality: 100 gives 1, 70 gives 7, 1 gives 20.
    static int quantiserFor(int quality);

private:
    struct Output;
    bool fail(const QString& text, int averror = 0);
    bool openDecoder(int index, av::CodecContextPtr& decoder);
    bool addVideoStream(Output& o);
    bool addAudioStream(Output& o);
    bool decodeVideo(Output& o, const AVPacket* packet, const std::function<void(int)>& progress);
    bool decodeAudio(Output& o, const AVPacket* packet);
    bool emitPicture(Output& o, const AVFrame* picture, const std::function<void(int)>& progress);
    bool emitSound(Output& o, const AVFrame* sound);
    bool encode(Output& o, AVCodecContext* encoder, AVStream* stream, const AVFrame* frame);

    int m_quality;
    av::InputFormatPtr m_input;
    av::CodecContextPtr m_videoDecoder;
    av::CodecContextPtr m_audioDecoder;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    AVRational m_rate{25, 1};
    int m_width = 0;
    int m_height = 0;
    int m_expected = 0;
    int m_written = 0;
    qint64 m_firstStamp = 0;
    bool m_haveFirstStamp = false;
    bool m_cancelled = false;
    QString m_error;
};
