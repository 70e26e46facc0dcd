/*
 * Runs one render at a time. renderProject reads the project, starts a RenderJob and turns a local
 * event loop that polls the job, sends Begin, Progress and End to the main window and previews to
 * the clip view. For "exe" output it first renders a private AVI and then packs it with
 * ConvertAviToExe. Three globals under g_runningMutex tie this together: g_busy refuses a second
 * render, g_running lets InterruptRender reach the job, and g_interrupted records a stop that
 * comes while no job runs. The plain functions at the end call the render ones and drop the error
 * text.
 */
#include "qrendermgr.h"

#include "clip_check.h"
#include "qdscvt.h"
#include "render_job.h"
#include "render_preview.h"
#include "window_message.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>

#include <mutex>

namespace {
// The running render, for InterruptRender from any thread.
std::mutex g_runningMutex;
render::RenderJob* g_running = nullptr;
bool g_busy = false;        // a render is between its start and its return (also while reading the project)
bool g_interrupted = false; // InterruptRender came while no job ran (reading the project, packing)

// The user sees progress a few times a second; the loop looks for the end more often, so Stop takes
// effect at once.
constexpr int kPollMs = 40;
// At most four progress messages per second, while the poll runs about 25 times per second.
constexpr int kProgressEveryMs = 250;
} // namespace

namespace render {

// Stops at the first clip that fails its check; clip numbers start at 1, and result stays 0 when
// the project is refused.
CheckOutcome checkProject(const QString& project)
{
    CheckOutcome out;
    const ProjectRead read = readProject(project);
    if (!read.ok) {
        out.clip = read.clip;
        out.error = read.error;
        return out;
    }
    for (std::size_t k = 0; k < read.project.items.size(); ++k) {
        const QString why = checkClip(read.project.items[k]);
        if (!why.isEmpty()) {
            out.clip = int(k) + 1;
            out.error = QStringLiteral("clip %1: %2").arg(out.clip).arg(why);
            return out;
        }
    }
    out.result = 1;
    return out;
}

bool isRendering()
{
    std::lock_guard lock(g_runningMutex);
    return g_busy;
}

RenderOutcome renderProject(QObject* mainWindow, QWidget* clipView, const QString& projectPath)
{
    {
        std::lock_guard lock(g_runningMutex);
        // The test and the set happen under one lock, so two callers can never both start a
        // render.
        if (g_busy) return {kRenderBusy, QStringLiteral("a render is running already")};
        g_busy = true;
        // A stop left over from the previous render must not cancel this one.
        g_interrupted = false;
    }
    // Its destructor clears the flags on every return, including the early ones below.
    struct Release
    {
        ~Release()
        {
            std::lock_guard lock(g_runningMutex);
            g_busy = false;
            g_running = nullptr;
        }
    } release;

    const ProjectRead read = readProject(projectPath);
    if (!read.ok)
        return {kRenderBadProject,
                read.clip > 0 ? QStringLiteral("clip %1: %2").arg(read.clip).arg(read.error) : read.error};
    // The project is copied so that the output name can be replaced for an "exe" render.
    Project project = read.project;
    // A self-playing movie is rendered as AVI under a private name beside it, then packed with the player.
    const bool exe = project.output.format == QLatin1String("exe");
    QString packedName;
    if (exe) {
        packedName = project.output.name;
        const QFileInfo target(packedName);
        // The temporary file exists only to reserve a unique name: it is auto-removed when `part`
        // goes out of scope, and MovieEncoder later creates the file under that name itself.
        QTemporaryFile part(
            target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.avi").arg(target.fileName())));
        if (!target.absoluteDir().exists() || !part.open())
            return {kRenderFailed, QStringLiteral("cannot write in the folder of %1").arg(packedName)};
        project.output.name = part.fileName();
    }
    // Deletes the intermediate AVI on every return, after a successful pack as well.
    struct RemoveFile
    {
        QString path;
        ~RemoveFile()
        {
            if (!path.isEmpty()) QFile::remove(path);
        }
    } intermediate{exe ? project.output.name : QString()};

    RenderJob job(project);
    {
        std::lock_guard lock(g_runningMutex);
        // A stop that came while the project was being read ends the render here. g_running is set
        // under the same lock, so any later stop reaches the job.
        if (g_interrupted) return {kRenderInterrupted, {}};
        g_running = &job;
    }
    // QPointer becomes null if the window is destroyed while the loop runs.
    const QPointer<QObject> main(mainWindow);
    const QPointer<QWidget> view(clipView);
    PostWindowMessage(main, RenderMessage::Begin, 0, qintptr(job.total()));
    QPointer<RenderPreview> preview = view ? new RenderPreview(view) : nullptr;
    job.start();

    QEventLoop loop;
    QTimer poll;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    std::int64_t reported = -1;
    // A Progress message is sent only when the frame count has changed; the timer restarts either
    // way.
    auto report = [&] {
        const std::int64_t done = job.done();
        if (done != reported) {
            reported = done;
            PostWindowMessage(main, RenderMessage::Progress, qintptr(done));
        }
        sinceProgress.restart();
    };
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (job.finished()) {
            loop.quit();
            return;
        }
        if (sinceProgress.elapsed() >= kProgressEveryMs) {
            report();
            const QImage picture = job.takePreview();
            if (preview && !picture.isNull()) preview->show_picture(picture);
        }
    });
    poll.start(kPollMs);
    // Quit called before exec would have no effect, so the loop is not entered when the job is
    // already over.
    if (!job.finished()) loop.exec();
    poll.stop();
    job.wait();
    {
        std::lock_guard lock(g_runningMutex);
        // Cleared before `job` is destroyed; after this a stop goes to AbortConversion instead.
        g_running = nullptr;
    }
    // A last report, so the final Progress matches the full frame count.
    if (job.result() == kRenderDone) report();
    // Deleting a null pointer does nothing, so this also covers the case with no clip view.
    delete preview.data();
    PostWindowMessage(main, RenderMessage::End);
    if (job.result() != kRenderDone || !exe)
        return {job.result(), job.result() == kRenderInterrupted ? QString() : job.errorString()};

    // Packing runs its own nested loop and posts its own progress (0x4032 ...) to the main window.
    {
        std::lock_guard lock(g_runningMutex);
        // Handles a stop that arrives between the end of the render and the start of packing.
        if (g_interrupted) return {kRenderInterrupted, {}};
    }
    QString why;
    const int packed = ConvertAviToExe(main, project.output.name, packedName, 70, &why);
    if (packed == 1) return {kRenderDone, {}};
    if (packed == kConvertStopped) return {kRenderInterrupted, {}};
    return {packed == kConvertDiskFull ? kRenderDiskFull : kRenderFailed, why};
}

} // namespace render

// Passes through only the number and the clip; the reason text is dropped.
int CheckProject(const QString& project, qint32* clip)
{
    const render::CheckOutcome out = render::checkProject(project);
    if (clip) *clip = out.clip;
    return out.result;
}

int RenderProject(QObject* mainWindow, QWidget* clipView, const QString& project)
{
    return render::renderProject(mainWindow, clipView, project).result;
}

// Holding the lock means the job cannot be cleared or destroyed while cancel() runs on it.
void InterruptRender()
{
    std::lock_guard lock(g_runningMutex);
    if (!g_busy) return;
    g_interrupted = true;
    if (g_running)
        g_running->cancel();
    else
        AbortConversion(); // packing a self-playing movie, or about to
}
