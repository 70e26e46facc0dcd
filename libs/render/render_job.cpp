/*
 * Renders a project with two threads. readClips goes through the clips in order, fits each picture
 * to the output size and pairs every output frame with its share of sound in a Unit on a bounded
 * queue; writeMovie takes Units off the queue and hands them to MovieEncoder. The queue, the
 * flags, the errors and the preview all sit under m_mutex, and one condition variable m_wake
 * serves both directions. Whichever side stops wakes the other. The writer waits for the reader
 * before it finishes or abandons the movie, and sets m_result and then m_finished last.
 */
#include "render_job.h"

#include "dib_file.h"
#include "frame_fitter.h"
#include "movie_encoder.h"
#include "movie_rotation.h"
#include "picture_source.h"
#include "sound_reader.h"

#include <QFileInfo>

#include <chrono>

namespace render {
namespace {
// Pictures waiting between the reader and the writer: enough to ride over a slow clip opening, few
// enough to keep memory small (each is 152 KB).
constexpr std::size_t kQueueLength = 8;
// How often the writer takes a picture for the user to watch.
constexpr auto kPreviewEvery = std::chrono::milliseconds(400);
// Stills larger than this are refused before their pixels are read.
constexpr std::int64_t kMaxImagePixels = 8192LL * 8192LL;
} // namespace

// The timeline is built from the member m_project, because the parameter is empty after the move.
RenderJob::RenderJob(Project project) : m_project(std::move(project)), m_timeline(m_project) {}

// Cancelling first means a thread blocked on the queue returns before it is joined.
RenderJob::~RenderJob()
{
    cancel();
    wait();
}

void RenderJob::start()
{
    // Both threads use `this`, so the job must outlive them; the destructor makes sure of that.
    m_reader = std::thread([this] { readClips(); });
    m_writer = std::thread([this] { writeMovie(); });
}

void RenderJob::wait()
{
    // The joinable checks let wait run twice, first from the caller and then from the destructor.
    if (m_reader.joinable()) m_reader.join();
    if (m_writer.joinable()) m_writer.join();
}

QString RenderJob::errorString() const
{
    std::lock_guard lock(m_mutex);
    // The reader's error comes first, because a write failure is often just a consequence of it.
    return m_readError.isEmpty() ? m_writeError : m_readError;
}

// The picture is cleared once taken, so it is never shown twice; it is null when no new one is
// ready.
QImage RenderJob::takePreview()
{
    std::lock_guard lock(m_mutex);
    QImage image = m_preview;
    m_preview = QImage();
    return image;
}

void RenderJob::readFailed(const QString& text)
{
    std::lock_guard lock(m_mutex);
    // Only the first read error is kept.
    if (m_readError.isEmpty()) m_readError = text;
}

// Queues one output frame with its sound; waits while the queue is full. False when cancelled.
bool RenderJob::queueFrame(const AVFrame* picture, SoundReader* sound, std::int64_t j)
{
    Unit unit;
    unit.frame = j;
    // av_frame_clone adds a reference to the same buffers, so a still that is queued for many
    // frames shares a single copy of its pixels.
    unit.picture.reset(av_frame_clone(picture));
    if (!unit.picture) {
        readFailed(QStringLiteral("out of memory"));
        return false;
    }
    unit.firstSample = m_timeline.firstSample(j);
    const std::int64_t count = m_timeline.firstSample(j + 1) - unit.firstSample;
    // The buffer starts as silence. For example, if frame j starts at sample 1920 and frame j+1 at
    // 3840, it holds 1920 pairs, that is 3840 zeroed values, which the sound reader fills when one
    // is given.
    unit.sound.assign(std::size_t(count) * RenderTimeline::kChannels, 0);
    if (sound) sound->read(unit.sound.data(), int(count));

    std::unique_lock lock(m_mutex);
    // The wait also ends when the writer has stopped, so a failed writer never leaves the reader
    // blocked on a full queue.
    m_wake.wait(lock, [&] { return m_cancel || m_writerDone || m_queue.size() < kQueueLength; });
    if (m_cancel || m_writerDone) return false;
    m_queue.push_back(std::move(unit));
    m_wake.notify_all();
    return true;
}

bool RenderJob::readVideo(int k, FrameFitter& fitter)
{
    const ProjectItem& item = m_project.items[std::size_t(k)];
    const std::int64_t first = m_timeline.firstFrame(k);
    const std::int64_t end = m_timeline.endFrame(k);
    std::vector<std::int64_t> wanted;
    for (std::int64_t j = first; j < end; ++j) {
        const std::int64_t n = m_timeline.sourceFrame(item, k, j);
        // Only consecutive repeats are dropped: output frames that map to source frames 2, 2, 3
        // want 2 and 3, and `shown` below reuses the picture for the repeat.
        if (wanted.empty() || wanted.back() != n) wanted.push_back(n);
    }
    if (!isRegularFile(item.file)) {
        readFailed(QStringLiteral("clip %1: %2 is not a movie file").arg(k + 1).arg(item.file));
        return false;
    }
    QString error;
    std::unique_ptr<PictureSource> pictures = PictureSource::open(item.file, wanted, &m_cancel, &error);
    if (!pictures) {
        readFailed(QStringLiteral("clip %1: %2").arg(k + 1).arg(error));
        return false;
    }
    // The clip's own sound where it has one, else silence.
    SoundReader sound;
    const bool hasSound =
        sound.open(item.file, item.markIn * item.timing, SoundReader::Origin::Video, &m_cancel, nullptr);

    // A phone's upright movie is stored turned; the movie shows it as it was filmed.
    const int turn = FileDisplayRotation(item.file);
    av::FramePtr current;
    std::int64_t shown = -1;
    for (std::int64_t j = first; j < end; ++j) {
        if (m_cancel) return false;
        const std::int64_t n = m_timeline.sourceFrame(item, k, j);
        if (n != shown) {
            const AVFrame* picture = pictures->next();
            // A frame missing before any picture has been decoded is an error; after that, the
            // last picture stands in.
            if (!picture && !current) {
                readFailed(QStringLiteral("clip %1: frame %2 of %3 cannot be decoded")
                               .arg(k + 1)
                               .arg(n)
                               .arg(item.file));
                return false;
            }
            // A frame the file turns out not to have is shown as the last one it had.
            if (picture) {
                // Turned pictures go through a QImage; the others are fitted straight from the
                // frame.
                current = turn ? fitter.fit(TurnClockwise(toImage(picture), turn)) : fitter.fit(picture);
                if (!current) {
                    readFailed(QStringLiteral("clip %1: the pictures of %2 cannot be converted")
                                   .arg(k + 1)
                                   .arg(item.file));
                    return false;
                }
            }
            shown = n;
        }
        if (!queueFrame(current.get(), hasSound ? &sound : nullptr, j)) return false;
    }
    return true;
}

bool RenderJob::readImage(int k, FrameFitter& fitter)
{
    const ProjectItem& item = m_project.items[std::size_t(k)];
    QString why;
    PackedDib header;
    if (!isRegularFile(item.file)) {
        readFailed(QStringLiteral("clip %1: %2 is not a picture file").arg(k + 1).arg(item.file));
        return false;
    }
    // The header first: a picture of absurd size is refused before its pixels are allocated.
    header = PackedDib::create(1, 1, 24);
    if (!ReadDibFile(item.file, &header, &why) ||
        std::int64_t(header.width()) * header.rowCount() > kMaxImagePixels) {
        readFailed(QStringLiteral("clip %1: %2 is not a usable BMP picture").arg(k + 1).arg(item.file));
        return false;
    }
    PackedDib dib;
    if (!ReadDibFile(item.file, &dib, &why)) {
        readFailed(QStringLiteral("clip %1: %2 (%3)").arg(k + 1).arg(item.file, why));
        return false;
    }
    // One fitted picture serves every frame of the still.
    const av::FramePtr picture = fitter.fit(dib.toImage());
    if (!picture) {
        readFailed(QStringLiteral("clip %1: the picture %2 cannot be converted").arg(k + 1).arg(item.file));
        return false;
    }
    SoundReader sound;
    bool hasSound = false;
    // A music file that is missing means silence, while one that exists but cannot be opened fails
    // the clip.
    if (!item.music.isEmpty() && QFileInfo::exists(item.music)) {
        QString error;
        hasSound = isRegularFile(item.music) &&
                   sound.open(item.music, 0, SoundReader::Origin::Sound, &m_cancel, &error);
        if (!hasSound) {
            readFailed(
                QStringLiteral("clip %1: %2")
                    .arg(k + 1)
                    .arg(error.isEmpty() ? QStringLiteral("%1 is not a sound file").arg(item.music) : error));
            return false;
        }
    }
    for (std::int64_t j = m_timeline.firstFrame(k); j < m_timeline.endFrame(k); ++j) {
        if (m_cancel) return false;
        if (!queueFrame(picture.get(), hasSound ? &sound : nullptr, j)) return false;
    }
    return true;
}

void RenderJob::readClips()
{
    FrameFitter fitter(m_project.output.width, m_project.output.height);
    for (int k = 0; k < m_timeline.clipCount(); ++k) {
        const bool ok = m_project.items[std::size_t(k)].kind == ProjectItem::Kind::Video
                            ? readVideo(k, fitter)
                            : readImage(k, fitter);
        // The first failing clip ends reading, and its error is already recorded.
        if (!ok) break;
    }
    std::lock_guard lock(m_mutex);
    // This is set even after a failure, so the writer's pop stops waiting.
    m_readerDone = true;
    m_wake.notify_all();
}

// Takes the next unit; false when the reader is done and the queue empty, or on cancel.
bool RenderJob::pop(Unit& unit)
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [&] { return m_cancel || m_readerDone || !m_queue.empty(); });
    // Once the reader is done, the writer still empties the queue; on cancel, queued units are
    // thrown away.
    if (m_cancel || m_queue.empty()) return false;
    unit = std::move(m_queue.front());
    m_queue.pop_front();
    m_wake.notify_all();
    return true;
}

