#pragma once

#include "ffmpeg_ptr.h"

#include <QString>

namespace video {

// What a camera is doing, as the capture window shows it.
enum class SourceState
{
    Idle,      // no device chosen, or not connected yet
    Opening,   // the device is being opened
    Live,      // pictures are arriving
    NoCamera,  // the device does not exist
    Busy,      // another program holds the device
    Unplugged, // the device went away while in use
    Failed,    // it exists but cannot be used (unsupported, no permission ...)
    Released,  // the caller released the device (ConnectSource 0)
};

// One picture as a source delivers it: a compressed packet (a camera's MJPEG or raw buffer, described
// by FrameSource::parameters()) or a decoded picture of any size and pixel format.
struct SourceFrame
{
    av::PacketPtr packet;
    av::FramePtr picture;
    qint64 timeUs = 0; // steady clock, microseconds: when the picture was taken
};

// A camera: opened at a frame rate, read one picture at a time on the capture thread.
class FrameSource
{
public:
    enum class Read
    {
        Frame,
        Again,
        Lost
    };

    virtual ~FrameSource() = default;
    // Opens (or reopens) the device at about `rate` frames per second and 352 x 288 or the nearest
    // size it has. On failure returns false with the state to show and a reason.
    virtual bool open(int rate, SourceState* state, QString* why) = 0;
    virtual void close() = 0;
    // Waits for the next picture, at most some tens of milliseconds: Again when there is none yet, Lost
    // when the device went away.
    virtual Read read(SourceFrame& out) = 0;
    // The stream that packets belong to; null for a source that gives pictures.
    virtual const AVCodecParameters* parameters() const { return nullptr; }
    // The rate the device runs at now (frames per second).
    virtual int rate() const = 0;
    // True when opening at `asked` would give a rate other than rate(): reopening is worth it.
    virtual bool wantsReopenFor(int asked) const = 0;
};

// Steady clock, microseconds.
qint64 steadyMicros();

} // namespace video
