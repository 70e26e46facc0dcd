// The pool grid as a window: its clips, highlighting, exchanges, the item list on disk and the
// context menu's commands.
#include "../support/message_sink.h"
#include "pool_home.h"

#include "avi_obj.h"
#include "bmp_obj.h"
#include "clip_pool_impl.h"
#include "delete_clip_db.h"
#include "error.h"
#include "exe_obj.h"
#include "file_deserializer.h"
#include "file_serializer.h"
#include "message_box.h"
#include "storyboard_clips.h"
#include "window_message.h"

#include <QTest>
#include <QWidget>

namespace {

// Builds a BmpObj for the given file and returns it as a plain ClipObj, so it can go straight into
// add_item or insert_item.
std::unique_ptr<ClipObj> Image(const QString& path)
{
    auto clip = std::make_unique<BmpObj>();
    clip->SetFile(path);
    return clip;
}

// Installed with StoryboardClips::set_current. position_of reports the stored position only for
// the exact stored path and 0 for any other path. drop_clip simply discards the clip it is given.
class FakeStoryboard : public StoryboardClips
{
public:
    QString path;
    int position = 0;
    int position_of(const QString& p) const override { return p == path ? position : 0; }
    void drop_clip(std::unique_ptr<ClipObj>, QPoint) override {}
};

// Loose thresholds, so any strongly red pixel counts as the highlight frame rather than one exact
// colour value.
bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

} // namespace

// The storyboard's view of a pool.
class ReorderingPool : public ClipPool_impl
{
public:
    // Returns the clip together with its ownership instead of destroying it, which lets the tests
    // check that the current index shifts.
    std::unique_ptr<ClipObj> take(int i) { return take_item(i); }
};

// Each test gets a fresh MessageSink window and pool from init and cleanup. The PoolHome skin and
// the twelve numbered images are made once in initTestCase and shared by all tests.
class ClipPoolImplTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PoolHome> home;
    std::unique_ptr<MessageSink> window;
    // This is not owned here. The window is its parent, so window.reset() in cleanup destroys it.
    ReorderingPool* pool = nullptr;
    QStringList files;

    // A pool of n image clips, "0.bmp" first.
    void fill(int n)
    {
        // Adds at the back without highlighting, so index i holds files[i]. n must not exceed the
        // twelve files made in initTestCase.
        for (int i = 0; i < n; ++i)
            pool->add_item(Image(files[i]), false);
    }
    // Relies on the files being named "<n>.bmp", so the base name converts to n. For example,
    // "7.bmp" becomes 7.
    QList<int> order() const // the numbers of the clips' files, front first
    {
        QList<int> numbers;
        for (int i = 0; i < pool->count(); ++i)
            numbers.append(QFileInfo(pool->item_at(i)->path()).baseName().toInt());
        return numbers;
    }
    // Renders the widget off screen so the tests can check single pixels for the highlight frame.
    QImage picture() { return pool->grab().toImage(); }

