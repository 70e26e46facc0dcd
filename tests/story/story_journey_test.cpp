// The storyboard on the main window, as a user meets it: record a clip with the camera, drag it from
// the video pool onto the storyboard, select it and trim it with the preview's buttons, and start a new
// story. The pool's own clip keeps its marks throughout.
#include "../support/test_files.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "aviman.h"
#include "camera_override.h"
#include "cbmp_button.h"
#include "clip_pool.h"
#include "clip_pool_impl.h"
#include "clip_view.h"
#include "cmainframe.h"
#include "error.h"
#include "main_buttons.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "preview_actions.h"
#include "storyboard.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

class StoryJourneyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // A press, a move and a release of the left button through the window system's path.
    static void drag(QWidget* window, QPoint from, QPoint to)
    {
        QWindow* w = window->windowHandle();
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + QPoint(4, 2));
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }

    static QPoint cell(QWidget* window, ClipPool_impl* grid, int i)
    {
        return grid->mapTo(window, grid->grid().cell_of(i).toQRect().center());
    }

    // Clicks a preview button once the idle pass has enabled it.
    static void press(CMainFrame& frame, int id)
    {
        frame.idle_update();
        CButtonCtrl* button = frame.preview()->actions()->button(id);
        QVERIFY2(button->State() != CButtonCtrl::Disabled, qPrintable(QString::number(id)));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 6));
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        av_log_set_level(AV_LOG_ERROR);
        QVERIFY(m_home.isValid());
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        qputenv("TMPDIR", QFile::encodeName(m_home.path()));
        const QString stage = qEnvironmentVariable("CINEFOLD_STAGE_DIR");
        for (const char* name : {"qCinefold.ini", "qCinefold.str.us"})
            QVERIFY(
                QFile::copy(stage + QLatin1Char('/') + QLatin1String(name), ModulePath(QLatin1String(name))));
        QVERIFY(CopyTree(stage + QStringLiteral("/skin"), ModulePath(QStringLiteral("skin"))));
        QVERIFY(MakeTempDir());
        SetCameraOverride(QStringLiteral("test"));
    }

    void recordDragTrimAndStartAgain()
    {
        MessageBoxRecorder boxes;
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        Storyboard* story = frame->storyboard();
        QVERIFY(story);
        QCOMPARE(story->parentWidget(), frame.get());

        // A short recording from the camera arrives at the front of the video pool.
        press(*frame, PreviewActions::kRecordId);
        ClipView* view = frame->preview()->clip_view();
        QTRY_VERIFY_WITH_TIMEOUT(view->is_recording(), 5000);
        QTest::qWait(1500);
        press(*frame, PreviewActions::kStopId);
        ClipPool_impl* pool = frame->video_page()->pool()->grid();
        QTRY_COMPARE_WITH_TIMEOUT(pool->count(), 1, 5000);
        auto* recorded = dynamic_cast<AviObj*>(pool->item_at(0));
        QVERIFY(recorded);
        const int frames = int(AviMan::GetFrameCount(recorded->path()));
        QVERIFY2(frames >= 8, qPrintable(QString::number(frames)));
        QCOMPARE(recorded->markOut(), frames);

        // Onto the storyboard: a copy of its own.
        drag(frame.get(), cell(frame.get(), pool, 0), cell(frame.get(), story, 0));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
        QCOMPARE(story->count(), 1);
        auto* copy = dynamic_cast<AviObj*>(story->item_at(0));
        QVERIFY(copy && copy != recorded);
        QCOMPARE(copy->path(), recorded->path());
        frame->idle_update();
        QVERIFY(frame->button(MainButtonId::NewStory)->State() != CButtonCtrl::Disabled);
        QVERIFY(story->is_whole_video()); // nothing to render yet: the clip is its own movie

        // A click shows it in the preview with its marks.
        drag(frame.get(), cell(frame.get(), story, 0), cell(frame.get(), story, 0));
        QCOMPARE(story->current_item(), copy);
        QCOMPARE(frame->preview()->current_clip(), copy);
        QVERIFY(view->is_loaded());
        QCOMPARE(view->shown_path(), copy->path());

        // Trim it: two frames on, mark in; three more, mark out.
        press(*frame, PreviewActions::kForwardId);
        press(*frame, PreviewActions::kForwardId);
        press(*frame, PreviewActions::kMarkinId);
        for (int i = 0; i < 3; ++i)
            press(*frame, PreviewActions::kForwardId);
        press(*frame, PreviewActions::kMarkoutId);
        QCOMPARE(copy->markIn(), 2);
        QCOMPARE(copy->markOut(), 5);
        QVERIFY(!story->is_whole_video());
        // The pool's clip is untouched.
        QCOMPARE(recorded->markIn(), 0);
        QCOMPARE(recorded->markOut(), frames);

        // The clip shown in the preview cannot be dragged onto the storyboard a second time.
        drag(frame.get(), cell(frame.get(), pool, 0), cell(frame.get(), story, 1));
        QCOMPARE(boxes.texts(), QStringList{LangString("Common", "Cannot edit a clip on Preview", "?")});
        QCOMPARE(story->count(), 1);
        boxes.clear();

        // While the camera records, a drop changes nothing.
        press(*frame, PreviewActions::kBackToRecordId);
        press(*frame, PreviewActions::kRecordId);
        QTRY_VERIFY_WITH_TIMEOUT(view->is_recording(), 5000);
        drag(frame.get(), cell(frame.get(), pool, 0), cell(frame.get(), story, 1));
        QCOMPARE(story->count(), 1);
        QVERIFY(boxes.texts().isEmpty());
        QTest::qWait(500);
        press(*frame, PreviewActions::kStopId);
        QTRY_COMPARE_WITH_TIMEOUT(pool->count(), 2, 5000);

        // A new story asks about the unrendered, trimmed clip; No empties the storyboard.
        boxes.answer(MsgResult::No);
        QTest::mouseClick(frame->button(MainButtonId::NewStory), Qt::LeftButton, {}, QPoint(6, 6));
        QTRY_COMPARE(story->count(), 0);
        QCOMPARE(boxes.texts(), QStringList{LangString("Message", "alert_render_prj", "?")});
        QCOMPARE(frame->preview()->current_clip(), nullptr);
        QCOMPARE(recorded->markOut(), frames);
    }
};

QTEST_MAIN(StoryJourneyTest)
#include "story_journey_test.moc"