void RenderJob::writeMovie()
{
    MovieEncoder encoder;
    const ProjectOutput& out = m_project.output;
    // If open fails, the loop is skipped, but the writer still reports done and waits for the
    // reader below.
    bool ok = encoder.open(out.name, out.width, out.height, out.frameRate, out.quality);
    // Set one interval back, so the very first unit produces a preview.
    auto lastPreview = std::chrono::steady_clock::now() - kPreviewEvery;
    Unit unit;
    while (ok && pop(unit)) {
        // Each unit's sound is written before its picture; the sample pair count is the buffer
        // length divided by the channel count.
        ok = encoder.writeSound(unit.sound.data(), int(unit.sound.size() / RenderTimeline::kChannels),
                                unit.firstSample) &&
             encoder.writeVideo(unit.picture.get(), unit.frame);
        const auto now = std::chrono::steady_clock::now();
        if (ok && now - lastPreview >= kPreviewEvery) {
            lastPreview = now;
            // The conversion happens outside the lock; only the swap of the preview is locked.
            QImage image = toImage(unit.picture.get());
            std::lock_guard lock(m_mutex);
            m_preview = std::move(image);
        }
        // The picture reference is dropped before pop can block, so a shared still is not held any
        // longer than needed.
        unit.picture.reset();
        // Units arrive in frame order, so frame + 1 is the number of frames written.
        if (ok) m_done = unit.frame + 1;
    }
    {
        std::lock_guard lock(m_mutex);
        // This wakes a reader blocked in queueFrame, which then gives up.
        m_writerDone = true;
        m_wake.notify_all();
    }
    // Wait for the reader to have stopped, so its error (if any) is known before deciding.
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_readerDone; });
    }
    bool complete;
    {
        std::lock_guard lock(m_mutex);
        // Only a movie with every frame written and no error or cancel is finished; anything else
        // is abandoned, which removes its private file.
        complete = ok && !m_cancel && m_readError.isEmpty() && m_done == m_timeline.totalFrames();
    }
    if (complete)
        ok = encoder.finish();
    else
        encoder.abandon();

    std::lock_guard lock(m_mutex);
    // A cancel takes precedence over a disk-full or any other failure.
    if (m_cancel)
        m_result = kRenderInterrupted;
    else if (encoder.status() == MovieEncoder::Status::DiskFull)
        m_result = kRenderDiskFull;
    else if (complete && ok)
        m_result = kRenderDone;
    else
        m_result = kRenderFailed;
    if (m_result != kRenderDone && m_result != kRenderInterrupted && !encoder.errorString().isEmpty())
        m_writeError = encoder.errorString();
    // Covers the case where the reader stopped without recording a reason, leaving the movie short
    // of frames.
    if (m_result == kRenderFailed && m_readError.isEmpty() && m_writeError.isEmpty())
        m_writeError = QStringLiteral("the render stopped before the end of the movie");
    // Set last and under the lock, so once finished() is seen, the result and error text are
    // already in place.
    m_finished = true;
}

} // namespace render
