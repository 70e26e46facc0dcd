#pragma once

#include "movie_decoder.h"
#include "picture_source.h"

#include <deque>

namespace render {

// Frames of a movie whose every frame is a key frame: non-empty packet k of the video stream is frame
// k, so a frame the movie does not need is never decoded. The decoder may work on several wanted
// packets at once (frame threads); each packet carries its frame number through the decoder.
class IntraFrames : public PictureSource
{
public:
    bool open(const QString& path, std::vector<std::int64_t> wanted, const std::atomic_bool* cancel,
              QString* error);
    const AVFrame* next() override;

private:
    bool feed();

    MovieDecoder m_decoder;
    std::vector<std::int64_t> m_wanted;
    std::size_t m_sendAt = 0; // next wanted frame whose packet is still to be sent
    std::size_t m_takeAt = 0; // next wanted frame to hand out
    std::int64_t m_packetNumber = 0;
    bool m_endOfFile = false;
    av::PacketPtr m_packet{av_packet_alloc()};
    av::FramePtr m_picture{av_frame_alloc()};
    av::FramePtr m_pending{av_frame_alloc()};
    bool m_hasPending = false;
};

} // namespace render
