// Playback sessions as the clip view drives them: open, load, seek, step, play to the end, pause.
#include "aviman.h"
#include "frame_stamp.h"
#include "movie_writer.h"
#include "window_message.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

extern "C" {
#include <libavutil/log.h>
}

namespace {
// The caller's window: counts the end-of-playing notices it receives.
class Window : public QWidget
{
public:
    // Number of play-end notices received; endSession keeps the wParam of the last one, which the
    // tests compare with the session handle.
    int ends = 0;
    qintptr endSession = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == WindowMessage::type()) {
            auto* m = static_cast<WindowMessage*>(e);
            if (m->message() == AviMan::kPlayEndMessage) {
                ++ends;
                endSession = m->wParam();
                // The notice is marked handled; every other event goes on to QWidget.
                return true;
            }
        }
        return QWidget::event(e);
    }
};

// The number the session's widget shows, -1 when it shows none.
int shownNumber(const QWidget& window)
{
    // The display is found by its object name; when it is absent or hidden the result is -1,
    // otherwise its grabbed picture's stamp is read.
    auto* display = window.findChild<QWidget*>(QStringLiteral("MovieDisplay"));
    if (!display || !display->isVisible()) return -1;
    return FrameStamp::read(display->grab().toImage());
}
} // namespace

class PlaybackSessionTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString movie; // 20 frames, MPEG-4 with B-frames, 176 x 144 at 30 fps
    static constexpr int kFrames = 20;

