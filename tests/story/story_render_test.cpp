// The storyboard's render as the user reaches it: the refusals with their messages, a render that hands
// its movie to the main window, and the stop dialog (its button stops the render, Escape only hides it).
#include "../support/test_files.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "bmp_obj.h"
#include "dib_file.h"
#include "message_box.h"
#include "movie_writer.h"
#include "stop_render_db.h"
#include "storyboard.h"
#include "window_message.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QApplication>
#include "../support/message_sink.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


// Tests the storyboard's render on a bare MessageSink host window instead of the full main window,
// so each message the render sends to the host can be read back afterwards. init builds a fresh
// host and storyboard with default output settings for every test, and cleanup deletes the host
// and the box recorder. Each test appends one video and one picture with addClips, calls render,
// then checks the recorded message boxes, the host's messages, the rendered state and the files in
// the result pool.
class StoryRenderTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // Recreated in init and reset in cleanup, so box texts from one test never carry into the
    // next.
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    MessageSink* m_host = nullptr;
    Storyboard* m_story = nullptr;
    QString m_movie;
    QString m_picture;

    void setting(const char* key, int value)
    {
        QVERIFY(SettingsProfile().WriteProfileInt("Preference", key, value));
    }
    // Collects, in arrival order, the text of every host message with code 0x409; the tests read
    // these texts as the paths of finished movies.
    QStringList newMovies() const
    {
        QStringList movies;
        for (const auto& [message, text] : m_host->messages)
            if (message == 0x409) movies << text;
        return movies;
    }
    // The video is appended first, so item 0 is always the AviObj; refusals relies on that index
    // to change its marks.
    void addClips(int markIn, int markOut)
    {
        auto video = std::make_unique<AviObj>();
        video->SetFile(m_movie);
        video->SetMarks(markIn, markOut);
        m_story->append_item(std::move(video));
        auto image = std::make_unique<BmpObj>();
        image->SetFile(m_picture);
        m_story->append_item(std::move(image));
    }

