/*
 * Runs one conversion at a time. ConvertAviToExe claims a global flag, hands the job to ExePacker
 * on a worker thread, and runs a local event loop on the calling thread until the worker queues a
 * quit. Begin, progress and end are passed to the owner as posted window messages, with progress
 * throttled. AbortConversion sets the flag the packer receives as its cancel flag. A mutex guards
 * the player path, so any thread can read or set it.
 */
#include "qdscvt.h"

#include "exe_packer.h"
#include "window_message.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <thread>

namespace {
// True while a conversion runs; exchange() both tests and sets it, so only one caller can start at
// a time.
std::atomic_bool g_running{false};
// Handed to the packer by reference as its cancel flag.
std::atomic_bool g_abort{false};

// Progress notices at most this often, so a fast conversion does not flood the owner's queue.
constexpr qint64 kProgressIntervalMs = 100;
} // namespace

namespace {
QMutex g_playerMutex;
QString g_player;
} // namespace

QString PlayerProgram()
{
    QMutexLocker lock(&g_playerMutex);
    // An empty path means none was set, and the default beside the running program is used.
    return g_player.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/_Unreel.exe") : g_player;
}

void SetPlayerProgram(const QString& path)
{
    QMutexLocker lock(&g_playerMutex);
    g_player = path;
}

int ConvertAviToExe(QObject* owner, const QString& source, const QString& destination, int quality,
                    QString* why)
{
    if (g_running.exchange(true)) {
        if (why) *why = QStringLiteral("another conversion is running");
        return kConvertFailed;
    }
    g_abort = false;
    // Once owner is destroyed, receiver.data() gives null instead of a dangling pointer.
    const QPointer<QObject> receiver(owner);
    ExePacker packer;
    QElapsedTimer sincePost;
    int total = 0;
    packer.begin = [&](int expected) {
        total = expected;
        sincePost.start();
        PostWindowMessage(receiver.data(), kCompressBeginMessage, 0, expected);
    };
    packer.progress = [&](int done) {
        // Starting the timer in begin means the first progress notice can come no sooner than 100
        // ms after it.
        if (sincePost.elapsed() < kProgressIntervalMs) return;
        sincePost.restart();
        PostWindowMessage(receiver.data(), kCompressProgressMessage,
                          total > 0 ? std::min(done, total) : done);
    };
    const ExePacker::Job job{PlayerProgram(), source, destination, quality};

    ExePacker::Outcome outcome = ExePacker::Outcome::Failed;
    QEventLoop loop;
    std::atomic_bool finished{false};
    std::thread worker([&] {
        outcome = packer.pack(job, g_abort);
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The caller's events go on meanwhile (its Stop button among them).
    if (QCoreApplication::instance() && !finished) loop.exec();
    worker.join();

    // The end notice is sent only if begin ran, since begin is what started the timer.
    if (sincePost.isValid()) PostWindowMessage(receiver.data(), kCompressEndMessage);
    g_running = false;
    if (why) *why = packer.errorString();
    switch (outcome) {
    case ExePacker::Outcome::Packed:
        return 1;
    case ExePacker::Outcome::Stopped:
        return kConvertStopped;
    case ExePacker::Outcome::DiskFull:
        return kConvertDiskFull;
    case ExePacker::Outcome::Failed:
        break;
    }
    return kConvertFailed;
}

void AbortConversion()
{
    // Has an effect only while a conversion is running, so a stale stop cannot cancel the next
    // call.
    if (g_running) g_abort = true;
}
