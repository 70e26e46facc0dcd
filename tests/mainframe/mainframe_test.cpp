// The main window built from the program's own generated skin: its buttons, tooltips and shape, page
// switching, new files reaching their pools within the limits, the idle availability of the buttons,
// the close path and the pools that the next start reads back.
#include "app_paths.h"
#include "app_profiles.h"
#include "bitmap_file.h"
#include "camera_override.h"
#include "cbmp_button.h"
#include "ccursor.h"
#include "clip_obj.h"
#include "clip_pool.h"
#include "clip_pool_impl.h"
#include "clip_view.h"
#include "cmainframe.h"
#include "control_id.h"
#include "dib_file.h"
#include "error.h"
#include "frame_home.h"
#include "main_buttons.h"
#include "main_messages.h"
#include "message_box.h"
#include "movie_writer.h"
#include "packed_dib.h"
#include "pool_page.h"
#include "preview.h"
#include "profile.h"
#include "window_message.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Reads a control's position from the CtrlDim section as the key with ".x" and ".y" appended. A
// missing key gives -1 on that axis, so a control without a skin entry fails the position
// comparison instead of matching the origin.
QPoint SkinPosition(const char* key)
{
    const QString k = QString::fromLatin1(key);
    return {SettingInt("CtrlDim", k + QStringLiteral(".x"), -1),
            SettingInt("CtrlDim", k + QStringLiteral(".y"), -1)};
}

// Any state but Disabled counts as enabled, so a pressed or highlighted button passes too.
bool Enabled(CMainFrame& frame, int id)
{
    return frame.button(id)->State() != CButtonCtrl::Disabled;
}

} // namespace

// Each test builds its own window with build(). init clears the pool files, the capture file and
// the result pool folder so that no earlier test's clips come back at start. A new message box
// recorder per test means every text checked was shown during that test.
class MainFrameTest : public QObject
{
    Q_OBJECT

    FrameHome m_files;
    // The 64 by 48 bitmap and the ten-frame movie that the home's setUp writes, copied here once
    // in initTestCase.
    QString m_picture;
    QString m_movie;
    // Recreated in init and dropped in cleanup, so texts() holds only the current test's messages
    // and answer() settings never carry over.
    std::unique_ptr<MessageBoxRecorder> m_boxes;

    // The home's setUp creates this log empty, so any line found in it was written during the run.
    QString errorLog() const { return ReadAll(ModulePath(QStringLiteral("Cinefold.error.txt"))); }

    // Builds the window as the application does; null (and the failure recorded) when it fails.
    std::unique_ptr<CMainFrame> build(QString* failure = nullptr)
    {
        // The window's constructor reports failure by throwing Error. Error::handled marks it
        // dealt with, and its text goes to failure, so a test can compare it exactly, for example
        // with "Warning! CMainFrame()". Without the catch, a failing build would end the whole
        // test run.
        try {
            auto frame = std::make_unique<CMainFrame>();
            // Shown before it is returned, so visibility, grab and pointer checks act on a shown
            // window.
            frame->show();
            return frame;
        } catch (const Error& e) {
            Error::handled();
            if (failure) *failure = e.text();
        }
        return nullptr;
    }

    // poolLimits writes the limit before building the window and writes the saved value back after
    // the second add.
    void setSetting(const char* section, const char* key, const QString& value)
    {
        QVERIFY(SettingsProfile().WriteProfileString(section, key, value));
    }