private slots:
    void initTestCase()
    {
        av_log_set_level(AV_LOG_QUIET);
        // A name with spaces, so loading also covers such paths.
        movie = dir.filePath(QStringLiteral("clip with spaces.avi"));
        MovieWriter::Settings s;
        s.size = QSize(176, 144);
        s.codec = MovieWriter::Codec::Mpeg4;
        s.maxBFrames = 2;
        s.keyInterval = 6;
        QVERIFY(MovieWriter::writeStamped(movie, s, kFrames));
    }

    void seekAndStepShowExactFrames()
    {
        Window window;
        window.resize(352, 288);
        window.show();
        // The display is placed at the rectangle given here, which the geometry check below
        // confirms.
        const AviMan::Session session = AviMan::OpenSession(&window, 0, 0, 352, 288);
        QVERIFY(session != 0);
        QVERIFY(AviMan::LoadFile(session, movie));
        QVERIFY(AviMan::Seek(session, 0));
        // QTRY polls because the frame appears later, once it has been decoded and drawn.
        QTRY_COMPARE(shownNumber(window), 0);
        auto* display = window.findChild<QWidget*>(QStringLiteral("MovieDisplay"));
        QCOMPARE(display->geometry(), QRect(0, 0, 352, 288));

        QVERIFY(AviMan::Seek(session, 13));
        QCOMPARE(AviMan::GetPosition(session), 13u); // at once, before the worker has decoded it
        QTRY_COMPARE(shownNumber(window), 13);
        // Each step moves the position at once: 13 to 12 to 11.
        AviMan::StepBackward(session);
        AviMan::StepBackward(session);
        QCOMPARE(AviMan::GetPosition(session), 11u);
        QTRY_COMPARE(shownNumber(window), 11);
        AviMan::StepForward(session);
        QTRY_COMPARE(shownNumber(window), 12);

        // The ends hold: no frame before 0, none after the last.
        AviMan::Seek(session, 0);
        AviMan::StepBackward(session);
        QCOMPARE(AviMan::GetPosition(session), 0u);
        // A seek beyond the end settles on the last frame, 19.
        AviMan::Seek(session, 1000);
        QTRY_COMPARE(AviMan::GetPosition(session), quint32(kFrames - 1));
        QTRY_COMPARE(shownNumber(window), kFrames - 1);
        // A step forward from the last frame leaves both the picture and the position at 19.
        AviMan::StepForward(session);
        QTRY_COMPARE(shownNumber(window), kFrames - 1);
        QCOMPARE(AviMan::GetPosition(session), quint32(kFrames - 1));

        QVERIFY(AviMan::StopPlay(session));
        QVERIFY(AviMan::UnloadFile(session));
        QVERIFY(AviMan::CloseSession(session));
        // Closing the session removes its display widget from the window.
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("MovieDisplay")));
    }

    void anUprightMovieKeepsItsShape()
    {
        // An upright phone movie in the landscape window: black bars beside it, not pulled wide.
        const QString upright = dir.filePath(QStringLiteral("upright.avi"));
        MovieWriter::Settings s;
        // 90 x 160 is a portrait picture, shown in a 352 x 288 landscape display.
        s.size = QSize(90, 160);
        s.codec = MovieWriter::Codec::Mpeg4;
        MovieWriter writer(s);
        QVERIFY(writer.open(upright));
        QImage picture(s.size, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        QVERIFY(writer.write(picture) && writer.write(picture) && writer.close());

        Window window;
        window.resize(352, 288);
        window.show();
        const AviMan::Session session = AviMan::OpenSession(&window, 0, 0, 352, 288);
        QVERIFY(AviMan::LoadFile(session, upright));
        QVERIFY(AviMan::Seek(session, 0));
        auto* display = window.findChild<QWidget*>(QStringLiteral("MovieDisplay"));
        QVERIFY(display);
        // A pixel counts as red when red is strong and green is weak, which tolerates coding loss.
        auto red = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 100; };
        // (176, 144) is the centre of the 352 x 288 display; waiting until it turns red means the
        // frame is shown.
        QTRY_VERIFY(red(display->grab().toImage().pixel(176, 144)));
        const QImage shown = display->grab().toImage();
        // x = 20 and x = 331 lie well outside the picture, in the black bars on either side.
        QCOMPARE(shown.pixel(20, 144), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(331, 144), qRgb(0, 0, 0));
        // The picture is 288 high and keeps 90:160, so it is about 162 wide.
        QVERIFY(red(shown.pixel(176 - 75, 144)) && red(shown.pixel(176 + 75, 144)));
        // The picture spans about 176 +/- 81, so +/- 75 falls inside it and +/- 90 outside.
        QVERIFY(!red(shown.pixel(176 - 90, 144)) && !red(shown.pixel(176 + 90, 144)));
        QVERIFY(AviMan::CloseSession(session));
    }

    void playsToTheEndAtTheFileRate()
    {
        Window window;
        window.resize(176, 144);
        // The window is never shown, so playing does not depend on the display being visible.
        const AviMan::Session session = AviMan::OpenSession(&window, 0, 0, 176, 144);
        QVERIFY(AviMan::LoadFile(session, movie));
        AviMan::Seek(session, 5);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(AviMan::Play(session));
        quint32 last = 5;
        // Polls every 10 ms until the end notice arrives, giving up after 10 seconds.
        while (window.ends == 0 && clock.elapsed() < 10000) {
            QTest::qWait(10);
            const quint32 position = AviMan::GetPosition(session);
            QVERIFY(position >= last); // playing only moves on
            last = position;
        }
        QCOMPARE(window.ends, 1);
        QCOMPARE(window.endSession, qintptr(session));
        QCOMPARE(AviMan::GetPosition(session), quint32(kFrames - 1));
        // 15 frames at 30 frames a second: never faster than the file's own rate.
        QVERIFY2(clock.elapsed() >= (kFrames - 5) * 1000 / 30 - 20,
                 qPrintable(QString::number(clock.elapsed())));
        // Waits a further 100 ms so that a second notice would have time to arrive.
        QTest::qWait(100);
        QCOMPARE(window.ends, 1); // one notice per end
        AviMan::CloseSession(session);
    }

    void pauseKeepsThePosition()
    {
        Window window;
        const AviMan::Session session = AviMan::OpenSession(&window, 0, 0, 176, 144);
        QVERIFY(AviMan::LoadFile(session, movie));
        AviMan::Seek(session, 0);
        AviMan::Play(session);
        // Waits until playing has reached at least frame 3 before pausing.
        QTRY_VERIFY(AviMan::GetPosition(session) >= 3);
        AviMan::Pause(session);
        const quint32 paused = AviMan::GetPosition(session);
        // 150 ms at 30 fps is about four frames, so a paused position that still moved would show
        // here.
        QTest::qWait(150);
        QCOMPARE(AviMan::GetPosition(session), paused);
        // The pause must come before the end, or the resumed play below would prove nothing.
        QVERIFY(paused < quint32(kFrames - 1));
        AviMan::Play(session); // resumes from there to the end
        QTRY_COMPARE(window.ends, 1);
        AviMan::CloseSession(session);
    }

    void refusesWhatItCannotUse()
    {
        // A null window gives no session, so the handle is 0.
        QCOMPARE(AviMan::OpenSession(nullptr, 0, 0, 10, 10), 0u);
        // A handle OpenSession never returned: every call with it fails with 0.
        const AviMan::Session unknown = 0x7777;
        QCOMPARE(AviMan::LoadFile(unknown, movie), 0);
        QCOMPARE(AviMan::Play(unknown), 0);
        QCOMPARE(AviMan::Seek(unknown, 3), 0);
        QCOMPARE(AviMan::GetPosition(unknown), 0u);
        QCOMPARE(AviMan::CloseSession(unknown), 0);

        Window window;
        const AviMan::Session session = AviMan::OpenSession(&window, 0, 0, 176, 144);
        const QString text = dir.filePath(QStringLiteral("notes.avi"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a movie");
        f.close();
        // A text file and a missing file are both refused.
        QCOMPARE(AviMan::LoadFile(session, text), 0);
        QCOMPARE(AviMan::LoadFile(session, dir.filePath(QStringLiteral("missing.avi"))), 0);
        QCOMPARE(AviMan::Play(session), 0); // nothing loaded
        QCOMPARE(AviMan::StepForward(session), 0);
        QVERIFY(AviMan::LoadFile(session, movie)); // the session is still usable
        QVERIFY(AviMan::CloseSession(session));
        QCOMPARE(AviMan::CloseSession(session), 0); // the handle is gone
    }

    // The caller's window may go first; closing the session afterwards is still safe.
    void windowDestroyedBeforeTheSession()
    {
        // The window is created on the heap so it can be deleted while the session is playing.
        auto* window = new Window;
        const AviMan::Session session = AviMan::OpenSession(window, 0, 0, 176, 144);
        QVERIFY(AviMan::LoadFile(session, movie));
        AviMan::Seek(session, 0);
        AviMan::Play(session);
        QTest::qWait(50);
        delete window;
        QTest::qWait(50);
        // The session outlives its window and still closes successfully.
        QVERIFY(AviMan::CloseSession(session));
    }
};

// QTEST_MAIN supplies main; the moc output is included because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(PlaybackSessionTest)
#include "playback_session_test.moc"
