#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// Encodes QImage frames into a movie file: one video stream, a chosen codec, the container chosen
// by the file's extension (avi, mp4, mkv, ...). Used to make movies for tests and tools.
class MovieWriter
{
public:
    enum class Codec
    {
        Mjpeg, // Motion JPEG, every frame a key frame
        Mpeg4, // MPEG-4 Part 2 (B-frames with maxBFrames > 0)
        H264,  // libx264
        Vp9,   // libvpx-vp9
        Raw,   // uncompressed (BGR24 in AVI, YUV 4:2:0 elsewhere)
    };

    struct Settings
    {
        QSize size{352, 288};
        int rateNum = 30; // frames per second as the fraction rateNum / rateDen
        int rateDen = 1;
        Codec codec = Codec::Mjpeg;
        int keyInterval = 30; // at most this many frames from one key frame to the next
        int maxBFrames = 0;   // B-frames between reference frames (MPEG-4, H.264); -1: the encoder's default
        int quantiser = 3;    // MJPEG and MPEG-4: 1 (best) ... 31
        int rotation = 0;     // degrees clockwise a player turns the pictures (MP4/MOV keep it)
    };

    MovieWriter();
    explicit MovieWriter(const Settings& settings);
    ~MovieWriter(); // finishes the file when close() was not called
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Creates the file. False with errorString() when the codec, container or file cannot be used.
    bool open(const QString& path);
    // Encodes one frame (scaled to the movie's size when it differs). The frames are numbered in the
    // order written; each lasts 1 / rate seconds.
    bool write(const QImage& frame);
    // Drains the encoder and writes the container's trailer.
    bool close();

    int framesWritten() const;
    QString errorString() const;

    // Writes a movie of `count` frames made by FrameStamp::draw (frame n shows the number n).
    static bool writeStamped(const QString& path, const Settings& settings, int count,
                             QString* error = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
