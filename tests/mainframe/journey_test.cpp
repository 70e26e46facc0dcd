// The whole journey of a user, on the real main window built from the staged program folder with the
// test camera: record two clips and take a snapshot, drag them onto the storyboard, trim one, render
// the movie, find it in the result pool and play it, start a new story, quit, and find every pool as
// it was after starting again. Each step checks the files and the pools, not only that nothing broke.
#include "app_profiles.h"
#include "avi_obj.h"
#include "aviman.h"
#include "bitmap_file.h"
#include "cbmp_button.h"
#include "clip_obj.h"
#include "clip_pool.h"
#include "clip_pool_impl.h"
#include "clip_view.h"
#include "cmainframe.h"
#include "control_id.h"
#include "error.h"
#include "frame_home.h"
#include "main_buttons.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "preview_actions.h"
#include "storyboard.h"

#include <QDir>

#include <memory>

namespace {

QStringList Paths(const ClipPool_impl& grid)
{
    QStringList paths;
    for (int i = 0; i < grid.count(); ++i)
        paths << grid.item_at(i)->path();
    return paths;
}

QStringList PoolPaths(const Pool_page* page)
{
    return Paths(*page->pool()->grid());
}

} // namespace

class JourneyTest : public QObject
{
    Q_OBJECT

    FrameHome m_home;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CMainFrame> m_frame;

    QString boxes() const { return m_boxes->texts().join(QLatin1Char('|')); }

    // The idle pass the application runs whenever the event queue empties.
    void idle()
    {
        QCoreApplication::processEvents();
        m_frame->idle_update();
    }

    void clickButton(int id)
    {
        idle();
        CBmpButton* b = m_frame->button(id);
        QVERIFY2(b->State() != CButtonCtrl::Disabled, FindMainButton(id)->bitmapKey);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
        idle();
    }

    void clickTransport(int id)
    {
        idle();
        QWidget* b = FindControl(m_frame->preview(), id);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
        idle();
    }

    QPoint cellCentre(ClipPool_impl* grid, int i) const
    {
        return grid->mapTo(m_frame.get(), grid->grid().cell_of(i).toQRect().center());
    }

    // A drag with the left button, as the user's hand makes it, in the window's coordinates.
    void drag(QPoint from, QPoint to)
    {
        QWindow* w = m_frame->windowHandle();
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + QPoint(3, 3));
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        idle();
    }

    void record(int seconds)
    {
        const int before = m_frame->video_page()->count();
        clickTransport(PreviewActions::kRecordId);
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->preview()->recording_pending(), 5000);
        QTest::qWait(seconds * 1000);
        clickTransport(PreviewActions::kStopId);
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->video_page()->count(), before + 1, 10000);
    }

    void start()
    {
        try {
            m_frame = std::make_unique<CMainFrame>();
        } catch (const Error& e) {
            Error::handled();
            QFAIL(qPrintable(e.text()));
        }
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        idle();
    }

