#include "movie_rotation.h"

#include "ffmpeg_ptr.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <QFile>
#include <QTransform>

#include <cmath>
#include <cstdlib>

namespace {
int NormalisedQuarterTurn(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    int quarter = int(std::lround(degrees / 90.0)) % 4;
    if (quarter < 0) quarter += 4;
    return quarter * 90;
}
} // namespace

int DisplayRotation(const AVStream* stream)
{
    if (!stream) return 0;
    // The matrix maps stored to shown pictures; FFmpeg reports its angle counter-clockwise.
    if (const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr))
        return NormalisedQuarterTurn(-av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)));
    // Older muxers wrote the clockwise angle as a tag of the stream.
    if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
        char* end = nullptr;
        const double value = std::strtod(tag->value, &end);
        if (end && end != tag->value && *end == '\0') return NormalisedQuarterTurn(value);
    }
    return 0;
}

int FileDisplayRotation(const QString& path)
{
    AVFormatContext* raw = nullptr;
    // avformat_open_input frees the context on failure.
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return 0;
    av::InputFormatPtr format(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return 0;
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    return stream < 0 ? 0 : DisplayRotation(raw->streams[stream]);
}

QImage TurnClockwise(const QImage& picture, int degrees)
{
    degrees = NormalisedQuarterTurn(degrees);
    if (degrees == 0 || picture.isNull()) return picture;
    // Quarter turns move whole pixels: no filtering, no size rounding.
    return picture.transformed(QTransform().rotate(degrees));
}

QSize StoredSizeFor(QSize shown, int degrees)
{
    return NormalisedQuarterTurn(degrees) % 180 ? shown.transposed() : shown;
}
