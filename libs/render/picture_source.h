#pragma once

#include "ffmpeg_ptr.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace render {

// The pictures of one video clip that the movie needs, in order. Frame n is the n-th picture the
// file's decoder shows, as everywhere in the program.
class PictureSource
{
public:
    virtual ~PictureSource() = default;
    // The picture of the next wanted frame, valid until the next call; null when the file has no more
    // pictures or cannot be decoded.
    virtual const AVFrame* next() = 0;

    // Opens a source for the wanted frames (ascending, each once). A file whose every frame is a key
    // frame (MJPEG, raw video) is read packet by packet and only the wanted frames are decoded; any
    // other goes through the AVI library's frame-exact reader. Null with `error` when the file is not a
    // movie.
    static std::unique_ptr<PictureSource> open(const QString& path, std::vector<std::int64_t> wanted,
                                               const std::atomic_bool* cancel, QString* error);
    // The number of frames of a movie: counted from its packets when every frame is a key frame, else
    // from the AVI library's frame index. -1 when the file is not a movie.
    static std::int64_t frameCount(const QString& path, QString* error);
    // Whether a movie's frames are all key frames, so that packet k holds frame k.
    static bool isIntraOnly(const QString& path);
};

} // namespace render
