// Packing a movie for mailing: the executable's name, reusing the previous mail's executable, the
// notice with its Stop, and a missing player.
#include "app_paths.h"
#include "avi2exe_notice_db.h"
#include "control_id.h"
#include "exe_trailer.h"
#include "message_box.h"
#include "movie_writer.h"
#include "output_host.h"
#include "pack_movie.h"
#include "qdscvt.h"
#include "window_message.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {
// The main window's stand-in: records whether it was disabled and its live video paused during the
// conversion, and can press the notice's Stop as soon as the conversion begins.
class Window : public QWidget, public Output_host
{
public:
    // When set, event() clicks the notice's Stop from inside the compress-begin message, so
    // PackMovie is stopped while its conversion is under way rather than before or after it.
    bool pressStop = false;
    // These three flags are snapshots taken when the compress-begin message arrives; the tests
    // read them after PackMovie returns, when the window is enabled again and its state no longer
    // shows what happened during the conversion.
    bool disabledWhileConverting = false;
    bool pausedWhileConverting = false;
    // Read straight after the Stop click, before PackMovie returns, to show that the window is
    // given back at once.
    bool enabledRightAfterStop = false;
    // Mirrors set_live_video and starts true, so pausedWhileConverting only turns true if
    // PackMovie switched live video off.
    bool live = true;
    QString indicator;
    QString lastMailed;
    // Returned by main_window(); a test can set it to null to pack with no main window.
    QWidget* window = this;

    QWidget* main_window() override { return window; }
    void stop_playback() override {}
    void set_live_video(bool on) override { live = on; }
    void set_indicator_text(const QString& text) override { indicator = text; }
    QString last_mailed() const override { return lastMailed; }
    void set_last_mailed(const QString& path) override { lastMailed = path; }
    // Forwards to PackMovie with this object as host, so calls made through the host interface
    // reach the packing code with this window.
    bool pack_movie(const QString& source, QString& out) override { return PackMovie(*this, source, out); }

    bool event(QEvent* e) override
    {
        // Other events go to QWidget so ordinary widget handling keeps working; every
        // WindowMessage is consumed by returning true.
        if (e->type() != WindowMessage::type()) return QWidget::event(e);
        // Only the compress-begin message is looked at: at that moment the conversion has begun,
        // and the window is expected to be disabled and live video off.
        if (static_cast<WindowMessage*>(e)->message() == kCompressBeginMessage) {
            disabledWhileConverting = !isEnabled();
            pausedWhileConverting = !live;
            if (pressStop) {
                // Control 1 of the notice dialog is used as its Stop button; if no button is
                // found, nothing is clicked and the Stop test fails on its later checks.
                auto* stop = qobject_cast<QAbstractButton*>(FindControl(Avi2Exe_notice_db::instance(), 1));
                if (stop) stop->click();
                enabledRightAfterStop = isEnabled();
            }
        }
        return true;
    }
};

// Last-modified time, used to tell whether PackMovie wrote the executable again or left the old
// one untouched.
QDateTime modified(const QString& path)
{
    return QFileInfo(path).lastModified();
}
} // namespace

class PackMovieTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_a;
    QString m_b;

