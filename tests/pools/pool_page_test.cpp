// The pool pages: their pool files (round trip, rejection, versions, damage, atomic replacement), the
// clips the program inserts, and the frame's slider and spinners moving grid and slider together.
#include "pool_home.h"

#include "avi_obj.h"
#include "bmp_obj.h"
#include "cbmp_button.h"
#include "clip_pool.h"
#include "clip_pool_impl.h"
#include "control_id.h"
#include "delete_clip_db.h"
#include "error.h"
#include "exe_obj.h"
#include "message_box.h"
#include "pool_page.h"
#include "pool_recovery.h"
#include "pool_slider.h"
#include "properties_db.h"
#include "window_message.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <csignal>
#include <sys/resource.h>

namespace {

QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list.append(QString::fromUtf8(t));
    return list;
}

// Runs a body with the process's file size limit lowered, as a full disk would stop a write.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

class PoolPageTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PoolHome> home;
    std::unique_ptr<QWidget> window;
    QStringList images;

    Pool_page* makePage(int id = Pool_page::kVideoPage)
    {
        auto* page = new Pool_page(window.get(), id);
        return page;
    }
    QString poolFile(const QString& name = QStringLiteral("VideoPool.dat")) const { return home->path(name); }
    static QStringList names(Pool_page* page)
    {
        QStringList list;
        for (int i = 0; i < page->count(); ++i)
            list.append(QFileInfo(page->pool()->grid()->item_at(i)->path()).fileName());
        return list;
    }
    // A pool file holding one image clip, written for `stored` with the given version.
    QByteArray poolBytes(const QString& stored, qint32 version) const
    {
        return Bytes()
            .s(stored)
            .l(version)
            .l(1)
            .s(QByteArray("BmpObj"))
            .s(images[0])
            .l(qint32(QFileInfo(images[0]).size()))
            .l(4)
            .s(QByteArray("/snd.wav"));
    }

