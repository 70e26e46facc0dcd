// The storyboard beside a pool grid, on the program's own skin: dragging clips out of the pool (with
// real mouse input through the window), the drop rules, where a drop lands, moves on the storyboard,
// exchanges inside a pool, the context menu, the render question, the project's input list and the
// arrows.
#include "../support/message_sink.h"
#include "../support/test_files.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "bmp_obj.h"
#include "cbmp_button.h"
#include "ccursor.h"
#include "clip_pool_impl.h"
#include "dib_file.h"
#include "error.h"
#include "exe_obj.h"
#include "file_serializer.h"
#include "message_box.h"
#include "movie_writer.h"
#include "packed_dib.h"
#include "prof_serializer.h"
#include "story_navigator.h"
#include "storyboard.h"
#include "window_message.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// The storyboard with a stand-in for the file the clip view shows.
class TestStoryboard : public Storyboard
{
public:
    // Path that clip_view_file reports. Only the "shown" row of dropRules sets it, to the pool's
    // movie path, which makes the storyboard refuse that clip.
    QString shown;
    // Returns shown, so each test decides which file the storyboard takes to be open in the clip
    // view.
    QString clip_view_file() const override { return shown; }
};

// A kind of clip the storyboard does not take (a sound file, say).
class SoundClip : public ClipObj
{
public:
    // A type name the storyboard does not accept. dropRules' "sound" row expects the "Can only
    // edit AviBmp" refusal for a clip of this kind.
    QByteArray TypeName() const override { return QByteArrayLiteral("SoundClip"); }
    // The clone is built with no arguments, so SetFile's path is not passed on to it.
    std::unique_ptr<ClipObj> Clone() const override { return std::make_unique<SoundClip>(); }
    // Never throws. The "sound" refusal therefore cannot come from a failed file check, only from
    // the clip's kind.
    void Validate() const override {}

protected:
    // An empty picture, since no test draws this clip.
    PackedDib SourcePicture() const override { return {}; }
};

// The main window's stand-in.
using Host = MessageSink;

// The clips of a grid by their file names without extension: "a b c".
QString Order(const ClipPool_impl& pool)
{
    // Collects names by index from item_at. completeBaseName drops only the last extension, so
    // "a.bmp" gives "a". An empty grid joins to an empty string.
    QStringList names;
    for (int i = 0; i < pool.count(); ++i)
        names << QFileInfo(pool.item_at(i)->path()).completeBaseName();
    return names.join(QLatin1Char(' '));
}

// A null button counts as disabled, so a missing arrow fails any check that expects it on.
bool Enabled(CBmpButton* button)
{
    return button && button->State() != CButtonCtrl::Disabled;
}

// Truncates any existing file. Returns true only when the open succeeds and every byte is written.
// Used for the fake exe and to overwrite a movie with junk.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The application-wide override pointer, which the drag sets. nullopt when none is set, so a
// comparison against a shape fails if the drag shows nothing.
std::optional<Qt::CursorShape> OverrideShape()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? std::optional(c->shape()) : std::nullopt;
}

} // namespace

