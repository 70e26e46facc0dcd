#pragma once

#include "ffmpeg_ptr.h"
#include "render_project.h"
#include "render_timeline.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace render {

// Results of a render, as RenderProject returns them.
enum RenderResult : int
{
    kRenderDone = 1,
    kRenderFailed = -1,
    kRenderInterrupted = -2,
    kRenderBadProject = -3,
    kRenderBusy = -4,
    kRenderDiskFull = -5,
};

// One render on two threads of its own: the reader decodes the clips, makes the movie's pictures and
// cuts their sound; the writer encodes and writes them. A short queue between them keeps both busy.
// The owner starts it, watches its progress, may cancel it, and waits for it.
class RenderJob
{
public:
    explicit RenderJob(Project project);
    ~RenderJob(); // cancels and waits
    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;

    void start();
    void cancel()
    {
        m_cancel = true;
        m_wake.notify_all();
    }
    bool finished() const { return m_finished; }
    // Waits for both threads; the result then holds.
    void wait();

    std::int64_t total() const { return m_timeline.totalFrames(); }
    std::int64_t done() const { return m_done; }
    RenderResult result() const { return m_result; }
    QString errorString() const;
    // The picture written most lately, taken now and then for the user to watch; null when there is
    // no newer one since the last call.
    QImage takePreview();

private:
    struct Unit
    {
        av::FramePtr picture;
        std::vector<std::int16_t> sound;
        std::int64_t frame = 0;
        std::int64_t firstSample = 0;
    };

    void readClips();
    bool readVideo(int k, class FrameFitter& fitter);
    bool readImage(int k, class FrameFitter& fitter);
    bool queueFrame(const AVFrame* picture, class SoundReader* sound, std::int64_t j);
    void writeMovie();
    bool pop(Unit& unit);
    void readFailed(const QString& text);

    Project m_project;
    RenderTimeline m_timeline;
    std::atomic_bool m_cancel{false};
    std::atomic_bool m_finished{false};
    std::atomic<std::int64_t> m_done{0};
    RenderResult m_result = kRenderFailed;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Unit> m_queue;
    bool m_readerDone = false;
    bool m_writerDone = false;
    QString m_readError;
    QString m_writeError;
    QImage m_preview;

    std::thread m_reader;
    std::thread m_writer;
};

} // namespace render
