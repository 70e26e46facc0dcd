#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "frame_converter.h"

class FrameReader;
class MovieDisplay;
struct FrameSlot;

// One playback session: a movie file shown in a child widget of the caller's window. The calls come
// from the user-interface thread and return at once; a worker thread of the session decodes, keeps the
// frame rate and hands pictures to the widget. A second thread counts the file's frames (the frame
// index) in the background, so seeks become exact and quick without holding up the first picture.
class PlaybackSession : public QObject
{
    Q_OBJECT
public:
    PlaybackSession(QWidget* window, const QRect& area, quint32 handle);
    ~PlaybackSession() override;

    // Opens the file (headers and decoder, no frame decoded). False when it is not a movie.
    bool loadFile(const QString& path);
    void unloadFile();
    bool hasFile() const { return m_loaded; }

    void play();
    void pause();
    void stop();
    void step(int delta);
    void seek(quint32 frame);
    quint32 position() const;

private:
    enum class Kind
    {
        Load,
        Unload,
        Seek,
        Play,
        Pause,
        Quit
    };
    struct Command
    {
        Kind kind;
        quint32 frame = 0;
        std::shared_ptr<FrameReader> reader{};
        std::shared_ptr<std::atomic_bool> cancel{}; // set when the file is unloaded
    };

    void post(Command command, const quint32* newPosition = nullptr);
    quint32 clampLocked(qint64 frame) const;

    // Worker thread.
    void run();
    void handle(Command& command);
    void showFrame(int n, bool publishPosition);
    void playOn(std::unique_lock<std::mutex>& lock);
    void startIndexing(const QString& path, std::shared_ptr<std::atomic_bool> cancel);
    void stopIndexing();

    // User-interface thread.
    void pictureReady();
    void playingEnded();

    const quint32 m_handle;
    QPointer<QWidget> m_window;
    QPointer<MovieDisplay> m_display;
    std::shared_ptr<FrameSlot> m_slot;
    bool m_loaded = false;
    std::shared_ptr<std::atomic_bool> m_loadCancel;

    mutable std::mutex m_mutex; // guards everything below that the two threads share
    std::condition_variable m_wake;
    std::deque<Command> m_commands;
    quint32 m_position = 0;
    qint64 m_frameCount = -1; // -1 until the index is known
    QSize m_displaySize;

    // Worker-thread state.
    std::shared_ptr<FrameReader> m_reader;
    std::shared_ptr<std::atomic_bool> m_readerCancel;
    FrameConverter m_converter;
    bool m_playing = false;
    int m_shown = -1;
    std::chrono::steady_clock::time_point m_playStart;
    int m_playStartFrame = 0;
    std::chrono::microseconds m_frameDuration{33333};

    std::thread m_indexer;
    std::thread m_worker;
};