private slots:
    void initTestCase()
    {
        home = std::make_unique<PoolHome>();
        QVERIFY(home->isValid());
        for (int i = 0; i < 12; ++i)
            images.append(home->makeImage(QStringLiteral("%1.bmp").arg(i), i));
    }

    void init()
    {
        newWindow();
        for (const QString& name : QDir(home->dir()).entryList({QStringLiteral("*Pool.dat*")}))
            QFile::remove(home->path(name));
    }

    void cleanup() { window.reset(); }

    // A new main window (a restart), keeping the files.
    void newWindow()
    {
        window = std::make_unique<QWidget>();
        window->resize(260, 320);
    }

    void firstStartIsEmptyAndSilent()
    {
        MessageBoxRecorder recorder;
        for (int id : {Pool_page::kResultPage, Pool_page::kImagePage, Pool_page::kVideoPage})
            QCOMPARE(makePage(id)->count(), 0);
        QVERIFY(recorder.texts().isEmpty());
        window.reset(); // each page writes its file on the way out
        QCOMPARE(ReadBytes(poolFile()), QByteArray(Bytes().s(poolFile()).l(512).l(0)));
        QVERIFY(QFile::exists(poolFile(QStringLiteral("ImagePool.dat"))));
        QVERIFY(QFile::exists(poolFile(QStringLiteral("ResultPool.dat"))));
    }

    void missingPicturesFailTheConstruction_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("error");
        QTest::newRow("page") << QStringLiteral("page2.bmp") << QStringLiteral("Warning! Pool_page()");
        QTest::newRow("mask") << QStringLiteral("page_mask.bmp") << QStringLiteral("Warning! Pool_page()");
        QTest::newRow("frame") << QStringLiteral("pool_frame.bmp") << QStringLiteral("Warning! ClipPool()");
        QTest::newRow("slider") << QStringLiteral("pool_thumb.bmp")
                                << QStringLiteral("Warning! Pool_slider()");
        QTest::newRow("spinner") << QStringLiteral("pool_down.bmp") << QStringLiteral("Warning! ClipPool()");
    }
    void missingPicturesFailTheConstruction()
    {
        QFETCH(QString, removed);
        PoolHome bare;
        QVERIFY(QFile::remove(bare.path(removed)));
        QWidget parent;
        try {
            Pool_page page(&parent, Pool_page::kImagePage);
            QFAIL("the page was built");
        } catch (const Error& e) {
            QTEST(e.text(), "error");
            Error::handled();
        }
        QVERIFY(parent.findChildren<QWidget*>().isEmpty());
    }

    // Written at exit and read at the next start: the same clips in the same order, nothing
    // highlighted, at the top; and the file is exactly its path, the version and the item list.
    void poolFileRoundTrip()
    {
        const QString movie = home->makeMovie(QStringLiteral("clip.avi"), 8);
        const QString program = home->makeFile(QStringLiteral("show.exe"), "MZ");
        Pool_page* page = makePage();
        QVERIFY(page->insert_video(movie));
        QVERIFY(page->insert_image(images[3]));
        QVERIFY(page->insert_exe(program));
        QCOMPARE(names(page), L({"show.exe", "3.bmp", "clip.avi"}));
        QCOMPARE(page->current_item(), page->pool()->grid()->item_at(0));
        const qint32 timing = static_cast<AviObj*>(page->pool()->grid()->item_at(2))->timing();
        window.reset();

        const QByteArray expected = Bytes()
                                        .s(poolFile())
                                        .l(512)
                                        .l(3)
                                        .s(QByteArray("ExeObj"))
                                        .s(program)
                                        .l(2)
                                        .s(QByteArray("BmpObj"))
                                        .s(images[3])
                                        .l(qint32(QFileInfo(images[3]).size()))
                                        .l(4)
                                        .s(home->path(QStringLiteral("music.wav")))
                                        .s(QByteArray("AviObj"))
                                        .s(movie)
                                        .l(qint32(QFileInfo(movie).size()))
                                        .l(0)
                                        .l(8)
                                        .l(timing);
        QCOMPARE(ReadBytes(poolFile()), expected);

        newWindow();
        MessageBoxRecorder recorder;
        page = makePage();
        QCOMPARE(names(page), L({"show.exe", "3.bmp", "clip.avi"}));
        QCOMPARE(page->current_item(), nullptr);
        QCOMPARE(page->pool()->grid()->grid().top_index(), 0);
        QVERIFY(recorder.texts().isEmpty());
        window.reset();
        QCOMPARE(ReadBytes(poolFile()), expected);
    }

    // A file the program will not use is reported, the pool starts empty, and the file is kept
    // beside before the exit replaces it.
    void rejectedFilesAreKeptBeside_data()
    {
        QTest::addColumn<QString>("stored"); // empty: the file's own path
        QTest::addColumn<qint32>("version");
        QTest::addColumn<QString>("message");
        QTest::newRow("another installation")
            << QStringLiteral("/elsewhere/VideoPool.dat") << 512
            << QStringLiteral("The video pool file belongs to another installation.");
        QTest::newRow("another letter case")
            << QStringLiteral("upper") << 512
            << QStringLiteral("The video pool file belongs to another installation.");
        QTest::newRow("another version")
            << QString() << 513 << QStringLiteral("Clip database version is wrong, operation is ignored.");
    }
    void rejectedFilesAreKeptBeside()
    {
        QFETCH(QString, stored);
        QFETCH(qint32, version);
        if (stored.isEmpty())
            stored = poolFile();
        else if (stored == QStringLiteral("upper"))
            stored = poolFile().toUpper();
        const QByteArray original = poolBytes(stored, version);
        QVERIFY(WriteBytes(poolFile(), original));
        {
            MessageBoxRecorder recorder;
            QCOMPARE(makePage()->count(), 0);
            QTEST(recorder.texts().value(0), "message");
            QCOMPARE(recorder.texts().size(), 1);
        }
        window.reset();
        QCOMPARE(ReadBytes(poolFile() + QStringLiteral(".rejected")), original);
        QCOMPARE(ReadBytes(poolFile()), QByteArray(Bytes().s(poolFile()).l(512).l(0)));

        // Rejected again later: the first kept file stays as it is.
        QVERIFY(WriteBytes(poolFile(), poolBytes(QStringLiteral("/other"), 512)));
        newWindow();
        MessageBoxRecorder recorder;
        makePage();
        window.reset();
        QCOMPARE(ReadBytes(poolFile() + QStringLiteral(".rejected")), original);
        QCOMPARE(ReadBytes(poolFile() + QStringLiteral(".rejected-2")),
                 poolBytes(QStringLiteral("/other"), 512));
    }

    // A damaged file: what could be read stays in the pool, one message says what happened and where
    // the whole file is kept.
    void damagedFilesAreToldAndKept_data()
    {
        const QByteArray whole = Bytes()
                                     .s(poolFile())
                                     .l(512)
                                     .l(2)
                                     .s(QByteArray("BmpObj"))
                                     .s(images[0])
                                     .l(100)
                                     .l(4)
                                     .s(QByteArray("/snd.wav"))
                                     .s(QByteArray("BmpObj"))
                                     .s(images[1])
                                     .l(100)
                                     .l(4)
                                     .s(QByteArray("/snd.wav"));
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("clips");
        QTest::addColumn<QString>("why");
        QTest::newRow("truncated") << whole.left(whole.size() - 12) << L({"0.bmp"})
                                   << QStringLiteral("it ends in the middle of a clip record");
        QTest::newRow("empty") << QByteArray() << QStringList() << QStringLiteral("it is empty");
        QTest::newRow("garbage") << QByteArray(5000, '\x7f') << QStringList()
                                 << QStringLiteral("its contents cannot be read");
        QTest::newRow("another file") << QByteArray(Bytes().s(QByteArray("GIF89a")).l(512)) << QStringList()
                                      << QStringLiteral("it does not begin with the pool file's own path");
        QTest::newRow("cut in its path")
            << whole.left(10) << QStringList() << QStringLiteral("its contents cannot be read");
    }
    void damagedFilesAreToldAndKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, clips);
        QFETCH(QString, why);
        QVERIFY(WriteBytes(poolFile(), bytes));
        MessageBoxRecorder recorder;
        Pool_page* page = makePage();
        QCOMPARE(names(page), clips);
        QVERIFY(!page->loaded_whole());
        const QString kept = poolFile() + QStringLiteral(".rejected");
        QCOMPARE(recorder.texts(),
                 QStringList{QStringLiteral("The video pool file %1 is damaged (%2). The pool "
                                            "holds the clips that could be read from it; the "
                                            "file is kept as %3.")
                                 .arg(poolFile(), why, kept)});
        window.reset();
        QCOMPARE(ReadBytes(kept), bytes);
    }

    // Records whose files are gone or broken: one message for all of them, and the file kept, as
    // the pool file will be written without them.
    void unreadableRecordsAreToldOnce()
    {
        Bytes file;
        file.s(poolFile()).l(512).l(5);
        for (const QString& path :
             {images[0], home->path(QStringLiteral("gone1.bmp")), images[1],
              home->path(QStringLiteral("gone2.bmp")), home->path(QStringLiteral("gone3.bmp"))})
            file.s(QByteArray("BmpObj")).s(path).l(100).l(4).s(QByteArray("/snd.wav"));
        QVERIFY(WriteBytes(poolFile(), file));
        MessageBoxRecorder recorder;
        Pool_page* page = makePage();
        QCOMPARE(names(page), L({"0.bmp", "1.bmp"}));
        QCOMPARE(recorder.texts().size(), 1);
        QVERIFY2(recorder.texts()[0].startsWith(QStringLiteral("3 items could not be read")),
                 qPrintable(recorder.texts()[0]));
        QVERIFY2(recorder.texts()[0].contains(QStringLiteral("gone3.bmp")), qPrintable(recorder.texts()[0]));
        QCOMPARE(ReadBytes(poolFile() + QStringLiteral(".rejected")), file.data());

        // A single one keeps the message of its own.
        newWindow();
        QVERIFY(WriteBytes(poolFile(), Bytes()
                                           .s(poolFile())
                                           .l(512)
                                           .l(1)
                                           .s(QByteArray("BmpObj"))
                                           .s(home->path(QStringLiteral("gone1.bmp")))
                                           .l(1)
                                           .l(4)
                                           .s(QByteArray("/snd.wav"))));
        recorder.clear();
        makePage();
        QCOMPARE(recorder.texts().size(), 1);
        QVERIFY(recorder.texts()[0].endsWith(QStringLiteral(" - removed from the pool.")));
    }

    // The file follows every change of the pool at the idle pass, and is not rewritten otherwise.
    void poolFileFollowsChanges()
    {
        Pool_page* page = makePage();
        page->save_if_changed();
        QVERIFY(!QFile::exists(poolFile())); // nothing changed since the (missing) file
        QVERIFY(page->insert_image(images[0]));
        page->save_if_changed();
        QCOMPARE(ReadBytes(poolFile()).count("BmpObj"), 1);
        const QDateTime written = QFileInfo(poolFile()).lastModified();
        QTest::qWait(20);
        page->save_if_changed();
        QCOMPARE(QFileInfo(poolFile()).lastModified(), written);
        page->pool()->grid()->highlight(0);
        page->remove_current();
        page->save_if_changed();
        QCOMPARE(ReadBytes(poolFile()), QByteArray(Bytes().s(poolFile()).l(512).l(0)));

        // A write that fails is not tried again at every idle pass, only after the next change.
        QVERIFY(page->insert_image(images[1]));
        MessageBoxRecorder recorder;
        {
            FileSizeLimit limit(10);
            QVERIFY(limit.ok());
            page->save_if_changed();
            page->save_if_changed();
        }
        QCOMPARE(recorder.texts().size(), 1);
        page->save_if_changed();
        QCOMPARE(ReadBytes(poolFile()).count("BmpObj"), 0);
        QVERIFY(page->insert_image(images[2]));
        page->save_if_changed();
        QCOMPARE(ReadBytes(poolFile()).count("BmpObj"), 2);
    }

    // Clips in the result pool folder that no pool lists come back into their pools by what they
    // are, when they came after their pool's file; one the user took out before stays out.
    void orphanClipsComeBack()
    {
        QDir(home->dir()).mkpath(QStringLiteral("result_pool"));
        auto inPool = [&](const QString& name) { return home->path(QStringLiteral("result_pool/") + name); };
        const QString listed = home->makeMovie(QStringLiteral("result_pool/V00001.avi"), 3);
        const QString removed = home->makeImage(QStringLiteral("result_pool/I00001.bmp"), 1);
        {
            Pool_page* video = makePage(Pool_page::kVideoPage);
            QVERIFY(video->insert_video(listed));
            for (int id : {Pool_page::kImagePage, Pool_page::kResultPage})
                makePage(id);
            QTest::qWait(20);
            window.reset(); // every pool file is written now, after both clips
        }
        QTest::qWait(20);
        const QString recorded = home->makeMovie(QStringLiteral("result_pool/V00002.avi"), 3);
        const QString snapshot = home->makeImage(QStringLiteral("result_pool/I00002.bmp"), 2);
        const QString movie = home->makeMovie(QStringLiteral("result_pool/M00001.avi"), 3);
        QVERIFY(QFile::copy(snapshot, inPool(QStringLiteral("looks like a movie.avi"))));
        QVERIFY(QFile::copy(recorded, inPool(QStringLiteral(".V00003.avi.part"))));
        home->makeFile(QStringLiteral("result_pool/notes.txt"), "text");
        home->makeFile(QStringLiteral("result_pool/broken.avi"), "RIFF\0\0\0\0AVI LIST");
        QCOMPARE(PoolOfFile(recorded), int(Pool_page::kVideoPage));
        QCOMPARE(PoolOfFile(snapshot), int(Pool_page::kImagePage));
        QCOMPARE(PoolOfFile(movie), int(Pool_page::kResultPage));

        newWindow();
        MessageBoxRecorder recorder;
        Pool_page* result = makePage(Pool_page::kResultPage);
        Pool_page* image = makePage(Pool_page::kImagePage);
        Pool_page* video = makePage(Pool_page::kVideoPage);
        QCOMPARE(RecoverOrphanClips({video, image, result}), 3);
        QCOMPARE(names(video), L({"V00002.avi", "V00001.avi"}));
        QCOMPARE(names(image), L({"I00002.bmp"}));
        QCOMPARE(names(result), L({"M00001.avi"}));
        QVERIFY(recorder.texts().isEmpty());
        window.reset();

        // With a damaged image pool file the clip taken out earlier is not known to be taken out:
        // nothing of that pool is left behind.
        QVERIFY(WriteBytes(poolFile(QStringLiteral("ImagePool.dat")), QByteArray("junk")));
        newWindow();
        recorder.clear();
        QList<Pool_page*> pages;
        for (int id : {Pool_page::kVideoPage, Pool_page::kImagePage, Pool_page::kResultPage})
            pages.append(makePage(id));
        QCOMPARE(RecoverOrphanClips(pages), 2);
        QCOMPARE(names(pages[1]), L({"I00002.bmp", "I00001.bmp"}));
        QCOMPARE(pages[0]->count(), 2);
        QCOMPARE(recorder.texts().size(), 1); // the damaged file
    }

    // A write that fails half-way (here at the file size limit, as on a full disk) leaves the former
    // file whole, is reported, and the page still goes.
    void failedWriteKeepsTheFormerFile()
    {
        Pool_page* page = makePage();
        QVERIFY(page->insert_image(images[0]));
        QVERIFY(page->save_pool());
        const QByteArray before = ReadBytes(poolFile());
        for (int i = 1; i < 12; ++i)
            QVERIFY(page->insert_image(images[i]));

        MessageBoxRecorder recorder;
        {
            FileSizeLimit limit(before.size() + 40);
            QVERIFY(limit.ok());
            QVERIFY(!page->save_pool());
        }
        QCOMPARE(recorder.texts(),
                 QStringList{QStringLiteral("Could not write ") + poolFile() + QStringLiteral(".")});
        QCOMPARE(ReadBytes(poolFile()), before);
        QCOMPARE(QDir(home->dir()).entryList({QStringLiteral("VideoPool.dat*")}), L({"VideoPool.dat"}));

        // The same failure at exit: reported once, nothing thrown, the former file whole.
        recorder.clear();
        {
            FileSizeLimit limit(before.size() + 40);
            window.reset();
        }
        QCOMPARE(ReadBytes(poolFile()), before);
        QVERIFY(recorder.texts().size() <= 1);
    }

    void insertingAFileThatDoesNotOpen()
    {
        Pool_page* page = makePage();
        MessageBoxRecorder recorder;
        const QString missing = home->path(QStringLiteral("no such.bmp"));
        QVERIFY(!page->insert_image(missing));
        QCOMPARE(page->count(), 0);
        QCOMPARE(recorder.texts().size(), 1);
        QVERIFY(recorder.texts()[0].contains(missing));

        // A file whose name is not UTF-8 arrives under a name with replacement characters.
        recorder.clear();
        const QString mangled = home->path(QStringLiteral("caf\uFFFD.bmp"));
        QVERIFY(!page->insert_image(mangled));
        QCOMPARE(recorder.texts(),
                 QStringList{QStringLiteral("The name of %1 is not valid UTF-8 text, so the file "
                                            "cannot be used. Please rename it.")
                                 .arg(mangled)});
    }

    void removingTheCurrentClip()
    {
        Pool_page* page = makePage();
        for (int i = 0; i < 3; ++i)
            page->insert_image(images[i]);
        page->pool()->grid()->unhighlight();
        MessageBoxRecorder recorder;
        page->remove_current();
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Select an item first.")});
        QCOMPARE(page->count(), 3);
        page->pool()->grid()->highlight(1);
        page->remove_current();
        QCOMPARE(names(page), L({"2.bmp", "0.bmp"}));
        QCOMPARE(page->current_item(), nullptr);
    }

    // The delete command asks first; Yes removes the clip (and its file when asked), Cancel nothing.
    void deletingThroughTheDialog_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("deleteFile");
        QTest::newRow("yes, with the file") << true << true;
        QTest::newRow("yes, keeping the file") << true << false;
        QTest::newRow("cancel") << false << true;
    }
    void deletingThroughTheDialog()
    {
        QFETCH(bool, yes);
        QFETCH(bool, deleteFile);
        const QString doomed = home->makeImage(QStringLiteral("doomed.bmp"), 5);
        Pool_page* page = makePage();
        page->insert_image(images[0]);
        page->insert_image(doomed);
        page->insert_image(images[1]);
        page->pool()->grid()->highlight(1);
        OnNextDialog<DeleteClip_db>([&](DeleteClip_db* dialog) {
            QCOMPARE(dialog->itemName(), QStringLiteral("doomed.bmp"));
            qobject_cast<QCheckBox*>(FindControl(dialog, DeleteClip_db::IDC_DelFileCheck))
                ->setChecked(deleteFile);
            ClickButton(dialog, yes ? DeleteClip_db::IDOK : DeleteClip_db::IDCANCEL);
        });
        page->delete_current();
        QCOMPARE(names(page), yes ? L({"1.bmp", "0.bmp"}) : L({"1.bmp", "doomed.bmp", "0.bmp"}));
        QCOMPARE(QFile::exists(doomed), !(yes && deleteFile));
        QCOMPARE(page->current_item() == nullptr, yes);
    }

    void propertiesOfTheCurrentClip()
    {
        Pool_page* page = makePage();
        page->insert_image(images[2]);
        QString shown;
        OnNextDialog<Properties_db>([&](Properties_db* dialog) {
            shown = dialog->path();
            ClickButton(dialog, Properties_db::IDOK);
        });
        SendWindowMessage(page->pool()->grid(), ClipPool_impl::kCommand, ClipPool_impl::kPropertiesCommand);
        QCOMPARE(shown, images[2]);
    }

    // The page's tooltip covers the page itself; the grid and the frame add none (the clips have tips
    // of their own), the slider and spinners have theirs.
    void tooltips()
    {
        Pool_page* page = makePage();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(page->toolTip(), QStringLiteral("Video Page"));
        QCOMPARE(page->pool()->slider()->toolTip(), QStringLiteral("Scroll items up/down"));
        QCOMPARE(page->pool()->down_spinner()->toolTip(), QStringLiteral("Scroll items down"));
        ClipPool_impl* grid = page->pool()->grid();
        QHelpEvent overGrid(QEvent::ToolTip, QPoint(20, 20), grid->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(grid, &overGrid);
        QVERIFY(!QToolTip::isVisible());
        QHelpEvent overPage(QEvent::ToolTip, QPoint(2, 150), page->mapToGlobal(QPoint(2, 150)));
        QApplication::sendEvent(page, &overPage);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Video Page"));
        QToolTip::hideText();
    }

    // The frame's controls: spinners and slider move grid and slider together.
    void spinnersAndSlider()
    {
        Pool_page* page = makePage();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ClipPool* frame = page->pool();
        ClipPool_impl* grid = frame->grid();
        Pool_slider* slider = frame->slider();
        CBmpButton* up = frame->up_spinner();
        CBmpButton* down = frame->down_spinner();
        const QPoint centre(8, 8);

        for (int i = 0; i < 8; ++i)
            page->insert_image(images[i]);
        page->update_controls(false);
        QVERIFY(!slider->IsEnabled());
        QCOMPARE(up->State(), int(CButtonCtrl::Disabled));
        QCOMPARE(down->State(), int(CButtonCtrl::Disabled));
        QCOMPARE(grid->grid().top_index(), 0);

        page->insert_image(images[8]);
        page->insert_image(images[9]);
        page->update_controls(false);
        QVERIFY(slider->IsEnabled());
        QCOMPARE(up->State(), int(CButtonCtrl::Disabled));
        QCOMPARE(down->State(), int(CButtonCtrl::Normal));

        QTest::mouseClick(down, Qt::LeftButton, {}, centre);
        QCOMPARE(grid->grid().scroll_pos(), 1);
        QCOMPARE(slider->nearest_value(), 2);

        // Up from slider value 1 would go below 0: nothing moves.
        page->update_controls(false);
        QCOMPARE(up->State(), int(CButtonCtrl::Normal));
        slider->SetPos(1);
        QTest::mouseClick(up, Qt::LeftButton, {}, centre);
        QCOMPARE(slider->nearest_value(), 1);
        QCOMPARE(grid->grid().scroll_pos(), 1);
        slider->SetPos(2);
        QTest::mouseClick(up, Qt::LeftButton, {}, centre);
        QCOMPARE(slider->nearest_value(), 0);
        QCOMPARE(grid->grid().scroll_pos(), 0);

        // Held down: every tick of the glyph's timer clicks again until the end disables it.
        page->update_controls(false);
        QTest::mousePress(down, Qt::LeftButton, {}, centre);
        for (int tick = 0; tick < 10 && down->State() != CButtonCtrl::Disabled; ++tick) {
            GlyphEvent event;
            event.code = Tick;
            event.key = CGlyph::kLeavePollTimer;
            down->Dispatch(&event);
            page->update_controls(false);
        }
        QTest::mouseRelease(down, Qt::LeftButton, {}, centre);
        QCOMPARE(down->State(), int(CButtonCtrl::Disabled));
        QVERIFY(grid->iterator().at_end());
        QCOMPARE(grid->grid().scroll_pos(), 2);

        // Dragging the thumb to value 7 shows item 7's row as far as the largest position allows.
        page->update_controls(false);
        slider->SetPos(0);
        grid->scroll_to(0);
        const int travel = PoolHome::kSliderHeight - PoolHome::kThumbHeight;
        const int target = (7 * travel + 8) / 9; // the first pixel whose value is 7
        const QPoint grab(8, PoolHome::kThumbHeight / 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, grab);
        QTest::mouseMove(slider, grab + QPoint(0, target / 2));
        QTest::mouseMove(slider, grab + QPoint(0, target));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, grab + QPoint(0, target));
        QCOMPARE(slider->GetPos(), 7);
        QCOMPARE(grid->grid().scroll_pos(), 2);

        // Down to 8 clips: at the next idle pass grid and slider go back to the top.
        grid->highlight(0);
        page->remove_current();
        grid->highlight(0);
        page->remove_current();
        page->update_controls(false);
        QCOMPARE(grid->grid().top_index(), 0);
        QCOMPARE(slider->GetPos(), 0);
        QVERIFY(!slider->IsEnabled());

        // While a movie plays in the clip view the grid takes no pointer input.
        page->update_controls(true);
        QVERIFY(!grid->IsEnabled());
        page->update_controls(false);
        QVERIFY(grid->IsEnabled());
    }
};

QTEST_MAIN(PoolPageTest)
#include "pool_page_test.moc"