    // The click lands at 5,5 in the button's own coordinates. The processEvents call lets the
    // queued command run, so results can be checked right after click returns.
    void click(CMainFrame& frame, int id)
    {
        QTest::mouseClick(frame.button(id), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents(); // the click only queues its command
    }

private slots:
    void initTestCase()
    {
        // The home is set up once for all tests. No window is built here: each test builds and
        // destroys its own.
        m_files.setUp();
        m_picture = m_files.picture;
        m_movie = m_files.movie;
    }

    void init()
    {
        m_boxes = std::make_unique<MessageBoxRecorder>();
        // With these gone, a fresh build starts with empty pools and no capture file to take back.
        // startTakesBackWhatWasLeft puts its own copies in place after this runs.
        for (const char* name : {"VideoPool.dat", "ImagePool.dat", "ResultPool.dat", "Cinefold.avi"})
            QFile::remove(ModulePath(QLatin1String(name)));
        // Clips of earlier tests would come back into the pools at the next start.
        QDir(ResultPoolDir()).removeRecursively();
    }

    void cleanup() { m_boxes.reset(); }

    void buildsTheWindowFromTheSkin()
    {
        // A build can record an error without throwing. Comparing the count before and after
        // catches that case.
        const int errors = Error::count;
        auto frame = build();
        QVERIFY(frame);
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
        QCOMPARE(Error::count, errors);

        QImage main;
        // The window must take exactly the size of the skin's main bitmap.
        QVERIFY(LoadBitmapFile(ModulePath(SettingString("Bitmap", "Main window", "")), &main));
        QCOMPARE(frame->size(), main.size());
        QVERIFY(frame->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(frame->windowTitle(), AppTitle());

        // For every main button: parent, control id, skin position and tooltip all come from the
        // settings and language files, looked up by the keys in the button table.
        for (const MainButton& b : MainButtons()) {
            CBmpButton* button = frame->button(b.id);
            QVERIFY2(button, b.bitmapKey);
            QCOMPARE(button->parentWidget(), frame.get());
            QCOMPARE(ControlId(button), b.id);
            QCOMPARE(button->pos(), SkinPosition(b.positionKey));
            QCOMPARE(button->toolTip(), LangString("tooltip", b.tipKey, "?"));
            QVERIFY(!button->toolTip().isEmpty());
        }
        QVERIFY(frame->preview());
        QCOMPARE(frame->preview()->parentWidget(), frame.get());
        QCOMPARE(frame->preview()->host().mainWindow.data(), frame.get());
        // Each page's control id equals the number the page is looked up by.
        for (int id : {101, 102, 103})
            QCOMPARE(ControlId(frame->page(id)), id);
        QCOMPARE(frame->current_page(), frame->video_page());
        // The pool's drag pointers come from the skin.
        for (int id : {132, 133})
            QVERIFY(CCursor().SetFromResource(id));
        // The buttons' tips are the window system's; the glyphs' own tips are off, so the transport
        // buttons' tips join the window's tooltips.
        QVERIFY(!CGlyph::GlyphTipsEnabled());
        // The transport controls 111 and 119 show the Record and Snapshot tips from the language
        // file's tooltip section.
        for (auto [id, key] : {std::pair{111, "Record"}, std::pair{119, "Snapshot"}}) {
            QWidget* transport = FindControl(frame->preview(), id);
            QVERIFY(transport);
            QCOMPARE(transport->toolTip(), LangString("tooltip", key, "?"));
        }
    }

    void tooltipsFallBackToTheirDefaults()
    {
        // A language file without a "tooltip" section.
        const QString bare = m_files.filePath(QStringLiteral("bare.str.us"));
        QFile f(bare);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Common]\r\nStand by=Ready\r\n");
        f.close();
        // The language file is swapped only for this build. It is set back before the QVERIFY, so
        // a failed build still leaves later tests reading the normal language file.
        SetAppProfiles(SettingsFile(), bare);
        auto frame = build();
        SetAppProfiles(SettingsFile(), DefaultLanguageFile());
        QVERIFY(frame);
        for (const MainButton& b : MainButtons())
            QCOMPARE(frame->button(b.id)->toolTip(), QString::fromLatin1(b.tipDefault));
    }

    void missingBitmapStopsTheStart_data()
    {
        // Each row names the Bitmap key whose file is hidden, the message expected, and the error
        // log line. An empty message stands for the language file's "Create ctrl err" text, filled
        // in by the test. The first three rows share the load text and the background log line,
        // even for the exit button's picture.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logLine");
        const QString loadErr = QStringLiteral("Failed to load bitmap for creating controls.");
        const QString loadLine = QStringLiteral(
            "CMainFrame::load_bmp_files(), Cannot load background bitmap file for main window.");
        QTest::newRow("exit button") << "Exit" << loadErr << loadLine;
        QTest::newRow("main window") << "Main window" << loadErr << loadLine;
        QTest::newRow("result page card") << "Pool page3 bk" << loadErr << loadLine;
        // A child's own picture: the control cannot be made.
        QTest::newRow("image page") << "Pool page2" << QString()
                                    << "CMainFrame::OnCreate(), Warning! Pool_page()";
    }

    void missingBitmapStopsTheStart()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(QString, logLine);
        if (message.isEmpty()) message = LangString("Message", "Create ctrl err", "?");
        const QString file = ModulePath(SettingString("Bitmap", key, ""));
        // The file is renamed back right after the build and before any check. A failing
        // comparison therefore never leaves the skin broken for the tests that follow.
        QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
        QString failure;
        auto frame = build(&failure);
        QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
        QVERIFY(!frame);
        // Whichever picture is missing, the thrown text is the same. Only the message box and the
        // log line tell the cases apart.
        QCOMPARE(failure, QStringLiteral("Warning! CMainFrame()"));
        QCOMPARE(m_boxes->texts().size(), 1);
        // The language text is shown alone. The load text is followed by a blank line, the missing
        // file's path and " (" with more text after it.
        if (message == LangString("Message", "Create ctrl err", "?")) {
            QCOMPARE(m_boxes->texts()[0], message);
        } else {
            // The picture at fault is named.
            QVERIFY2(m_boxes->texts()[0].startsWith(message + QStringLiteral("\n\n") + file +
                                                    QStringLiteral(" (")),
                     qPrintable(m_boxes->texts()[0]));
        }
        // Log lines end with CRLF; checking the line end too keeps a longer line from passing as
        // this one.
        QVERIFY2(errorLog().contains(logLine + QStringLiteral("\r\n")), qPrintable(errorLog()));
    }