private slots:
    void initTestCase()
    {
        // Made before any pool exists, because its constructor writes the skin files and sets
        // CINEFOLD_HOME. Image i shows the number i on a hue of its own.
        home = std::make_unique<PoolHome>();
        QVERIFY(home->isValid());
        for (int i = 0; i < 12; ++i)
            files.append(home->makeImage(QStringLiteral("%1.bmp").arg(i), i));
    }

    void init()
    {
        window = std::make_unique<MessageSink>();
        // Parented to the window before init, so destroying the window in cleanup also destroys
        // the pool.
        pool = new ReorderingPool;
        pool->setParent(window.get());
        pool->init(window.get());
    }

    void cleanup()
    {
        // The FakeStoryboard a test installs is a local variable, so it is cleared here before it
        // goes out of scope.
        StoryboardClips::set_current(nullptr);
        window.reset();
    }

    void initFailsWithoutItsPicture()
    {
        // A second home points CINEFOLD_HOME at its own directory. Removing only the grid picture
        // makes ClipPool_impl::init throw.
        PoolHome bare; // a skin without the grid's picture
        QVERIFY(QFile::remove(bare.path(QStringLiteral("pool_grid.bmp"))));
        QWidget parent;
        ClipPool_impl grid;
        try {
            grid.init(&parent);
            QFAIL("init succeeded without its picture");
        } catch (const Error& e) {
            QCOMPARE(e.text(), QStringLiteral("Warning! ClipPool_impl()"));
            Error::handled();
        }
    }

    void highlightFramesTheCurrentClip()
    {
        fill(3);
        QVERIFY(pool->highlight(1));
        QCOMPARE(pool->current_index(), 1);
        QCOMPARE(pool->current_item(), pool->item_at(1));
        // Cell 1 is at (100, 5); its frame runs one pixel inside the cell.
        QVERIFY(IsRed(picture().pixel(101, 30)));
        // The pixel at x 10 lies in cell 0, which is not highlighted.
        QVERIFY(!IsRed(picture().pixel(10, 30)));

        // Beyond the list: false, the frame goes, the clip stays current.
        QVERIFY(!pool->highlight(3));
        QCOMPARE(pool->current_index(), 1);
        QCOMPARE(pool->current_item(), pool->item_at(1));
        QVERIFY(!IsRed(picture().pixel(101, 30)));

        // After unhighlight the index reads 0, not -1. current_index alone therefore cannot tell
        // whether anything is highlighted; current_item is null in that case.
        pool->unhighlight();
        QCOMPARE(pool->current_item(), nullptr);
        QCOMPARE(pool->current_index(), 0);
    }

    // Cell indices refer to a pool of six clips. In the first row, dropping clip 0 onto cell 5
    // swaps the two clips and returns 5, the target. Dropping onto its own cell, onto empty cell 6
    // (past the count) or between cells (-1) returns -1 and leaves the order alone.
    void putItem_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("onto another clip exchanges") << 0 << 5 << 5 << QList<int>{5, 1, 2, 3, 4, 0};
        QTest::newRow("onto its own cell") << 2 << 2 << -1 << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("onto an empty cell") << 2 << 6 << -1 << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("between cells") << 2 << -1 << -1 << QList<int>{0, 1, 2, 3, 4, 5};
    }
    void putItem()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        fill(6);
        // Highlighting the source makes it the current item, which stands in for the dragged clip.
        pool->highlight(from);
        ClipObj* dragged = pool->current_item();
        QTEST(pool->put_item(to, dragged), "result");
        QTEST(order(), "expected");
        // The dragged clip stays current after the exchange, and current_index follows it into its
        // new cell, for example 0 to 5.
        QCOMPARE(pool->current_item(), dragged);
        QCOMPARE(pool->item_at(pool->current_index()), dragged);
        // A null dragged clip is refused with -1.
        QCOMPARE(pool->put_item(0, nullptr), -1);
    }

    void addingAtTheFrontHighlightsAndGoesToTheTop()
    {
        // With ten clips the grid overflows, so it can scroll to position 2.
        fill(10);
        pool->scroll_by(2);
        QCOMPARE(pool->grid().scroll_pos(), 2);
        pool->highlight(9);
        // Adding at the front with true highlights the new clip at index 0 and scrolls the grid
        // back to position 0.
        pool->add_item(Image(files[11]), true);
        QCOMPARE(order().first(), 11);
        QCOMPARE(pool->current_index(), 0);
        QCOMPARE(pool->current_item(), pool->item_at(0));
        QCOMPARE(pool->grid().scroll_pos(), 0);
        QCOMPARE(pool->grid().top_index(), 1);
        // At the back nothing is highlighted and the view stays.
        pool->scroll_by(1);
        // Adding at the back with false leaves the scroll position at 1. Index 0 stays current.
        pool->add_item(Image(files[10]), false);
        QCOMPARE(order().last(), 10);
        QCOMPARE(pool->grid().scroll_pos(), 1);
        QCOMPARE(pool->current_index(), 0);
    }

    void insertAndRemove()
    {
        fill(4);
        // Index 2 means "before the clip now at 2", so 9 lands between 1 and 2.
        pool->insert_item(2, Image(files[9]));
        QCOMPARE(order(), (QList<int>{0, 1, 9, 2, 3}));
        pool->insert_item(5, Image(files[8])); // not before a clip: dropped
        QCOMPARE(pool->count(), 5);

        pool->highlight(3);
        ClipObj* current = pool->current_item();
        // Removing a clip in front of the current one moves the index from 3 to 2 but keeps the
        // same clip current.
        pool->remove_item(pool->item_at(0));
        QCOMPARE(order(), (QList<int>{1, 9, 2, 3}));
        QCOMPARE(pool->item_at(pool->current_index()), current);
        pool->remove_item(current);
        QCOMPARE(pool->current_item(), nullptr);
        QCOMPARE(order(), (QList<int>{1, 9, 3}));
        // A clip that is not in the pool is ignored. It lives on the stack, so the pool must never
        // delete it.
        BmpObj stranger;
        pool->remove_item(&stranger);
        QCOMPARE(pool->count(), 3);

        // Taken out without being destroyed (the storyboard's reordering): the current index follows.
        pool->highlight(2);
        // Taking index 0 from {1, 9, 3}, with 3 current at index 2, moves the current index to 1.
        // take(2) is out of range for two clips and returns null.
        std::unique_ptr<ClipObj> taken = pool->take(0);
        QCOMPARE(QFileInfo(taken->path()).fileName(), QStringLiteral("1.bmp"));
        QCOMPARE(order(), (QList<int>{9, 3}));
        QCOMPARE(pool->current_index(), 1);
        QCOMPARE(pool->take(2), nullptr);

        pool->scroll_by(1);
        // clear also resets the grid's top index, even after scrolling, and item_at on an empty
        // pool returns null.
        pool->clear();
        QCOMPARE(pool->count(), 0);
        QCOMPARE(pool->grid().top_index(), 0);
        QCOMPARE(pool->item_at(0), nullptr);
    }

    void tipNamesTheClip()
    {
        fill(3);
        pool->show_tip(1);
        // The tip has the form "position: name (size)", with a 1-based position and the size
        // rounded to the nearest thousand bytes. For example, 57654 bytes gives (57654 + 500) /
        // 1000 = 58 KB. show_tip(-1) clears the tip.
        const QString size = QStringLiteral("%1 KB").arg((QFileInfo(files[1]).size() + 500) / 1000);
        QCOMPARE(pool->TipText(), QStringLiteral("2: 1.bmp (") + size + QStringLiteral(")"));
        pool->show_tip(-1);
        QCOMPARE(pool->TipText(), QString());
    }

    // The item list as written: the count, then class name and record of each clip, front first.
    void savedListIsByteExact()
    {
        auto video = std::make_unique<AviObj>();
        const QString movie = home->makeMovie(QStringLiteral("m.avi"), 12);
        video->SetFile(movie);
        video->SetMarks(3, 9);
        auto exe = std::make_unique<ExeObj>();
        const QString program = home->makeFile(QStringLiteral("movie.exe"), "not really a program");
        exe->SetFile(program);
        pool->add_item(Image(files[0]), false);
        pool->add_item(std::move(video), false);
        pool->add_item(std::move(exe), false);

        const QString list = home->path(QStringLiteral("list.bin"));
        {
            FileSerializer out(list);
            pool->Save(out);
        }
        const auto* v = static_cast<AviObj*>(pool->item_at(1));
        const QByteArray expected = Bytes()
                                        .l(3)
                                        .s(QByteArray("BmpObj"))
                                        .s(files[0])
                                        .l(qint32(QFileInfo(files[0]).size()))
                                        .l(4)
                                        .s(home->path(QStringLiteral("music.wav")))
                                        .s(QByteArray("AviObj"))
                                        .s(movie)
                                        .l(qint32(QFileInfo(movie).size()))
                                        .l(3)
                                        .l(9)
                                        .l(v->timing())
                                        .s(QByteArray("ExeObj"))
                                        .s(program)
                                        .l(20);
        QCOMPARE(ReadBytes(list), expected);
        // The expected bytes copy the timing from the clip, so its value is checked separately
        // here.
        QCOMPARE(v->timing(), 33333);

        // Read back into an empty pool and written again: the same bytes.
        cleanup();
        init();
        {
            FileDeSerializer in(list);
            pool->Load(in);
        }
        QCOMPARE(pool->count(), 3);
        QCOMPARE(pool->current_item(), nullptr);
        const QString again = home->path(QStringLiteral("again.bin"));
        {
            FileSerializer out(again);
            pool->Save(out);
        }
        QCOMPARE(ReadBytes(again), expected);
    }

    // A record of an unknown class and a clip whose file is gone are skipped and reported together;
    // reading goes on.
    void badRecordsAreReportedAndSkipped()
    {
        const QString gone = home->path(QStringLiteral("gone.avi"));
        // Four records are announced. BmpObj 0 loads despite its wrong stored size. The AviObj
        // names a file that does not exist. MovObj is an unknown class with no record body. The
        // final BmpObj loads with display time 3. That leaves two clips and two skipped records.
        const QByteArray bytes = Bytes()
                                     .l(4)
                                     .s(QByteArray("BmpObj"))
                                     .s(files[0])
                                     .l(100)
                                     .l(2)
                                     .s(QByteArray("/snd.wav"))
                                     .s(QByteArray("AviObj"))
                                     .s(gone)
                                     .l(5000)
                                     .l(0)
                                     .l(10)
                                     .l(33333)
                                     .s(QByteArray("MovObj")) // no record follows: the next one is read on
                                     .s(QByteArray("BmpObj"))
                                     .s(files[1])
                                     .l(200)
                                     .l(3)
                                     .s(QByteArray("/snd.wav"));
        const QString list = home->path(QStringLiteral("bad.bin"));
        QVERIFY(WriteBytes(list, bytes));
        MessageBoxRecorder recorder;
        {
            FileDeSerializer in(list);
            pool->Load(in);
        }
        QCOMPARE(order(), (QList<int>{0, 1}));
        QCOMPARE(static_cast<BmpObj*>(pool->item_at(1))->displayTime(), 3);
        // One message for both, naming the file that is gone.
        QCOMPARE(recorder.texts().size(), 1);
        QCOMPARE(pool->skipped_on_load(), 2);
        // The single message has three lines: a summary, then one line per skipped record in the
        // order they were read.
        const QStringList lines = recorder.texts()[0].split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("2 items could not be read")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Warning! ") + gone + QStringLiteral(": ")),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("Warning! Cannot create clip object dynamically"));
        QCOMPARE(pool->current_item(), nullptr);
    }

    void sendingMailsTheCurrentFile()
    {
        fill(2);
        // With nothing highlighted, send_current does nothing. After highlighting, the command
        // posts a message to the window, and sendPostedEvents delivers it to the MessageSink so it
        // can be counted.
        pool->send_current(); // nothing current: nothing
        pool->highlight(1);
        pool->OnCommand(ClipPool_impl::kSendCommand);
        QCoreApplication::sendPostedEvents(window.get());
        QCOMPARE(window->messages.size(), 1);
        QCOMPARE(window->messages[0].first, 0x407);
        QCOMPARE(window->messages[0].second, files[1]);
    }

    void sendingAGoneFileReportsIt()
    {
        // The file is removed after the clip is added, so sending finds it gone.
        const QString doomed = home->makeImage(QStringLiteral("doomed.bmp"), 7);
        pool->add_item(Image(doomed), true);
        QVERIFY(QFile::remove(doomed));
        MessageBoxRecorder recorder;
        QString fileText;
        // This is armed before sending, because SendWindowMessage does not return until the dialog
        // has been answered. fileText is read inside the callback, while the dialog still exists.
        OnNextDialog<DeleteClip_db>([&](DeleteClip_db* dialog) {
            fileText = dialog->fileText();
            ClickButton(dialog, DeleteClip_db::IDOK);
        });
        SendWindowMessage(pool, ClipPool_impl::kCommand, ClipPool_impl::kSendCommand);
        QCOMPARE(fileText, QStringLiteral("No associated file"));
        // Confirming the dialog removes the clip. Nothing is posted to the window, and exactly one
        // warning box ending with the "Delete item" format text is shown.
        QCOMPARE(pool->count(), 0);
        QCoreApplication::sendPostedEvents(window.get());
        QVERIFY(window->messages.isEmpty());
        QCOMPARE(recorder.texts().size(), 1);
        QVERIFY(recorder.texts()[0].startsWith(QStringLiteral("Warning! ")));
        QVERIFY(recorder.texts()[0].endsWith(QStringLiteral("Please delete this item.")));
    }

    void aClipOnTheStoryboardIsNotDeleted()
    {
        fill(3);
        // The storyboard reports position 4 for files[2], so deleting that clip is refused. The
        // refusal message fills in that position, and the count stays 3.
        FakeStoryboard story;
        story.path = files[2];
        story.position = 4;
        StoryboardClips::set_current(&story);
        pool->highlight(2);
        MessageBoxRecorder recorder;
        pool->delete_current();
        QCOMPARE(recorder.texts(),
                 QStringList{QStringLiteral("The clip is used in the storyboard at position 4.")});
        QCOMPARE(pool->count(), 3);
    }
};

QTEST_MAIN(ClipPoolImplTest)
#include "clip_pool_impl_test.moc"