private slots:
    void initTestCase()
    {
        // Home and temporary folder both point into the test's own folder, which is removed with
        // the test.
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        qputenv("TMPDIR", QFile::encodeName(m_home.path()));
        // A settle delay of zero keeps the packing steps from waiting.
        SetPackSettleDelay(0);
        SetPlayerProgram(ModulePath(QStringLiteral("_Unreel.exe")));
        // Needs CINEFOLD_SOURCE_DIR to point at the source tree; if the copy fails, initTestCase
        // fails and no test function runs.
        QVERIFY(QFile::copy(qEnvironmentVariable("CINEFOLD_SOURCE_DIR") +
                                QStringLiteral("/skin/qCinefold.str.us"),
                            m_home.filePath(QStringLiteral("qCinefold.str.us"))));
        // The player file gets 3000 bytes of 'p', so PackMovie finds a player; missingPlayerIsTold
        // moves it away for a while.
        QFile player(PlayerProgram());
        QVERIFY(player.open(QIODevice::WriteOnly) && player.write(QByteArray(3000, 'p')) == 3000);
        player.close();
        MovieWriter::Settings s;
        s.size = QSize(160, 128);
        m_a = m_home.filePath(QStringLiteral("a.avi"));
        m_b = m_home.filePath(QStringLiteral("b.avi"));
        // Two movies that differ, so packing B after A gives a different executable.
        QVERIFY(MovieWriter::writeStamped(m_a, s, 10));
        QVERIFY(MovieWriter::writeStamped(m_b, s, 12));
    }

    void executableNames_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        // Together the rows give the rule: the file name (never a folder) is cut at its first
        // ".avi", ".exe" is added, a name without ".avi" is kept whole, and an empty stem becomes
        // "movie".
        QTest::newRow("plain") << "/movies/party.avi"
                               << "party.exe";
        QTest::newRow("cut at the first .avi") << "/movies/clip.avi.avi"
                                               << "clip.exe";
        QTest::newRow("dots before") << "/m/our.summer.2026.avi"
                                     << "our.summer.2026.exe";
        QTest::newRow(".avi in a folder name") << "/m/x.avi/take 2.avi"
                                               << "take 2.exe";
        QTest::newRow("no .avi") << "/m/movie.mp4"
                                 << "movie.mp4.exe";
        QTest::newRow("nothing before .avi") << "/m/.avi"
                                             << "movie.exe";
    }

    void executableNames()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        // Every packed executable goes straight into TempDir().
        QCOMPARE(PackedMoviePath(source), TempDir() + QLatin1Char('/') + name);
    }

    void reusesOnlyTheLastMailedExecutable()
    {
        Window host;
        // PackMovie has to succeed even with a null main window.
        host.window = nullptr;
        QString out;
        QVERIFY(PackMovie(host, m_a, out));
        QCOMPARE(out, PackedMoviePath(m_a));
        // ReadExeTrailer must find a trailer in the freshly packed output.
        QVERIFY(ReadExeTrailer(out));
        const QDateTime first = modified(out);
        QTest::qWait(20); // file times have millisecond steps

        // The same movie again: the executable of the previous mail is used as it is.
        host.lastMailed = out;
        QVERIFY(PackMovie(host, m_a, out));
        // An unchanged time means PackMovie reused the file because it matched last_mailed().
        QCOMPARE(modified(out), first);

        // A, then B, then A: only the last mailed path is remembered, so A is packed again.
        QString outB;
        QVERIFY(PackMovie(host, m_b, outB));
        host.lastMailed = outB;
        QVERIFY(PackMovie(host, m_a, out));
        QVERIFY(modified(out) > first);

        // A reused executable that vanished is made again.
        host.lastMailed = out;
        QVERIFY(QFile::remove(out));
        QVERIFY(PackMovie(host, m_a, out));
        QVERIFY(QFile::exists(out));
    }

    void stopGivesTheWindowBackAndLeavesNoFile()
    {
        Window window;
        window.pressStop = true;
        QString out;
        // Any B executable left by earlier tests is removed, so the check below that none exists
        // after Stop means something.
        QFile::remove(PackedMoviePath(m_b));
        QVERIFY(!window.pack_movie(m_b, out));
        QVERIFY(window.disabledWhileConverting);
        QVERIFY(window.pausedWhileConverting);
        QVERIFY(window.enabledRightAfterStop);
        QVERIFY(window.isEnabled());
        QVERIFY(window.live);
        QCOMPARE(window.indicator, QStringLiteral("Packing stopped."));
        QVERIFY(!Avi2Exe_notice_db::instance()->isVisible());
        QVERIFY(!QFile::exists(PackedMoviePath(m_b)));
        QVERIFY(out.isEmpty());

        // The next packing runs as usual.
        window.pressStop = false;
        QVERIFY(window.pack_movie(m_b, out));
        QVERIFY(window.disabledWhileConverting);
        // disabledWhileConverting is set again by the new compress-begin message, so the window is
        // disabled during a normal run too.
        QVERIFY(window.isEnabled());
    }

    void missingPlayerIsTold()
    {
        // The player is moved, not deleted, and is put back before the first check, because a
        // failing QVERIFY returns at once and would leave it away for later tests.
        QVERIFY(QFile::rename(PlayerProgram(), m_home.filePath(QStringLiteral("away"))));
        MessageBoxRecorder boxes;
        QString out;
        Window host;
        const bool packed = host.pack_movie(m_a, out);
        QVERIFY(QFile::rename(m_home.filePath(QStringLiteral("away")), PlayerProgram()));
        QVERIFY(!packed);
        // Exactly one non-empty message about the missing player must be shown.
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(!boxes.texts().first().isEmpty());
    }
};

QTEST_MAIN(PackMovieTest)
#include "pack_movie_test.moc"
