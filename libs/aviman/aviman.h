#pragma once

#include "packed_dib.h"

#include <QString>

#include <functional>
#include <QtGlobal>

class QObject;
class QThreadPool;
class QWidget;

// The AVI library: single frames of movie files and playback sessions that draw a movie into a
// window of the caller. It reads whatever FFmpeg reads (AVI, MP4, Matroska ...; MJPEG, MPEG-4, H.264,
// VP9, raw video ...). Frame n is the n-th picture the decoder shows for the file's first video
// stream, in presentation order, also when the stream stores B-frames out of that order.
namespace AviMan {

// A playback session: an opaque non-null value; 0 stands for none.
using Session = quint32;

// Posted to a session's window (a WindowMessage, wParam = the session) when playing reaches the end.
constexpr int kPlayEndMessage = 0x432;

// Frame `frame` as a 24-bit packed bitmap owned by the caller, turned upright when the file says its
// pictures are shown turned (phone movies); null when the file is not a readable
// movie or has no such frame. Safe from any thread.
PackedDib GetFrameBitmap(const QString& path, quint32 frame);
// The number of frames; 0 when the file is not a readable movie. It may decode the whole file (movies
// whose packets do not give the display order): the user-interface thread uses the two calls below.
quint32 GetFrameCount(const QString& path);
// The number of frames when it is at hand without decoding (known already, or read from the packets
// now, which takes about as long as ffprobe's packet count); false when only decoding can tell.
bool TryFrameCount(const QString& path, quint32* count);
// Counts the frames on a worker thread; `done` then runs on the thread of `context` (the user-interface
// thread), unless `context` is gone by then. When the count is at hand, `done` is still queued, not
// called at once.
void RequestFrameCount(const QString& path, QObject* context, std::function<void(quint32)> done);
// The worker threads that count frames for RequestFrameCount.
QThreadPool* CountingPool();
// The duration of one frame in microseconds; 0 when the file is not a readable movie.
quint32 GetFileTiming(const QString& path);

// Sessions belong to the user-interface thread; their decoding runs on a worker thread of the library.
// A session draws into a child widget it makes in `window` at (x, y, width, height), each frame scaled
// to that rectangle; mouse input passes through to `window`. Null when `window` is null.
Session OpenSession(QWidget* window, int x, int y, int width, int height);
// Nonzero when the file opened as a movie; the session then shows nothing until the first Seek.
int LoadFile(Session session, const QString& path);
// Releases the file (playing stops). Nonzero when the session exists.
int UnloadFile(Session session);
// Ends the session and removes its widget; the handle is invalid afterwards.
int CloseSession(Session session);

// The following return nonzero when the session exists and has a file loaded, else 0.
// Plays from the current position at the file's own frame rate; at the end the position stays on the
// last frame and kPlayEndMessage is posted.
int Play(Session session);
// Halts playing and keeps the position.
int Pause(Session session);
// Halts playing and keeps the position (the caller seeks where it wants to be).
int StopPlay(Session session);
// Halts playing and moves one frame on (not past the last frame) / back (not before frame 0).
int StepForward(Session session);
int StepBackward(Session session);
// Moves to the frame (clamped to the last one), which is then shown.
int Seek(Session session, quint32 frame);
// The current frame: the one shown, or the one asked for by the last Seek or step.
quint32 GetPosition(Session session);

} // namespace AviMan