    void missingSettingsFileIsNamed()
    {
        const QString settings = SettingsFile();
        // The settings file is restored before the checks, as with the bitmaps. The message is the
        // load text, a blank line, and the settings path.
        QVERIFY(QFile::rename(settings, settings + QStringLiteral(".away")));
        auto frame = build();
        QVERIFY(QFile::rename(settings + QStringLiteral(".away"), settings));
        QVERIFY(!frame);
        QCOMPARE(m_boxes->texts(),
                 QStringList{QStringLiteral("Failed to load bitmap for creating controls.\n\n"
                                            "The settings file %1 is missing.")
                                 .arg(settings)});
    }

    void pageButtonsSwitchPages_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("page");
        QTest::newRow("images") << int(MainButtonId::Page2) << 102;
        QTest::newRow("movies") << int(MainButtonId::Page3) << 103;
        QTest::newRow("back to videos") << int(MainButtonId::Page1) << 101;
    }

    void pageButtonsSwitchPages()
    {
        QFETCH(int, button);
        QFETCH(int, page);
        auto frame = build();
        QVERIFY(frame);
        // Start from another page than the one chosen.
        frame->select_page(page == 103 ? 102 : 103);
        QCoreApplication::processEvents();
        click(*frame, button);

        QCOMPARE(frame->current_page(), frame->page(page));
        for (int id : {101, 102, 103})
            QCOMPARE(frame->page(id)->isVisible(), id == page);
        // For each id in this set, the button is hidden exactly when it has the clicked id, and
        // the others are shown.
        for (int b : {104, 105, 106})
            QCOMPARE(frame->button(b)->isVisible(), b != button);

        // The movies card beside the pages is drawn only while the result page is shown.
        QImage card;
        QVERIFY(LoadBitmapFile(ModulePath(SettingString("Bitmap", "Pool page3 bk", "")), &card));
        const QRect where(SkinPosition("Pool page3 bk"), card.size());
        // Both images are converted to RGB32 before comparing, so a difference in format or alpha
        // channel alone cannot decide the result. The card must match only while page 103 is
        // shown.
        const QImage shown = frame->grab(where).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown == card.convertToFormat(QImage::Format_RGB32), page == 103);
    }

    void maskCutsTheOutline()
    {
        auto frame = build();
        QVERIFY(frame);
        const QRegion shape = frame->mask();
        const QRect r = frame->rect();
        QVERIFY(!shape.isEmpty());
        // The shape lies within the window, leaves out all four corners, and keeps the centre plus
        // points two pixels in from the top and left edges.
        QVERIFY(r.contains(shape.boundingRect()));
        for (QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            QVERIFY2(!shape.contains(corner),
                     qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        for (QPoint inside : {r.center(), QPoint(r.center().x(), 2), QPoint(2, r.center().y())})
            QVERIFY(shape.contains(inside));
    }

    void draggingTheBackgroundMovesTheWindow()
    {
        auto frame = build();
        QVERIFY(frame);
        // A known start position makes the drag's result exact.
        frame->move(100, 100);
        // A press on a button is the button's; the window stays.
        QTest::mousePress(frame->button(MainButtonId::Help), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(frame->button(MainButtonId::Help), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(frame->pos(), QPoint(100, 100));
        // The title bar's free surface moves it with the pointer.
        QTest::mousePress(frame.get(), Qt::LeftButton, {}, QPoint(300, 30));
        QTest::mouseMove(frame.get(), QPoint(340, 50));
        QTest::mouseRelease(frame.get(), Qt::LeftButton, {}, QPoint(340, 50));
        QCOMPARE(frame->pos(), QPoint(140, 120));
    }

    void newFilesReachTheirPools_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("file");
        // Rows with 0 check that a picture posted as a movie, a movie posted as a snapshot, or an
        // empty path adds nothing to any pool.
        QTest::addColumn<int>("page"); // 0: nothing added
        QTest::newRow("snapshot") << MainMessage::NewSnapshot << "picture" << 102;
        QTest::newRow("recording") << MainMessage::NewRecording << "movie" << 101;
        QTest::newRow("rendered movie") << MainMessage::NewMovie << "movie" << 103;
        QTest::newRow("a video is no snapshot") << MainMessage::NewSnapshot << "movie" << 0;
        QTest::newRow("a picture is no movie") << MainMessage::NewMovie << "picture" << 0;
        QTest::newRow("no path") << MainMessage::NewRecording << "" << 0;
    }

    void newFilesReachTheirPools()
    {
        QFETCH(int, message);
        QFETCH(QString, file);
        QFETCH(int, page);
        const QString path = file == QLatin1String("picture") ? m_picture
                             : file.isEmpty()                 ? QString()
                                                              : m_movie;
        auto frame = build();
        QVERIFY(frame);
        // For receiving page 102 this selects 103; for every other row, including 0, it selects
        // 102. The recording row, for example, starts on the image page, so switching to the video
        // page can be seen.
        frame->select_page(102 + (page == 102)); // another page than the receiving one
        // The message is posted, not called. processEvents delivers it before the checks.
        PostWindowMessage(frame.get(), message, 0, 0, path);
        QCoreApplication::processEvents();

        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
        // Only the receiving page gains exactly one item; every other page stays empty.
        for (int id : {101, 102, 103})
            QCOMPARE(frame->page(id)->count(), id == page ? 1 : 0);
        if (page) {
            QCOMPARE(frame->current_page(), frame->page(page));
            QCOMPARE(frame->current_page()->current_item()->path(), path); // the new clip is highlighted
        }
    }

    void newFileFailuresAreReported()
    {
        auto frame = build();
        QVERIFY(frame);
        const QString gone = m_files.filePath(QStringLiteral("gone.bmp"));
        // Called directly with paths that do not exist. Each call gives one message that starts
        // with the path and a newline and ends with the insert failure text of its own pool.
        frame->add_new_file(MainMessage::NewSnapshot, gone);
        frame->add_new_file(MainMessage::NewMovie, m_files.filePath(QStringLiteral("gone.avi")));
        const QStringList texts = m_boxes->texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts[0].startsWith(gone + QLatin1Char('\n')));
        QVERIFY(texts[0].endsWith(
            LangFormat("String format", "Failed to insert Image pool", QStringLiteral("?"), {})));
        QVERIFY(texts[1].endsWith(
            LangFormat("String format", "Failed to insert Movie pool", QStringLiteral("?"), {})));
        for (int id : {101, 102, 103})
            QCOMPARE(frame->page(id)->count(), 0);
        // A failed insert does not switch pages; the start page stays current.
        QCOMPARE(frame->current_page(), frame->video_page());
    }

    void poolLimits_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("limitKey");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<int>("added");
        // Each row holds the limit key in Pool param, the language key of the refusal text, and
        // how many items the pool holds after two adds.
        QTest::newRow("image pool full") << MainMessage::NewSnapshot << "Image.max"
                                         << "Image pool size limit" << 1;
        QTest::newRow("movie pool full") << MainMessage::NewMovie << "MyMovie.max"
                                         << "MyMovie pool size limit" << 1;
        // A recording is kept: the user is told and it is added all the same.
        QTest::newRow("video pool full") << MainMessage::NewRecording << "Video.max"
                                         << "Video pool over limit" << 2;
    }

    void poolLimits()
    {
        QFETCH(int, message);
        QFETCH(QString, limitKey);
        QFETCH(QString, textKey);
        QFETCH(int, added);
        const QString path = message == MainMessage::NewSnapshot ? m_picture : m_movie;
        const QString before = SettingString("Pool param", limitKey, "");
        // With a limit of 1, the first add fits silently and the second one reaches the limit.
        setSetting("Pool param", limitKey.toLatin1().constData(), QStringLiteral("1"));
        auto frame = build();
        QVERIFY(frame);
        frame->add_new_file(message, path);
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
        frame->add_new_file(message, path);
        // The saved limit is written back before the comparisons, so a failure does not leave the
        // limit at 1 for later tests.
        setSetting("Pool param", limitKey.toLatin1().constData(), before);
        QCOMPARE(m_boxes->texts(),
                 QStringList{LangFormat("String format", textKey, QStringLiteral("?"), {1})});
        Pool_page* page = frame->page(message == MainMessage::NewSnapshot ? 102
                                      : message == MainMessage::NewMovie  ? 103
                                                                          : 101);
        QCOMPARE(page->count(), added);
    }

    void idlePassFollowsTheState()
    {
        auto frame = build();
        QVERIFY(frame);
        using namespace MainButtonId;
        // Button states are refreshed by idle_update, so it is called after each change before the
        // buttons are checked.
        frame->idle_update();
        // Empty pools, no storyboard, no TWAIN source chosen yet.
        for (int id : {InsertImage, SelectDevice, Exit, Bluecast})
            QVERIFY(Enabled(*frame, id));
        for (int id : {AcquireImage, DeleteObject, PreviewResult, Render, SendMail, NewStory, DelClip})
            QVERIFY2(!Enabled(*frame, id), FindMainButton(id)->bitmapKey);

        // A current clip on the video page: it can be deleted and played.
        frame->add_new_file(MainMessage::NewRecording, m_movie);
        frame->idle_update();
        QVERIFY(Enabled(*frame, DeleteObject));
        QVERIFY(Enabled(*frame, PreviewResult));
        // On the image page a picture can be deleted but is no movie to play.
        frame->add_new_file(MainMessage::NewSnapshot, m_picture);
        frame->idle_update();
        QVERIFY(Enabled(*frame, DeleteObject));
        QVERIFY(!Enabled(*frame, PreviewResult));

        // A movie the clip view closes when it finishes or is stopped keeps the pool grids still, as
        // one that plays does.
        CGlyph* grid = frame->video_page()->pool()->grid();
        QVERIFY(grid->IsEnabled());
        ClipView* view = frame->preview()->clip_view();
        // Each member pointer is set true, then false, with an idle pass after each. The grid must
        // be disabled only while the flag is on.
        for (auto set : {&ClipView::set_close_when_finished, &ClipView::set_close_when_stopped}) {
            (view->*set)(true);
            frame->idle_update();
            QVERIFY(!grid->IsEnabled());
            (view->*set)(false);
            frame->idle_update();
            QVERIFY(grid->IsEnabled());
        }
    }

    void miniButtonMinimises()
    {
        auto frame = build();
        QVERIFY(frame);
        click(*frame, MainButtonId::Mini);
        QVERIFY(frame->isMinimized());
    }

    void systemCloseAsksFirst()
    {
        auto frame = build();
        QVERIFY(frame);
        // The recorder answers No to the quit question. system_close then returns false and the
        // window stays visible.
        m_boxes->answer(MsgResult::No);
        QVERIFY(!frame->system_close());
        QVERIFY(frame->isVisible());
        QCOMPARE(m_boxes->texts(), QStringList{LangString("Common", "Query quit", "?")});
        m_boxes->answer(MsgResult::Yes);
        QVERIFY(frame->system_close());
        QVERIFY(!frame->isVisible());
    }

    void closingWhileRecordingKeepsTheRecording()
    {
        auto frame = build();
        QVERIFY(frame);
        // Control 111 is the Record transport, per its tooltip checked in
        // buildsTheWindowFromTheSkin.
        QWidget* record = FindControl(frame->preview(), 111);
        QVERIFY(record);
        QTest::mouseClick(record, Qt::LeftButton, {}, QPoint(5, 5));
        // Recording starts asynchronously, so the test polls for up to five seconds before letting
        // frames accumulate.
        QTRY_VERIFY_WITH_TIMEOUT(frame->preview()->recording_pending(), 5000);
        QTest::qWait(800); // a few frames
        // Closing ends the recording without asking. The clip joins the video pool, and the video
        // page is current.
        frame->close_request();
        QVERIFY(!frame->preview()->recording_pending());
        QCOMPARE(frame->video_page()->count(), 1);
        QCOMPARE(frame->current_page(), frame->video_page());
        QVERIFY(m_boxes->texts().isEmpty());
    }

    // A log-out (SIGTERM) takes the same way as Stop: the recording reaches the video pool and its
    // file, with nobody asked anything.
    void endingTheSessionWhileRecordingKeepsTheRecording()
    {
        {
            auto frame = build();
            QVERIFY(frame);
            QTest::mouseClick(FindControl(frame->preview(), 111), Qt::LeftButton, {}, QPoint(5, 5));
            QTRY_VERIFY_WITH_TIMEOUT(frame->preview()->recording_pending(), 5000);
            QTest::qWait(500);
            frame->session_ending();
            QCOMPARE(frame->video_page()->count(), 1);
            // The capture file is not left in the program folder once the recording has reached
            // its pool.
            QVERIFY(!QFile::exists(ModulePath(QStringLiteral("Cinefold.avi"))));
        }
        QVERIFY(m_boxes->texts().isEmpty());
        auto next = build();
        QVERIFY(next);
        QCOMPARE(next->video_page()->count(), 1);
        QVERIFY(m_boxes->texts().isEmpty());
    }

    // What an earlier session left outside the pools comes back at the next start, with one
    // message each: a capture file the program was killed over, and clips whose pool file could not
    // be written.
    void startTakesBackWhatWasLeft()
    {
        // A leftover capture file plus two files in the result pool folder that no pool file
        // lists: the three things the next start must take back.
        QVERIFY(QFile::copy(m_movie, ModulePath(QStringLiteral("Cinefold.avi"))));
        QDir().mkpath(ResultPoolDir());
        QVERIFY(QFile::copy(m_picture, ResultPoolDir() + QStringLiteral("/I00007.bmp")));
        QVERIFY(QFile::copy(m_movie, ResultPoolDir() + QStringLiteral("/M00002.avi")));
        {
            auto frame = build();
            QVERIFY(frame);
            QCOMPARE(frame->video_page()->count(), 1);
            QCOMPARE(frame->image_page()->count(), 1);
            QCOMPARE(frame->result_page()->count(), 1);
            QVERIFY(!QFile::exists(ModulePath(QStringLiteral("Cinefold.avi"))));
            const QString taken = frame->video_page()->current_item()->path();
            // The capture file is moved into the result pool folder and becomes the current video
            // clip.
            QCOMPARE(QFileInfo(taken).absolutePath(), ResultPoolDir());
            QCOMPARE(m_boxes->texts().size(), 2);
            // The first message counts the two loose clips; the second names the capture's new
            // path.
            QVERIFY2(m_boxes->texts()[0].startsWith(QStringLiteral("2 clips")),
                     qPrintable(m_boxes->texts()[0]));
            QVERIFY2(m_boxes->texts()[1].contains(taken), qPrintable(m_boxes->texts()[1]));
            frame->idle_update(); // the pools' files follow at the idle pass
            QVERIFY(
                ReadAll(ModulePath(QStringLiteral("VideoPool.dat"))).contains(QFileInfo(taken).fileName()));
        }
        // A second start finds everything already listed in the pool files and shows no message.
        m_boxes->clear();
        auto next = build();
        QVERIFY(next);
        QVERIFY(m_boxes->texts().isEmpty());
        QCOMPARE(next->video_page()->count(), 1);

        // A capture file without a readable picture is moved aside, not recorded over.
        next.reset();
        QFile junk(ModulePath(QStringLiteral("Cinefold.avi")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("RIFF and nothing more");
        junk.close();
        m_boxes->clear();
        next = build();
        QCOMPARE(m_boxes->texts().size(), 1);
        // A capture with no readable picture is renamed to Cinefold-2.avi and named in one
        // message. The video pool keeps its single clip.
        QVERIFY2(m_boxes->texts()[0].contains(ModulePath(QStringLiteral("Cinefold-2.avi"))),
                 qPrintable(m_boxes->texts()[0]));
        QVERIFY(QFile::exists(ModulePath(QStringLiteral("Cinefold-2.avi"))));
        QCOMPARE(next->video_page()->count(), 1);
    }

    void exitWritesThePoolsTheNextStartReads()
    {
        // A file in the private temporary directory that the exit path must delete.
        const QString leftOver = TempDir() + QStringLiteral("/left-over.tmp");
        {
            auto frame = build();
            QVERIFY(frame);
            // Two snapshots, one recording and one rendered movie. After restart this gives counts
            // of 2, 1 and 1.
            frame->add_new_file(MainMessage::NewSnapshot, m_picture);
            frame->add_new_file(MainMessage::NewRecording, m_movie);
            frame->add_new_file(MainMessage::NewMovie, m_movie);
            frame->add_new_file(MainMessage::NewSnapshot, m_picture);
            QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
            QFile f(leftOver);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();

            // Exit hides the window without deleting it; leaving the block destroys it, as the
            // application does after its event loop.
            click(*frame, MainButtonId::Exit);
            QVERIFY(!frame->isVisible());
            QVERIFY(!QFile::exists(leftOver));
            // The application deletes its main window after the event loop.
        }
        for (const char* name : {"VideoPool.dat", "ImagePool.dat", "ResultPool.dat"})
            QVERIFY2(QFile::exists(ModulePath(QLatin1String(name))), name);

        auto next = build();
        QVERIFY(next);
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
        QCOMPARE(next->image_page()->count(), 2);
        QCOMPARE(next->video_page()->count(), 1);
        QCOMPARE(next->result_page()->count(), 1);
        // The last add made the image page current, yet a new start always opens on the video
        // page.
        QCOMPARE(next->current_page(), next->video_page());
    }
};

// Creates the application object and runs every private slot of the test class in declaration
// order, with init and cleanup around each test.
QTEST_MAIN(MainFrameTest)
#include "mainframe_test.moc"