private slots:
    void initTestCase()
    {
        m_home.setUp();
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }

    void cleanupTestCase()
    {
        m_frame.reset();
        m_boxes.reset();
    }

    void aUsersJourney()
    {
        start();
        if (QTest::currentTestFailed()) return;
        const QString pool = ResultPoolDir();

        // Two clips from the camera and a snapshot.
        record(2);
        record(2);
        clickTransport(PreviewActions::kSnapshotId);
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->image_page()->count(), 1, 5000);
        const QStringList videos = PoolPaths(m_frame->video_page());
        const QString picture = PoolPaths(m_frame->image_page()).value(0);
        // The newest clip comes first.
        QCOMPARE(videos,
                 (QStringList{pool + QStringLiteral("/V00002.avi"), pool + QStringLiteral("/V00001.avi")}));
        QCOMPARE(picture, pool + QStringLiteral("/I00001.bmp"));
        for (const QString& v : videos)
            QVERIFY2(AviMan::GetFrameCount(v) >= 12, qPrintable(v)); // room for the trim below
        QImage snapshot;
        QVERIFY(LoadBitmapFile(picture, &snapshot));
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(boxes()));

        // Both clips and the picture onto the storyboard, in the order of the movie.
        Storyboard* story = m_frame->storyboard();
        QVERIFY(story);
        clickButton(MainButtonId::Page1);
        ClipPool_impl* videoGrid = m_frame->video_page()->pool()->grid();
        drag(cellCentre(videoGrid, 1), cellCentre(story, 0)); // V00001, the first recorded
        drag(cellCentre(videoGrid, 0), cellCentre(story, 1)); // V00002 after it
        clickButton(MainButtonId::Page2);
        drag(cellCentre(m_frame->image_page()->pool()->grid(), 0), cellCentre(story, 2));
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(boxes()));
        QCOMPARE(Paths(*story), (QStringList{videos[1], videos[0], picture}));

        // Trim the first clip in the preview: two frames in, then a few frames off its end.
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {}, cellCentre(story, 0));
        idle();
        ClipView* view = m_frame->preview()->clip_view();
        QTRY_VERIFY_WITH_TIMEOUT(view->has_session(), 5000);
        QCOMPARE(view->video_path(), videos[1]);
        const int frames = int(AviMan::GetFrameCount(videos[1]));
        clickTransport(PreviewActions::kForwardId);
        clickTransport(PreviewActions::kForwardId);
        clickTransport(PreviewActions::kMarkinId);
        for (int i = 0; i < 6; ++i)
            clickTransport(PreviewActions::kForwardId);
        clickTransport(PreviewActions::kMarkoutId);
        auto* trimmed = dynamic_cast<AviObj*>(story->item_at(0));
        QVERIFY(trimmed);
        QCOMPARE(trimmed->markIn(), 2);
        QCOMPARE(trimmed->markOut(), 8);
        // The pool's own clip keeps its whole length.
        auto* original = dynamic_cast<AviObj*>(videoGrid->item_at(1));
        QCOMPARE(original->markIn(), 0);
        QCOMPARE(original->markOut(), frames);
        QVERIFY(!story->rendered());

        // Render: the movie appears at the front of the result pool, which becomes the current page.
        clickButton(MainButtonId::Render);
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->busy(), 60000);
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(boxes()));
        QCOMPARE(m_frame->result_page()->count(), 1);
        QCOMPARE(m_frame->current_page(), m_frame->result_page());
        const QString movie = PoolPaths(m_frame->result_page()).value(0);
        QCOMPARE(movie, pool + QStringLiteral("/M00001.avi"));
        QVERIFY(story->rendered());
        QCOMPARE(story->rendered_movie(), movie);
        // At the movie's rate: the six trimmed frames, the whole second clip and the picture's time.
        const double rate = SettingInt("Preference", "OutputFrameRate", 5);
        const double seconds = 6 * AviMan::GetFileTiming(videos[1]) / 1e6 +
                               AviMan::GetFrameCount(videos[0]) * AviMan::GetFileTiming(videos[0]) / 1e6 +
                               SettingInt("Preference", "ImageDelayTime", 1);
        const double movieFrames = AviMan::GetFrameCount(movie);
        QVERIFY2(qAbs(movieFrames - seconds * rate) <= 2,
                 qPrintable(QStringLiteral("%1 frames for %2 s").arg(movieFrames).arg(seconds)));
        const PackedDib first = AviMan::GetFrameBitmap(movie, 0);
        QCOMPARE(QSize(first.width(), first.height()), QSize(352, 288));
        QVERIFY(QDir(TempDir()).entryList({QStringLiteral("~render.tmp")}, QDir::Files).isEmpty());

        // Play it in the preview until it ends by itself.
        clickButton(MainButtonId::PreviewResult);
        QVERIFY(view->has_session());
        QCOMPARE(view->video_path(), movie);
        QVERIFY(view->close_when_finished());
        QTRY_VERIFY_WITH_TIMEOUT(!view->has_session(), 30000);

        // One more picture on the storyboard makes the story unrendered again; a new story asks whether
        // to render it first, and No empties the storyboard.
        clickButton(MainButtonId::Page2);
        drag(cellCentre(m_frame->image_page()->pool()->grid(), 0), cellCentre(story, 2));
        QCOMPARE(story->count(), 4);
        QVERIFY(!story->rendered());
        m_boxes->answer(MsgResult::No);
        clickButton(MainButtonId::NewStory);
        QCOMPARE(m_boxes->texts(), QStringList{LangString("Message", "alert_render_prj", "?")});
        QCOMPARE(story->count(), 0);
        QCOMPARE(m_frame->result_page()->count(), 1); // nothing rendered

        // Quit with the exit button, then start again: every pool is as it was.
        clickButton(MainButtonId::Exit);
        QVERIFY(!m_frame->isVisible());
        m_frame.reset();
        for (const char* name : {"VideoPool.dat", "ImagePool.dat", "ResultPool.dat"})
            QVERIFY2(QFile::exists(ModulePath(QLatin1String(name))), name);
        m_boxes->clear();
        start();
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(boxes()));
        QCOMPARE(PoolPaths(m_frame->video_page()), videos);
        QCOMPARE(PoolPaths(m_frame->image_page()), QStringList{picture});
        QCOMPARE(PoolPaths(m_frame->result_page()), QStringList{movie});
        QCOMPARE(m_frame->storyboard()->count(), 0);
    }
};

QTEST_MAIN(JourneyTest)
#include "journey_test.moc"
