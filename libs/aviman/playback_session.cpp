#include "playback_session.h"

#include "aviman.h"
#include "bitmap_draw.h"
#include "frame_converter.h"
#include "frame_index_cache.h"
#include "frame_reader.h"
#include "movie_display.h"
#include "movie_rotation.h"
#include "window_message.h"

#include <algorithm>

using Clock = std::chrono::steady_clock;

PlaybackSession::PlaybackSession(QWidget* window, const QRect& area, quint32 handle)
    : m_handle(handle), m_window(window), m_slot(std::make_shared<FrameSlot>())
{
    m_display = new MovieDisplay(window, m_slot);
    m_display->setGeometry(area);
    m_display->hide(); // until its first picture: the window's own picture shows meanwhile
    m_displaySize = area.size();
    m_worker = std::thread([this] { run(); });
}

PlaybackSession::~PlaybackSession()
{
    if (m_loadCancel) *m_loadCancel = true;
    post({Kind::Quit});
    m_worker.join();
    stopIndexing();
    delete m_display.data();
}

void PlaybackSession::post(Command command, const quint32* newPosition)
{
    {
        std::lock_guard guard(m_mutex);
        if (newPosition) m_position = *newPosition;
        m_commands.push_back(std::move(command));
    }
    m_wake.notify_all();
}

quint32 PlaybackSession::clampLocked(qint64 frame) const
{
    if (frame < 0) return 0;
    if (m_frameCount > 0 && frame >= m_frameCount) return quint32(m_frameCount - 1);
    return quint32(std::min<qint64>(frame, 0x7fffffff));
}

bool PlaybackSession::loadFile(const QString& path)
{
    unloadFile();
    auto cancel = std::make_shared<std::atomic_bool>(false);
    auto reader = std::make_shared<FrameReader>(cancel.get());
    if (!reader->open(path)) return false;
    m_loaded = true;
    m_loadCancel = cancel;
    {
        std::lock_guard guard(m_mutex);
        const auto index = reader->cachedIndex();
        m_frameCount = index ? index->frameCount() : -1;
    }
    const quint32 start = 0;
    post({Kind::Load, 0, std::move(reader), cancel}, &start);
    startIndexing(path, cancel);
    return true;
}

void PlaybackSession::unloadFile()
{
    if (!m_loaded) return;
    m_loaded = false;
    *m_loadCancel = true; // a frame count or decode under way gives up
    stopIndexing();
    const quint32 start = 0;
    post({Kind::Unload}, &start);
    if (m_display) m_display->hide();
}

void PlaybackSession::play()
{
    post({Kind::Play});
}

void PlaybackSession::pause()
{
    post({Kind::Pause});
}

void PlaybackSession::stop()
{
    post({Kind::Pause});
}

void PlaybackSession::step(int delta)
{
    quint32 target;
    {
        std::lock_guard guard(m_mutex);
        target = clampLocked(qint64(m_position) + delta);
    }
    post({Kind::Pause});
    post({Kind::Seek, target}, &target);
}

void PlaybackSession::seek(quint32 frame)
{
    quint32 target;
    {
        std::lock_guard guard(m_mutex);
        target = clampLocked(frame);
    }
    post({Kind::Seek, target}, &target);
}

quint32 PlaybackSession::position() const
{
    std::lock_guard guard(m_mutex);
    return m_position;
}

// The frame index is built on its own thread: the worker stays free to show the first pictures, and
// finds the index in the shared cache as soon as it exists.
void PlaybackSession::startIndexing(const QString& path, std::shared_ptr<std::atomic_bool> cancel)
{
    stopIndexing();
    m_indexer = std::thread([this, path, cancel] {
        const auto index = FrameIndexCache::get(path, nullptr, cancel.get());
        if (!index) return;
        {
            std::lock_guard guard(m_mutex);
            m_frameCount = index->frameCount();
            if (m_frameCount > 0 && m_commands.empty() && m_position >= m_frameCount)
                m_position = quint32(m_frameCount - 1);
        }
        m_wake.notify_all();
    });
}

void PlaybackSession::stopIndexing()
{
    if (m_indexer.joinable()) m_indexer.join();
}

// ---- worker thread ----

void PlaybackSession::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_commands.empty()) {
            Command command = std::move(m_commands.front());
            m_commands.pop_front();
            if (command.kind == Kind::Quit) break;
            lock.unlock();
            handle(command);
            lock.lock();
            continue;
        }
        if (m_playing) {
            playOn(lock);
            continue;
        }
        m_wake.wait(lock);
    }
    lock.unlock();
    m_reader.reset();
    m_readerCancel.reset();
}