// init gives each test a fresh window holding one pool and one storyboard. Its files live in a
// temporary home directory shared by the whole run. Drags go through QTest's window-level mouse
// calls, so they take the same path as the user's hand.
class StoryboardTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Records the message boxes shown and supplies the answer set with answer(). It is reset only
    // after the host is gone, so boxes raised while the window closes are still caught.
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // cleanup deletes only this pointer. m_pool and m_story are not cleared, and the next init
    // replaces them.
    Host* m_host = nullptr;
    ClipPool_impl* m_pool = nullptr;
    TestStoryboard* m_story = nullptr;

    // Every generated file goes into the temporary home, so names repeat safely across tests.
    QString file(const QString& name) const { return m_home.filePath(name); }

    // A 64×48 picture filled with a hue from the name's hash modulo 360, so different names
    // usually get different colours. Returns an empty path unless WriteDibFile returns 1; fill
    // checks for that.
    QString makeImage(const QString& name)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(int(qHash(name) % 360), 160, 220));
        const QString path = file(name + QStringLiteral(".bmp"));
        return WriteDibFile(path, PackedDib::fromImage(img)) == 1 ? path : QString();
    }

    // A 160×120 stamped movie of frames frames, 12 by default. Returns an empty path when writing
    // fails. theProjectInputList marks frames 3 to 11 of the 12.
    QString makeMovie(const QString& name, int frames = 12)
    {
        MovieWriter::Settings s;
        s.size = QSize(160, 120);
        const QString path = file(name + QStringLiteral(".avi"));
        return MovieWriter::writeStamped(path, s, frames) ? path : QString();
    }

    // Makes a clip of the given type, points it at path, and hands it back as the base type that
    // add_item, drop_clip and append_item take.
    template <class Clip> std::unique_ptr<ClipObj> clip(const QString& path)
    {
        auto c = std::make_unique<Clip>();
        c->SetFile(path);
        return c;
    }

    // Fills a grid with image clips named after the letters given, in order.
    void fill(ClipPool_impl* grid, const QString& names)
    {
        // Splitting skips empty parts, so an empty list adds nothing. A failing QVERIFY here
        // returns from fill only, not from the calling test. The storyboard is filled through
        // drop_clip at window point (5,5); other grids are filled with add_item.
        for (const QString& n : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString path = makeImage(n);
            QVERIFY(!path.isEmpty());
            if (auto* story = qobject_cast<Storyboard*>(grid))
                story->drop_clip(clip<BmpObj>(path), global(QPoint(5, 5))); // appends
            else
                grid->add_item(clip<BmpObj>(path), false);
        }
    }

    // The centre of cell i of a grid, in the window's coordinates.
    QPoint cell(ClipPool_impl* grid, int i) const
    {
        // i is an absolute item index, turned into a cell index by subtracting the grid's first
        // visible item. For example, first() = 2 and i = 3 read cells()[1]. i must lie among the
        // visible cells. The point is mapped into host coordinates because the QTest mouse calls
        // take window-relative points.
        return grid->mapTo(m_host,
                           grid->grid().cells()[std::size_t(i - grid->grid().first())].toQRect().center());
    }
    // drop_clip takes a screen position, so window points are mapped through the host.
    QPoint global(QPoint windowPoint) const { return m_host->mapToGlobal(windowPoint); }

    // A drag with the left button through the window system's path, as the user's hand makes it.
    void press(QPoint at) { QTest::mousePress(m_host->windowHandle(), Qt::LeftButton, {}, at); }
    // A move with no button given, sent to the host's native window.
    void moveTo(QPoint at) { QTest::mouseMove(m_host->windowHandle(), at); }
    void release(QPoint at) { QTest::mouseRelease(m_host->windowHandle(), Qt::LeftButton, {}, at); }
    // The first 3-pixel step means every drag passes through at least one move, even when the
    // target equals the start. In that case it acts as a click, as in
    // draggingOnTheStoryboardReorders.
    void drag(QPoint from, QPoint to)
    {
        press(from);
        moveTo(from + QPoint(3, 3));
        moveTo(to);
        release(to);
    }

