#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Media for the render tests, made on the spot: stamped movies with a sound track whose level tells the
// time, WAV files, BMP pictures, and readers of what the renderer wrote.
namespace fixture {

// A stamped movie (frame n shows tag * 1000 + n) at `rate` frames per second. With `sound` it gets a
// 44.1 kHz stereo PCM track whose level during frame n is also tag * 1000 + n, so a test can tell
// which source frame any stretch of sound belongs to.
struct MovieSpec
{
    int tag = 1;
    int frames = 60;
    int rate = 30;
    bool mpeg4 = false; // MPEG-4 Part 2 with B-frames instead of MJPEG
    bool sound = true;
};
bool MakeMovie(const QString& path, const MovieSpec& spec, QString* error = nullptr);

// A WAV file of `seconds` at the given rate and channel count, at a constant level.
bool MakeWav(const QString& path, double seconds, int rate, int channels, std::int16_t level);

// A BMP file of a picture.
bool MakeBmp(const QString& path, const QImage& picture);

// The sound of a rendered movie: 16-bit stereo samples, interleaved.
std::vector<std::int16_t> ReadSound(const QString& path);

// A few facts of a rendered movie, as FFmpeg sees them.
struct MovieFacts
{
    QString videoCodec;
    QString soundCodec;
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    int rateNum = 0;
    int rateDen = 1;
};
MovieFacts Probe(const QString& path);

} // namespace fixture