void PlaybackSession::handle(Command& command)
{
    switch (command.kind) {
    case Kind::Load:
        m_reader = std::move(command.reader);
        m_readerCancel = std::move(command.cancel);
        m_playing = false;
        m_shown = -1;
        m_frameDuration = std::chrono::microseconds(m_reader->timing() ? m_reader->timing() : 33333);
        break;
    case Kind::Unload:
        m_reader.reset();
        m_readerCancel.reset();
        m_playing = false;
        m_shown = -1;
        {
            std::lock_guard guard(m_slot->mutex);
            m_slot->image = QImage();
        }
        break;
    case Kind::Seek:
        if (m_reader) {
            showFrame(int(command.frame), true);
            if (m_playing) {
                m_playStart = Clock::now();
                m_playStartFrame = std::max(m_shown, 0);
            }
        }
        break;
    case Kind::Play:
        if (m_reader) {
            std::unique_lock lock(m_mutex);
            const int from = int(m_position);
            lock.unlock();
            if (m_shown != from) showFrame(from, true);
            m_playing = true;
            m_playStart = Clock::now();
            m_playStartFrame = std::max(m_shown, 0);
        }
        break;
    case Kind::Pause:
        m_playing = false;
        break;
    case Kind::Quit:
        break;
    }
}

// Decodes frame n (or the last frame when n lies past the end) and hands it to the widget.
void PlaybackSession::showFrame(int n, bool publishPosition)
{
    const AVFrame* frame = m_reader->frame(n);
    if (!frame) {
        const auto index = m_reader->index();
        if (index && index->frameCount() > 0 && n >= index->frameCount()) {
            n = index->frameCount() - 1;
            frame = m_reader->frame(n);
        }
    }
    QSize size;
    {
        std::lock_guard guard(m_mutex);
        size = m_displaySize;
    }
    if (frame) {
        // A turned movie is scaled to the turned size first, so that it fills the window once upright; a
        // picture of quite another shape than the window keeps its own (the window puts bars beside it).
        const int degrees = m_reader->rotation();
        const QSize upright = StoredSizeFor(QSize(frame->width, frame->height), degrees);
        const QSize shown = FitPicture(upright, QRect(QPoint(), size)).size();
        QImage image = TurnClockwise(m_converter.toImage(frame, StoredSizeFor(shown, degrees)), degrees);
        std::lock_guard guard(m_slot->mutex);
        m_slot->image = std::move(image);
    }
    m_shown = n;
    if (const auto timing = m_reader->timing()) m_frameDuration = std::chrono::microseconds(timing);
    {
        std::lock_guard guard(m_mutex);
        // A newer request from the user-interface thread owns the position until it is handled.
        if (publishPosition && m_commands.empty()) m_position = quint32(n);
    }
    if (frame) QMetaObject::invokeMethod(this, &PlaybackSession::pictureReady, Qt::QueuedConnection);
}

// One step of playing: waits for the next frame's time (or a command), then shows it. At the end the
// last frame stays and the window hears that playing is over.
void PlaybackSession::playOn(std::unique_lock<std::mutex>& lock)
{
    const int next = m_shown + 1;
    const auto due = m_playStart + m_frameDuration * (next - m_playStartFrame);
    if (m_wake.wait_until(lock, due, [this] { return !m_commands.empty(); })) return; // a command first
    lock.unlock();
    const AVFrame* frame = m_reader->frame(next);
    bool ended = !frame;
    if (frame) {
        // Behind by more than a frame (a slow decoder): count the frame as shown without drawing it.
        const bool late = Clock::now() > due + m_frameDuration;
        if (late) {
            m_shown = next;
            std::lock_guard guard(m_mutex);
            if (m_commands.empty()) m_position = quint32(next);
        } else {
            showFrame(next, true);
        }
        const auto index = m_reader->cachedIndex();
        ended = index && next + 1 >= index->frameCount();
        if (ended && late) showFrame(next, true); // the last frame is always drawn
    }
    if (ended) {
        // The last frame is shown for its whole duration before playing counts as ended.
        lock.lock();
        if (frame && m_wake.wait_for(lock, m_frameDuration, [this] { return !m_commands.empty(); })) return;
        m_playing = false;
        lock.unlock();
        QMetaObject::invokeMethod(this, &PlaybackSession::playingEnded, Qt::QueuedConnection);
    }
    lock.lock();
}

// ---- user-interface thread ----

void PlaybackSession::pictureReady()
{
    if (!m_display || !m_loaded) return;
    m_display->show();
    m_display->update();
}

void PlaybackSession::playingEnded()
{
    if (m_loaded) PostWindowMessage(m_window, AviMan::kPlayEndMessage, qintptr(m_handle));
}
