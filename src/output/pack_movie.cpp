/*
 * Packs a movie into a self-playing executable while the main window waits. PackMovie sets and
 * checks the player program and reuses the last mailed executable when it can; otherwise it
 * disables the window, shows the shared notice, pauses live video, waits the settle delay and runs
 * ConvertAviToExe unless Stop was pressed, then undoes those steps before judging the result.
 */
#include "pack_movie.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "avi2exe_notice_db.h"
#include "message_box.h"
#include "output_host.h"
#include "plain_file.h"
#include "qdscvt.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>

namespace {
// The camera's driver needs a moment to let go of the device before the conversion takes the disk.
int g_settleDelay = 2000;

bool opensForReading(const QString& path, QString* why = nullptr)
{
    QFile file;
    return OpenPlainFile(file, path, why);
}

// Waits with the event loop turning; returns early when the user stops the packing.
void settle(Avi2Exe_notice_db* notice)
{
    // The wait ends on the timer, on Stop, or when the notice is destroyed; a delay of zero or
    // less skips it.
    if (g_settleDelay <= 0) return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(notice, &Avi2Exe_notice_db::stop_pressed, &loop, &QEventLoop::quit);
    QObject::connect(notice, &QObject::destroyed, &loop, &QEventLoop::quit);
    timer.start(g_settleDelay);
    loop.exec();
}
} // namespace

void SetPackSettleDelay(int milliseconds)
{
    g_settleDelay = milliseconds;
}

QString PackedMoviePath(const QString& source)
{
    QString name = PathFileName(source);
    // The match is case-sensitive and takes the first ".avi": "clip.avi.bak" gives "clip", "a.AVI"
    // stays "a.AVI", and ".avi" alone becomes "movie".
    const qsizetype avi = name.indexOf(QLatin1String(".avi"));
    if (avi >= 0) name.truncate(avi);
    if (name.isEmpty()) name = QStringLiteral("movie");
    return TempDir() + QLatin1Char('/') + name + QStringLiteral(".exe");
}

bool PackMovie(Output_host& host, const QString& source, QString& out)
{
    SetPlayerProgram(ModulePath(QStringLiteral("_Unreel.exe")));
    if (!opensForReading(PlayerProgram())) {
        ShowMessageBox(LangString("String format", "Ignore op",
                                  "The movie player of Cinefold Studio is missing, so the movie cannot be "
                                  "packed for mailing."));
        return false;
    }
    const QString output = PackedMoviePath(source);
    const bool reuse = host.last_mailed() == output && opensForReading(output);
    if (!reuse) {
        MakeTempDir();
        // Held in QPointer because the event loops below can let the window and the notice be
        // deleted; each later use checks them.
        QPointer<QWidget> window(host.main_window());
        if (window) window->setEnabled(false);
        QPointer<Avi2Exe_notice_db> notice(Avi2Exe_notice_db::instance());
        notice->set_owner(window, &host);
        notice->open_notice();
        host.set_live_video(false);
        settle(notice);
        // Stays stopped when Stop came during the settle wait or the notice is gone, so the
        // conversion never starts and false is returned.
        int result = kConvertStopped;
        if (notice && !notice->stopped()) result = ConvertAviToExe(window, source, output, 70);
        host.set_live_video(true);
        if (notice) {
            notice->hide();
            notice->set_owner(nullptr, nullptr);
        }
        if (window) window->setEnabled(true);
        if (result != 1) return false;
    }
    // Checked on both paths, so a reused executable that cannot be read raises FileException too.
    const QString why = FileReadError(output);
    if (!why.isEmpty()) throw FileException(why);
    out = output;
    return true;
}