private slots:
    // Runs once before all tests. It copies the settings file, the US string table and the skin
    // from the stage directory into the temporary home, so the widgets build from the program's
    // own skin.
    void initTestCase()
    {
        // Keeps the movie library's lower-level log output out of the test log.
        av_log_set_level(AV_LOG_ERROR);
        QVERIFY(m_home.isValid());
        // The home variable is set before any file is copied or any widget reads its settings.
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        const QString stage = qEnvironmentVariable("CINEFOLD_STAGE_DIR");
        for (const char* name : {"qCinefold.ini", "qCinefold.str.us"})
            QVERIFY(
                QFile::copy(stage + QLatin1Char('/') + QLatin1String(name), ModulePath(QLatin1String(name))));
        // The whole skin tree is copied; builtFromTheSkin reads positions and grid sizes from it.
        QVERIFY(CopyTree(stage + QStringLiteral("/skin"), ModulePath(QStringLiteral("skin"))));
        // Pointer shapes that tell the two drag pointers apart.
        CCursor::RegisterResource(132, QCursor(Qt::DragCopyCursor));
        // These two registered shapes are the ones OverrideShape is later compared against: the
        // copy pointer and the forbidden pointer.
        CCursor::RegisterResource(133, QCursor(Qt::ForbiddenCursor));
    }

    // Runs before each test function. 900×660 is large enough that (880,20), used as "outside",
    // falls on the window's own ground. Waiting for exposure makes sure mouse events reach the
    // widgets.
    void init()
    {
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_host = new Host;
        m_host->resize(900, 660);
        m_pool = new ClipPool_impl;
        m_pool->init(m_host);
        m_story = new TestStoryboard;
        m_story->init(m_host);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
    }

    // Deleting the host takes down its children. The two checks then catch any drag that left the
    // mouse grabbed or the override pointer set.
    void cleanup()
    {
        delete m_host;
        m_host = nullptr;
        m_boxes.reset();
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The -1 and 0 fallbacks make a missing skin key fail the comparison rather than match by
    // chance.
    void builtFromTheSkin()
    {
        QCOMPARE(m_story->pos(), QPoint(SettingInt("CtrlDim", "Storyboard.x", -1),
                                        SettingInt("CtrlDim", "Storyboard.y", -1)));
        const PoolLayout& layout = m_story->grid().layout();
        QCOMPARE(layout.order, PoolLayout::kColumnMajor); // "dir" = "horiz"
        QCOMPARE(layout.rows * layout.columns,
                 SettingInt("Storyboard param", "row", 0) * SettingInt("Storyboard param", "col", 0));
        // from_window finds the storyboard behind its widget and gives null for a plain pool.
        // current() is the storyboard made in init, the only one in the test.
        QCOMPARE(StoryboardClips::from_window(m_story), static_cast<StoryboardClips*>(m_story));
        QCOMPARE(StoryboardClips::from_window(m_pool), nullptr);
        QCOMPARE(StoryboardClips::current(), static_cast<StoryboardClips*>(m_story));
        // The arrow buttons belong to the host window, not to the storyboard. Their tooltip comes
        // from the string table.
        StoryNavigator* nav = m_story->navigator();
        QVERIFY(nav && nav->left_button() && nav->right_button());
        QCOMPARE(nav->left_button()->parentWidget(), m_host);
        QCOMPARE(nav->left_button()->toolTip(), LangString("tooltip", "StoryNavigator.left", "?"));
    }

    // The pool holds a movie marked 2 to 9 and a picture. The storyboard is first marked rendered,
    // so the drop can be seen to clear that state.
    void draggingAPoolClipPutsACopyOnTheStoryboard()
    {
        const QString movie = makeMovie(QStringLiteral("m"));
        m_pool->add_item(clip<AviObj>(movie), false);
        fill(m_pool, QStringLiteral("p"));
        static_cast<AviObj*>(m_pool->item_at(0))->SetMarks(2, 9);
        m_story->set_rendered(QStringLiteral("old.avi"));

        // The press grabs the mouse for the pool, and the grab lasts through the whole drag.
        press(cell(m_pool, 0));
        QCOMPARE(QWidget::mouseGrabber(), m_pool);
        moveTo(cell(m_pool, 0) + QPoint(4, 4));
        QCOMPARE(OverrideShape(), Qt::DragCopyCursor); // over a pool
        moveTo(QPoint(880, 20));
        QCOMPARE(OverrideShape(), Qt::ForbiddenCursor); // the window's own ground
        moveTo(cell(m_story, 0));
        QCOMPARE(OverrideShape(), Qt::DragCopyCursor);
        release(cell(m_story, 0));

        // A valid drop shows no message box.
        QVERIFY(m_boxes->texts().isEmpty());
        QCOMPARE(m_story->count(), 1);
        auto* copy = dynamic_cast<AviObj*>(m_story->item_at(0));
        // The storyboard holds a separate object with the same path and marks, not the pool's own
        // clip.
        QVERIFY(copy && copy != m_pool->item_at(0));
        QCOMPARE(copy->path(), movie);
        QCOMPARE(copy->markIn(), 2);
        QCOMPARE(copy->markOut(), 9);
        QVERIFY(!m_story->rendered());
        QVERIFY(m_story->rendered_movie().isEmpty());
        // The pool keeps its clip, highlighted.
        QCOMPARE(Order(*m_pool), QStringLiteral("m p"));
        // After the drag, the source clip stays current in the pool.
        QCOMPARE(m_pool->current_item(), m_pool->item_at(0));

        // Trimming the copy leaves the pool's clip as it was.
        copy->SetMarks(4, 6);
        QCOMPARE(static_cast<AviObj*>(m_pool->item_at(0))->markIn(), 2);
        QCOMPARE(static_cast<AviObj*>(m_pool->item_at(0))->markOut(), 9);
    }

    // Each row is a drop that must be refused. The storyboard must stay as it was, and at most one
    // message box may show.
    void dropRules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("self-playing movie") << "exe";
        QTest::newRow("neither a video nor a picture") << "sound";
        QTest::newRow("clip open in the clip view") << "shown";
        QTest::newRow("file vanished since") << "vanished";
        QTest::newRow("file damaged since") << "damaged";
        QTest::newRow("eleventh clip") << "full";
        QTest::newRow("storyboard switched off") << "disabled";
    }
    // One junk file serves as both the ExeObj and the SoundClip source. Every other row drags the
    // movie.
    void dropRules()
    {
        QFETCH(QString, kind);
        const QString movie = makeMovie(QStringLiteral("m"));
        const QString exe = file(QStringLiteral("movie.exe"));
        QVERIFY(WriteBytes(exe, QByteArray("MZ not really a player")));
        if (kind == QLatin1String("exe"))
            m_pool->add_item(clip<ExeObj>(exe), false);
        else if (kind == QLatin1String("sound"))
            m_pool->add_item(clip<SoundClip>(exe), false);
        else
            m_pool->add_item(clip<AviObj>(movie), false);
        // Ten clips fill the storyboard first, so the dragged clip would be the eleventh.
        if (kind == QLatin1String("full")) fill(m_story, QStringLiteral("a b c d e f g h i j"));
        // Taken after the filling, so the check is that the drop itself changes nothing.
        const QString before = Order(*m_story);

        QString expected;
        if (kind == QLatin1String("exe")) {
            expected = LangString("Common", "Cannot edit exe", "?");
        } else if (kind == QLatin1String("sound")) {
            expected = LangString("Common", "Can only edit AviBmp", "?");
        } else if (kind == QLatin1String("shown")) {
            m_story->shown = movie;
            expected = LangString("Common", "Cannot edit a clip on Preview", "?");
        } else if (kind == QLatin1String("vanished") || kind == QLatin1String("damaged")) {
            if (kind == QLatin1String("vanished"))
                QVERIFY(QFile::remove(movie));
            else
                QVERIFY(WriteBytes(movie, QByteArray(4096, 'x')));
            // Validate is called directly to get the exact error text. handled() marks it dealt
            // with before the drag raises the same error through the pool.
            try {
                m_pool->item_at(0)->Validate();
                QFAIL("the file still validates");
            } catch (const Error& e) {
                Error::handled();
                expected = LangFormat("String format", "Delete item", QStringLiteral("?"), {e.text()});
            }
        } else if (kind == QLatin1String("full")) {
            expected = LangString("Common", "Too many clips on SB", "?");
        } else {
            // No message is expected for this row. An empty expected string is compared against an
            // empty list of boxes.
            m_story->Enable(false);
        }

        // The count must be the same after the drag. A refused drop that raised an error must also
        // mark it handled.
        const int errorsBefore = Error::count;
        drag(cell(m_pool, 0), cell(m_story, 0));
        QCOMPARE(m_boxes->texts(), expected.isEmpty() ? QStringList() : QStringList{expected});
        QCOMPARE(Order(*m_story), before);
        QCOMPARE(m_pool->count(), 1);
        QCOMPARE(int(Error::count), errorsBefore);
    }

    // The storyboard holds "a b" before each drop of x.
    void whereADropLands_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("order");
        QTest::newRow("onto item 0: before it") << "item 0"
                                                << "x a b";
        QTest::newRow("onto item 1: before it") << "item 1"
                                                << "a x b";
        QTest::newRow("an empty cell past the end") << "empty"
                                                    << "a b x";
        QTest::newRow("between cells") << "gap"
                                       << "a b x";
    }
    // The gap point is 2 pixels left of cell 1's left edge, at half the storyboard's height, which
    // puts it between cells 0 and 1. The row expects that drop to append. "empty" aims at cell 5,
    // past the two clips.
    void whereADropLands()
    {
        QFETCH(QString, where);
        QFETCH(QString, order);
        fill(m_story, QStringLiteral("a b"));
        QPoint at;
        if (where == QLatin1String("item 0"))
            at = cell(m_story, 0);
        else if (where == QLatin1String("item 1"))
            at = cell(m_story, 1);
        else if (where == QLatin1String("empty"))
            at = cell(m_story, 5);
        else
            at = m_story->mapTo(m_host, QPoint(m_story->grid().cells()[1].left - 2, m_story->height() / 2));
        // drop_clip is called directly with a screen point; no mouse drag is involved.
        m_story->drop_clip(clip<BmpObj>(makeImage(QStringLiteral("x"))), global(at));
        QCOMPARE(Order(*m_story), order);
    }

    // put_item removes the clip and reinserts it at the target. Trace for 0→2 on "a b c d":
    // removing a gives "b c d", and inserting at 2 gives "b c a d".
    void movesEndAtTheTarget_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::newRow("first of four onto the third") << 0 << 2 << "b c a d";
        QTest::newRow("fourth onto the second") << 3 << 1 << "a d b c";
        QTest::newRow("second onto the last") << 1 << 3 << "a c d b";
        QTest::newRow("onto itself") << 2 << 2 << "a b c d";
    }
    void movesEndAtTheTarget()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        fill(m_story, QStringLiteral("a b c d"));
        ClipObj* moved = m_story->item_at(from);
        // put_item returns the index where the clip ends up, and -1 for index 7, which is past the
        // four clips; the order is then unchanged.
        QCOMPARE(m_story->put_item(to, moved), to);
        QCOMPARE(Order(*m_story), order);
        QCOMPARE(m_story->item_at(to), moved);
        QCOMPARE(m_story->put_item(7, moved), -1); // past the end: nothing moves
        QCOMPARE(Order(*m_story), order);
    }

    // Moves on the strip clear the rendered state. Leaving and coming back, or clicking a clip,
    // keeps it.
    void draggingOnTheStoryboardReorders()
    {
        fill(m_story, QStringLiteral("a b c d"));
        m_story->set_rendered(QStringLiteral("movie.avi"));

        // Out of the strip and back: the order stays, and so does the render.
        drag(cell(m_story, 1), QPoint(880, 20));
        QCOMPARE(Order(*m_story), QStringLiteral("a b c d"));
        QVERIFY(m_story->rendered());

        // Same trace as movesEndAtTheTarget. a ends at index 2 and becomes the current item.
        drag(cell(m_story, 0), cell(m_story, 2));
        QCOMPARE(Order(*m_story), QStringLiteral("b c a d"));
        QCOMPARE(m_story->current_item(), m_story->item_at(2));
        QVERIFY(!m_story->rendered());
        QVERIFY(m_boxes->texts().isEmpty());

        // A click on a clip selects it without moving anything.
        m_story->set_rendered(QStringLiteral("movie.avi"));
        // Press and release on one cell count as a click. It selects clip 3 and keeps the render.
        drag(cell(m_story, 3), cell(m_story, 3));
        QCOMPARE(Order(*m_story), QStringLiteral("b c a d"));
        QCOMPARE(m_story->current_item(), m_story->item_at(3));
        QVERIFY(m_story->rendered());

        // A click on the empty part of the strip lets go of it.
        drag(cell(m_story, 6), cell(m_story, 6));
        QVERIFY(!m_story->has_highlight());
        QCOMPARE(Order(*m_story), QStringLiteral("b c a d"));
    }

    // A drop onto a clip swaps the two clips. For 0→5 on "a b c d e f", a and f trade places,
    // giving "f b c d e a". Any other target leaves the order alone.
    void draggingInsideAPoolExchanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("order");
        QTest::newRow("clip 0 onto clip 5") << "0"
                                            << "5"
                                            << "f b c d e a";
        QTest::newRow("onto an empty cell") << "0"
                                            << "7"
                                            << "a b c d e f";
        QTest::newRow("onto another window") << "0"
                                             << "outside"
                                             << "a b c d e f";
        // Nothing was picked up, so nothing is put down.
        QTest::newRow("pressed between cells") << "gap"
                                               << "5"
                                               << "a b c d e f";
    }
    // The gap press lands 4 pixels left of cell 1 and 10 pixels below its top, so it picks up no
    // clip.
    void draggingInsideAPoolExchanges()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, order);
        fill(m_pool, QStringLiteral("a b c d e f"));
        m_pool->highlight(0);
        const QPoint start = from == QLatin1String("gap")
                                 ? m_pool->mapTo(m_host, QPoint(m_pool->grid().cells()[1].left - 4,
                                                                m_pool->grid().cells()[1].top + 10))
                                 : cell(m_pool, from.toInt());
        const QPoint end = to == QLatin1String("outside") ? QPoint(880, 20) : cell(m_pool, to.toInt());
        drag(start, end);
        QCOMPARE(Order(*m_pool), order);
    }

    // A second pool sits 20 pixels right of the first, at the same height. Its drop pointer shows,
    // yet the release changes neither pool nor the storyboard.
    void aDropOnAnotherPoolDoesNothing()
    {
        auto* other = new ClipPool_impl;
        other->init(m_host);
        other->move(m_pool->geometry().right() + 20, m_pool->y());
        fill(m_pool, QStringLiteral("a b"));
        fill(other, QStringLiteral("c"));
        press(cell(m_pool, 0));
        moveTo(cell(other, 0));
        QCOMPARE(OverrideShape(), Qt::DragCopyCursor); // any pool shows the drop pointer
        release(cell(other, 0));
        QCOMPARE(Order(*m_pool), QStringLiteral("a b"));
        QCOMPARE(Order(*other), QStringLiteral("c"));
        QCOMPARE(m_story->count(), 0);
    }

    // (-200,-200) lies outside the host window. Releasing there must still end the drag.
    void aDragLeavingTheProgramEndsCleanly()
    {
        fill(m_pool, QStringLiteral("a b"));
        press(cell(m_pool, 1));
        moveTo(QPoint(-200, -200));
        QCOMPARE(OverrideShape(), Qt::ForbiddenCursor);
        release(QPoint(-200, -200));
        QCOMPARE(m_story->count(), 0);
        QCOMPARE(Order(*m_pool), QStringLiteral("a b"));
        // cleanup() checks that the capture and the pointer shape are given back.
    }

    // The storyboard holds the movie and then image a; the pool holds image a. The tip formats
    // take the 1-based position and the count: item 1 gives {2,2} and item 0 gives {1,2}. Empty
    // cells give no tip.
    void tipsFollowThePointer()
    {
        const QString movie = makeMovie(QStringLiteral("m"));
        m_story->append_item(clip<AviObj>(movie));
        fill(m_story, QStringLiteral("a"));
        fill(m_pool, QStringLiteral("a"));
        moveTo(cell(m_story, 1));
        QCOMPARE(m_story->TipText(),
                 LangFormat("String format", "BMP clip tip", QStringLiteral("?"), {2, 2}));
        moveTo(cell(m_story, 0));
        QCOMPARE(m_story->TipText(),
                 LangFormat("String format", "AVI clip tip", QStringLiteral("?"), {1, 2}));
        moveTo(cell(m_story, 4));
        QCOMPARE(m_story->TipText(), QString());
        moveTo(cell(m_pool, 0));
        QVERIFY(m_pool->TipText().contains(QStringLiteral("a.bmp")));
        moveTo(cell(m_pool, 3));
        QCOMPARE(m_pool->TipText(), QString());
    }

    // The zero timer runs once the menu is open and its events are processed. It records the
    // entries, chooses the first one and presses Return. If no menu shows, entries stays empty and
    // the comparison fails.
    void rightClickOpensTheClipMenu()
    {
        fill(m_pool, QStringLiteral("a b"));
        QStringList entries;
        QTimer::singleShot(0, this, [&entries] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions())
                entries << a->text();
            menu->setActiveAction(menu->actions().first()); // send by mail
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(m_host->windowHandle(), Qt::RightButton, {}, cell(m_pool, 1));
        // The right click also makes the clicked clip current; the menu entries name its file.
        QCOMPARE(m_pool->current_item(), m_pool->item_at(1));
        QCOMPARE(
            entries,
            (QStringList{LangFormat("String format", "ClipMenu.SendMail", QStringLiteral("?"), {"b.bmp"}),
                         LangFormat("String format", "ClipMenu.Delete", QStringLiteral("?"), {"b.bmp"})}));
        // The command reaches the pool, which hands the file to the main window to mail.
        QTRY_COMPARE(m_host->messages.size(), 1);
        QCOMPARE(m_host->messages[0],
                 (std::pair{ClipPool_impl::kMailFileMessage, m_pool->item_at(1)->path()}));

        // No clip, no menu.
        bool opened = false;
        // Closes any popup that opens, so a wrongly shown menu cannot block the test. opened
        // records whether one appeared.
        QTimer::singleShot(0, this, [&opened] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
        });
        QTest::mouseClick(m_host->windowHandle(), Qt::RightButton, {}, cell(m_pool, 4));
        // Lets the zero timer run even though no menu loop did.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
    }

    // The question is skipped when the story is empty, when it holds a single untrimmed video, or
    // when it is already rendered.
    void theRenderQuestion_data()
    {
        QTest::addColumn<QString>("clips"); // w: a whole video, t: a trimmed video, i: an image
        QTest::addColumn<bool>("rendered");
        QTest::addColumn<bool>("asked");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("one whole, untrimmed video") << "w" << false << false;
        QTest::newRow("one trimmed video") << "t" << false << true;
        QTest::newRow("one image") << "i" << false << true;
        QTest::newRow("two whole videos") << "w w" << false << true;
        QTest::newRow("rendered since the last change") << "t i" << true << false;
    }
    // "t" sets marks 0 and 9 on the ten-frame movie, and the table expects that clip to count as
    // trimmed. "i" adds image i.bmp through fill.
    void theRenderQuestion()
    {
        QFETCH(QString, clips);
        QFETCH(bool, rendered);
        QFETCH(bool, asked);
        const QString movie = makeMovie(QStringLiteral("m"), 10);
        for (const QString& c : clips.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (c == QLatin1String("i")) {
                fill(m_story, QStringLiteral("i"));
                continue;
            }
            auto video = clip<AviObj>(movie);
            if (c == QLatin1String("t")) static_cast<AviObj*>(video.get())->SetMarks(0, 9);
            m_story->append_item(std::move(video));
        }
        // Marked rendered after the clips are added, since adding clips would clear the mark.
        if (rendered) m_story->set_rendered(QStringLiteral("done.avi"));
        QCOMPARE(m_story->needs_render_question(), asked);

        // With No, new_story returns false and empties the storyboard in every row. A box is shown
        // only when the question is due, and it offers Yes, No and Cancel.
        m_boxes->answer(MsgResult::No);
        QVERIFY(!m_story->new_story());
        QCOMPARE(m_boxes->shown().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(m_boxes->shown()[0].text, LangString("Message", "alert_render_prj", "?"));
            QCOMPARE(m_boxes->shown()[0].buttons, MsgButtons::YesNoCancel);
        }
        QCOMPARE(m_story->count(), 0);
    }

    // Cancel makes new_story return true and keeps the clips. Quitting asks a question without a
    // Cancel.
    void cancellingANewStoryKeepsIt()
    {
        fill(m_story, QStringLiteral("a b"));
        m_boxes->answer(MsgResult::Cancel);
        QVERIFY(m_story->new_story());
        QCOMPARE(Order(*m_story), QStringLiteral("a b"));

        // Leaving the program asks yes or no only.
        m_boxes->answer(MsgResult::No);
        QVERIFY(m_story->quit_check());
        QCOMPARE(m_boxes->shown().last().buttons, MsgButtons::YesNo);
    }

    // Deleting with nothing selected shows a message and changes nothing. position_of is 1-based:
    // after "a c" remains, c.bmp is at 2, and the deleted b.bmp gives 0.
    void deletingTheSelectedClip()
    {
        fill(m_story, QStringLiteral("a b c"));
        m_story->delete_selected();
        QCOMPARE(m_boxes->texts(), QStringList{LangString("Common", "Select item before del it", "?")});
        QCOMPARE(m_story->count(), 3);
        m_story->set_rendered(QStringLiteral("movie.avi"));
        m_story->select(1);
        m_story->delete_selected();
        QCOMPARE(Order(*m_story), QStringLiteral("a c"));
        QVERIFY(!m_story->has_highlight());
        QVERIFY(!m_story->rendered());
        QCOMPARE(m_story->position_of(file(QStringLiteral("c.bmp"))), 2);
        QCOMPARE(m_story->position_of(file(QStringLiteral("b.bmp"))), 0);
    }

    // The movie is marked 3 to 11 of 12 frames, and the image delay preference is set to 3. The
    // expected section numbers entries from 1. A video entry writes its marks and timing(); an
    // image entry writes the delay as its duration and its sound path as music.
    void theProjectInputList()
    {
        const QString movie = makeMovie(QStringLiteral("m"), 12);
        auto video = clip<AviObj>(movie);
        static_cast<AviObj*>(video.get())->SetMarks(3, 11);
        const qint32 timing = static_cast<AviObj*>(video.get())->timing();
        m_story->append_item(std::move(video));
        fill(m_story, QStringLiteral("p"));
        QVERIFY(SettingsProfile().WriteProfileInt("Preference", "ImageDelayTime", 3));

        const QString project = file(QStringLiteral("project.ini"));
        {
            ProfSerializer out(project);
            m_story->Save(out);
        }
        const QString picture = file(QStringLiteral("p.bmp"));
        const QString expected =
            QStringLiteral("[Input file]\r\ntotal=2\r\nfile1=%1\r\ntype1=avi\r\nmarkin1=3\r\n"
                           "markout1=11\r\nframerate1=%2\r\nfile2=%3\r\ntype2=bmp\r\n"
                           "duration2=3\r\nmusic2=%4\r\n")
                .arg(movie)
                .arg(timing)
                .arg(picture, static_cast<BmpObj*>(m_story->item_at(1))->soundPath());
        // Line endings are unified on both sides, so only the content is compared.
        QCOMPARE(ReadAll(project).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(timing > 0);

        // The input list is a project file's section: any other serializer is refused.
        FileSerializer binary(file(QStringLiteral("story.dat")));
        QVERIFY_THROWS_EXCEPTION(Error, m_story->Save(binary));
        Error::handled();
    }

    // The storyboard shows 8 cells. The table expects the right arrow on with exactly 8 clips as
    // well as with more.
    void theArrowsFollowTheScrollPosition_data()
    {
        QTest::addColumn<int>("clips");
        QTest::addColumn<bool>("right");
        const int cells = 8;
        QTest::newRow("fewer clips than cells") << cells - 1 << false;
        QTest::newRow("as many clips as cells") << cells << true;
        QTest::newRow("ten clips") << 10 << true;
    }
    void theArrowsFollowTheScrollPosition()
    {
        QFETCH(int, clips);
        QFETCH(bool, right);
        QCOMPARE(m_story->grid().layout().cell_count(), 8);
        // Each letter and its space take two characters. For example, 7 clips take 13 characters,
        // "a b c d e f g".
        fill(m_story, QStringLiteral("a b c d e f g h i j").left(clips * 2 - 1));
        StoryNavigator* nav = m_story->navigator();
        // The arrow states are refreshed only by idle_update, so it follows each change.
        m_story->idle_update();
        QVERIFY(!Enabled(nav->left_button())); // at the first position
        QCOMPARE(Enabled(nav->right_button()), right);
        if (!right) return;

        // Each click moves one column until the last clip is in view.
        int clicks = 0;
        // The cap of 10 ends the loop if the right arrow never turns off.
        while (Enabled(nav->right_button()) && clicks < 10) {
            QTest::mouseClick(nav->right_button(), Qt::LeftButton, {}, QPoint(5, 5));
            m_story->idle_update();
            ++clicks;
        }
        // For 10 clips, three clicks bring first() to 3. One click on the left arrow then brings
        // it back to 2.
        QCOMPARE(clicks, clips - 8 + 1);
        QVERIFY(m_story->grid().is_visible(clips - 1));
        QVERIFY(Enabled(nav->left_button()));
        QTest::mouseClick(nav->left_button(), Qt::LeftButton, {}, QPoint(5, 5));
        m_story->idle_update();
        QCOMPARE(m_story->grid().first(), clicks - 1);
        QVERIFY(Enabled(nav->right_button()));
    }

    // Ten clips leave room to scroll. The pointer is placed on the right arrow, and the button is
    // held down.
    void holdingAnArrowKeepsScrolling()
    {
        fill(m_story, QStringLiteral("a b c d e f g h i j"));
        m_story->idle_update();
        CBmpButton* right = m_story->navigator()->right_button();
        const QPoint at = right->mapTo(m_host, QPoint(5, 5));
        // Moves the system pointer onto the button as well as sending the window-level move.
        QCursor::setPos(global(at));
        moveTo(at);
        press(at);
        // The button's timer ticks while it is held; each tick scrolls once more.
        QTRY_VERIFY_WITH_TIMEOUT(m_story->grid().first() >= 2, 3000);
        // Releasing ends the hold, so cleanup finds no mouse grab.
        release(at);
    }

    // Enable(false) is followed by an idle pass. The storyboard must still be enabled and still
    // accept drops.
    void switchedOffWhileAMoviePlays()
    {
        // Without a clip view nothing plays: the storyboard stays on through the idle pass.
        m_story->Enable(false);
        m_story->idle_update();
        QVERIFY(m_story->IsEnabled());
        QVERIFY(m_story->accepts_drop());
    }
};

// Creates the application and runs each private slot, with init and cleanup around every test
// function.
QTEST_MAIN(StoryboardTest)
#include "storyboard_test.moc"
