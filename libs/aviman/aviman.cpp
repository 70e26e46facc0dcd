#include "aviman.h"

#include "frame_converter.h"
#include "frame_index_cache.h"
#include "frame_reader.h"
#include "movie_decoder.h"
#include "movie_rotation.h"
#include "playback_session.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <limits>
#include <map>
#include <memory>

namespace AviMan {

PackedDib GetFrameBitmap(const QString& path, quint32 frame)
{
    if (frame > quint32(std::numeric_limits<int>::max())) return {};
    FrameReader reader;
    reader.setSinglePicture(true);
    if (!reader.open(path)) return {};
    const AVFrame* picture = reader.frame(int(frame));
    if (!picture) return {};
    if (const int degrees = reader.rotation())
        return PackedDib::fromImage(TurnClockwise(FrameConverter().toImage(picture), degrees));
    return FrameConverter().toPackedDib(picture);
}

quint32 GetFrameCount(const QString& path)
{
    const auto index = FrameIndexCache::get(path);
    return index ? quint32(index->frameCount()) : 0;
}

bool TryFrameCount(const QString& path, quint32* count)
{
    const auto index = FrameIndexCache::getFromPackets(path);
    if (index && count) *count = quint32(index->frameCount());
    return bool(index);
}

namespace {
// Set when the application quits: counts still running give up, so the exit never waits for them.
std::atomic_bool& quitting()
{
    static std::atomic_bool flag{false};
    return flag;
}
} // namespace

QThreadPool* CountingPool()
{
    // Not Qt's global pool: Qt's own image work waits on that one, and a count may take a minute.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return pool;
}

void RequestFrameCount(const QString& path, QObject* context, std::function<void(quint32)> done)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    static const QMetaObject::Connection onQuit =
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
            quitting() = true;
            CountingPool()->waitForDone();
        });
    QPointer<QObject> target(context);
    CountingPool()->start([path, target, done = std::move(done)] {
        const auto index = FrameIndexCache::get(path, nullptr, &quitting());
        const quint32 count = index ? quint32(index->frameCount()) : 0;
        // Through the application object, which outlives every context: `target` is checked on the
        // user-interface thread, where it is deleted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done, count] {
                if (target) done(count);
            },
            Qt::QueuedConnection);
    });
}

quint32 GetFileTiming(const QString& path)
{
    if (const auto index = FrameIndexCache::find(path)) return index->timing();
    // The declared frame rate needs only the headers; without one the time stamps of all frames decide.
    MovieDecoder decoder;
    if (!decoder.open(path)) return 0;
    if (const quint32 timing = decoder.frameTiming()) return timing;
    const auto index = FrameIndexCache::get(path);
    return index ? index->timing() : 0;
}

} // namespace AviMan

// ---- playback sessions (user-interface thread) ----

namespace AviMan {
namespace {
std::map<Session, std::unique_ptr<PlaybackSession>>& sessions()
{
    static std::map<Session, std::unique_ptr<PlaybackSession>> map;
    return map;
}

PlaybackSession* find(Session session)
{
    const auto it = sessions().find(session);
    return it == sessions().end() ? nullptr : it->second.get();
}

// The session, when it exists and has a file loaded.
PlaybackSession* loaded(Session session)
{
    PlaybackSession* s = find(session);
    return s && s->hasFile() ? s : nullptr;
}

// Applies an action to a session that has a file loaded: 1, or 0 when there is no such session.
template <typename Action> int onLoaded(Session session, Action action)
{
    PlaybackSession* s = loaded(session);
    if (!s) return 0;
    action(*s);
    return 1;
}
} // namespace

Session OpenSession(QWidget* window, int x, int y, int width, int height)
{
    if (!window) return 0;
    static Session last = 0;
    do {
        ++last;
    } while (last == 0 || sessions().count(last));
    sessions()[last] =
        std::make_unique<PlaybackSession>(window, QRect(x, y, std::max(width, 1), std::max(height, 1)), last);
    return last;
}

int LoadFile(Session session, const QString& path)
{
    PlaybackSession* s = find(session);
    return s && s->loadFile(path) ? 1 : 0;
}

int UnloadFile(Session session)
{
    PlaybackSession* s = find(session);
    if (!s) return 0;
    s->unloadFile();
    return 1;
}

int CloseSession(Session session)
{
    return sessions().erase(session) ? 1 : 0;
}

int Play(Session session)
{
    return onLoaded(session, [](PlaybackSession& s) { s.play(); });
}

int Pause(Session session)
{
    return onLoaded(session, [](PlaybackSession& s) { s.pause(); });
}

int StopPlay(Session session)
{
    return onLoaded(session, [](PlaybackSession& s) { s.stop(); });
}

int StepForward(Session session)
{
    return onLoaded(session, [](PlaybackSession& s) { s.step(1); });
}

int StepBackward(Session session)
{
    return onLoaded(session, [](PlaybackSession& s) { s.step(-1); });
}

int Seek(Session session, quint32 frame)
{
    return onLoaded(session, [frame](PlaybackSession& s) { s.seek(frame); });
}

quint32 GetPosition(Session session)
{
    PlaybackSession* s = loaded(session);
    return s ? s->position() : 0;
}

} // namespace AviMan