private slots:
    // Points the app's home at the temporary folder and copies in the ini and string table so
    // LangString lookups resolve. The 30-frame movie and the 160x120 picture made here are shared
    // by every test.
    void initTestCase()
    {
        av_log_set_level(AV_LOG_ERROR);
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        const QString stage = qEnvironmentVariable("CINEFOLD_STAGE_DIR");
        for (const char* name : {"qCinefold.ini", "qCinefold.str.us"})
            QVERIFY(
                QFile::copy(stage + QLatin1Char('/') + QLatin1String(name), ModulePath(QLatin1String(name))));
        QVERIFY(CopyTree(stage + QStringLiteral("/skin"), ModulePath(QStringLiteral("skin"))));
        QVERIFY(MakeTempDir());
        // The result pool folder must exist before any render; aFailedRenderSaysWhy moves it aside
        // and puts it back.
        QVERIFY(QDir().mkpath(ResultPoolDir()));
        m_movie = m_home.filePath(QStringLiteral("V00001.avi"));
        QVERIFY(MovieWriter::writeStamped(m_movie, MovieWriter::Settings{}, 30));
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        m_picture = m_home.filePath(QStringLiteral("I00001.bmp"));
        QVERIFY(WriteDibFile(m_picture, PackedDib::fromImage(picture)));
    }

    // Defaults for each test: output format 0, 10 frames per second, a picture delay of 1 and room
    // for 32 movies. refusals and theStopDialog overwrite some of these.
    void init()
    {
        setting("OutputFormat", 0);
        setting("OutputFrameRate", 10);
        setting("ImageDelayTime", 1);
        QVERIFY(SettingsProfile().WriteProfileInt("Pool param", "MyMovie.max", 32));
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_host = new MessageSink;
        m_host->resize(900, 660);
        m_story = new Storyboard;
        m_story->init(m_host);
        m_host->show();
    }

    void cleanup()
    {
        delete m_host;
        m_host = nullptr;
        m_boxes.reset();
    }

    // Each row breaks exactly one precondition of render and lists the exact box texts it should
    // produce.
    void refusals_data()
    {
        QTest::addColumn<int>("markIn");
        QTest::addColumn<int>("markOut");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("poolLimit");
        QTest::addColumn<QStringList>("texts");
        const QString removeBad = LangString("Common", "Remove bad item from SB", "");
        // Marks 7 and 7 give an empty clip; the message is formatted with 1, the clip's position
        // on the storyboard.
        QTest::newRow("equal marks") << 7 << 7 << 0 << 32
                                     << QStringList{
                                            LangFormat("String format", "Check difference of marks - 2",
                                                       QStringLiteral("Clip %d ends before it starts."), {1}),
                                            removeBad};
        QTest::newRow("exe without the player")
            << 0 << 30 << 1 << 32
            << QStringList{QStringLiteral("%1: No such file or directory\n%2")
                               .arg(ModulePath(QStringLiteral("_Unreel.exe")),
                                    LangString("String format", "NO _Unreel.exe", ""))};
        QTest::newRow("output format 2")
            << 0 << 30 << 2 << 32 << QStringList{LangString("Common", "Bad output file type", "")};
        // A pool limit of 0 means even the first movie does not fit.
        QTest::newRow("full result pool")
            << 0 << 30 << 0 << 0
            << QStringList{LangFormat("String format", "MyMovie pool size limit",
                                      QStringLiteral("The movie pool is full (%d movies)."), {0})};
    }

    void refusals()
    {
        QFETCH(int, markIn);
        QFETCH(int, markOut);
        QFETCH(int, format);
        QFETCH(int, poolLimit);
        QFETCH(QStringList, texts);
        setting("OutputFormat", format);
        QVERIFY(SettingsProfile().WriteProfileInt("Pool param", "MyMovie.max", poolLimit));
        addClips(0, 30);
        // addClips always gives marks 0 and 30, so only the equal-marks row changes them; in every
        // other row only the format or the pool limit can cause the refusal.
        if (markIn == markOut) static_cast<AviObj*>(m_story->item_at(0))->SetMarks(markIn, markOut);
        // A refusal must leave both items on the storyboard, produce no movie and leave the host
        // enabled.
        QVERIFY(!m_story->render());
        QCOMPARE(m_boxes->texts(), texts);
        QVERIFY(newMovies().isEmpty());
        QVERIFY(!m_story->rendered());
        QCOMPARE(m_story->count(), 2);
        QVERIFY(m_host->isEnabled());
    }

    void renderHandsTheMovieToTheMainWindow()
    {
        // Marks 5 and 25 trim the video, so the render has real work to do.
        addClips(5, 25);
        QVERIFY(m_story->render());
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
        const QStringList movies = newMovies();
        QCOMPARE(movies.size(), 1);
        // The new movie lands in the result pool under a name that starts with M.
        QVERIFY(movies[0].startsWith(ResultPoolDir() + QStringLiteral("/M")));
        QVERIFY(movies[0].endsWith(QLatin1String(".avi")));
        QVERIFY(QFileInfo(movies[0]).size() > 0);
        QVERIFY(m_story->rendered());
        QCOMPARE(m_story->rendered_movie(), movies[0]);
        // The temporary render file must be gone once the render ends.
        QVERIFY(!QFile::exists(TempDir() + QStringLiteral("/~render.tmp")));
        QVERIFY(m_host->isEnabled());
        QVERIFY(!StopRender_db::instance(m_host)->isVisible());
        // The render began, went on and ended at the main window.
        QCoreApplication::sendPostedEvents(m_host);
        QVERIFY(m_host->messages.size() >= 4);
        QCOMPARE(m_host->messages.front().first, 0x1400);
        QVERIFY(m_host->messages.contains(std::pair(0x1402, QString())));

        // The counter moved on: the next render makes another movie.
        QVERIFY(m_story->render());
        // A second render must add a second, differently named movie.
        QCOMPARE(newMovies().size(), 2);
        QVERIFY(newMovies()[1] != movies[0]);
    }

    void aFailedRenderSaysWhy()
    {
        addClips(0, 30);
        // The movie cannot be written: a file stands where the result pool's folder should be.
        const QString pool = ResultPoolDir();
        // The real folder is renamed aside and a plain file is created in its place, so writing
        // the movie fails.
        QVERIFY(QDir().rename(pool, pool + QStringLiteral(".aside")));
        {
            QFile blocker(pool);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // The pool is restored before any check, so a failing check cannot leave it broken for
        // later tests.
        const bool made = m_story->render();
        QFile::remove(pool);
        QVERIFY(QDir().rename(pool + QStringLiteral(".aside"), pool));
        QVERIFY(!made);
        QCOMPARE(m_boxes->texts().size(), 1);
        // Formatting with an empty argument yields only the fixed part of the message; a longer
        // text shows that a reason was appended.
        const QString prefix = LangFormat("String format", "Render failed", QString(), {QString()});
        QVERIFY2(m_boxes->texts().first().startsWith(prefix) && m_boxes->texts().first().size() > prefix.size(),
                 qPrintable(m_boxes->texts().first()));
        QVERIFY(!m_story->rendered());
        QVERIFY(m_host->isEnabled());
    }

    void theStopDialog()
    {
        // A picture delay of 600 at 30 fps makes the render long enough for both timers to fire;
        // they can only fire because render processes events while it runs.
        setting("ImageDelayTime", 600);
        setting("OutputFrameRate", 30);
        addClips(0, 30);
        bool hiddenByEscape = false;
        bool shownWithMessage = false;
        bool hostDisabled = false;
        // After 600 ms the dialog must show its message and the host must be disabled. Escape must
        // then hide the dialog, and 400 ms later its button is clicked.
        QTimer::singleShot(600, m_host, [&] {
            StopRender_db* db = StopRender_db::instance(m_host);
            shownWithMessage = db->isVisible() && db->message() == LangString("StopRender db", "message", "");
            hostDisabled = !m_host->isEnabled();
            QTest::keyClick(db, Qt::Key_Escape);
            hiddenByEscape = !db->isVisible();
            // Escape did not stop the render; the button does.
            QTimer::singleShot(400, m_host, [db] { db->findChild<QPushButton*>()->click(); });
        });
        // The stopped render reports failure without any box.
        QVERIFY(!m_story->render());
        QVERIFY(shownWithMessage);
        QVERIFY(hostDisabled);
        QVERIFY(hiddenByEscape);
        QVERIFY(newMovies().isEmpty());
        QVERIFY(m_boxes->texts().isEmpty());
        QVERIFY(m_host->isEnabled());
        QVERIFY(!m_story->rendered());
        // A stopped render leaves no partial .part file in the result pool.
        QVERIFY(QDir(ResultPoolDir())
                    .entryList(QDir::Files | QDir::Hidden)
                    .filter(QStringLiteral(".part"))
                    .isEmpty());
    }
};

QTEST_MAIN(StoryRenderTest)
#include "story_render_test.moc"
