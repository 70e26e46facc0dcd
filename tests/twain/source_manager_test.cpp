// The source manager library on its own, driven through DSM_Entry as any TWAIN application would:
// its sequence rules, the listing and choice of SANE scanners, and transfers from SANE's test backend.
#include "modal_dialog.h"
#include "sane_test_setup.h"
#include "twain_protocol.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// Reads four bytes as an unsigned little-endian value whatever the host's byte order, so the
// header fields parse the same everywhere: the bytes 0x28, 0, 0, 0 give 40.
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// A transferred bitmap, checked and copied out of the block the manager handed over.
struct Bitmap
{
    // These stay zero, and pixels stays empty, whenever take rejects the block, so an empty pixels
    // vector is how a test sees a transfer that gave no usable picture.
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::vector<std::uint8_t> pixels; // rows bottom-up, padded to 4 bytes

    // Reads a header that must start with the size 40: width at offset 4, height at 8, the bit
    // count from byte 14, and the size of the pixel data at 20, with pixels starting at 40. Pixels
    // are copied only for 24 bits, a positive width and height, and a stated size equal to rowSize
    // times height. A negative height fails the height check and leaves the picture empty.
    static Bitmap take(TW_HANDLE handle)
    {
        auto* p = static_cast<const std::uint8_t*>(handle);
        Bitmap b;
        if (le32(p) == 40) {
            b.width = int(le32(p + 4));
            b.height = int(le32(p + 8));
            b.bitCount = p[14];
            // Each row holds three bytes a pixel, rounded up to a multiple of four: a width of 5
            // gives 15 bytes, and (15 + 3) & ~3 gives 16.
            const std::size_t rowSize = (std::size_t(b.width) * 3 + 3) & ~std::size_t(3);
            if (b.bitCount == 24 && b.width > 0 && b.height > 0 &&
                le32(p + 20) == rowSize * std::size_t(b.height))
                b.pixels.assign(p + 40, p + 40 + rowSize * std::size_t(b.height));
        }
        // The block is released with std::free whether or not it was accepted, so it must come
        // from malloc, and the caller must not touch the handle after take.
        std::free(handle);
        return b;
    }
    // The blue, green, red bytes of a pixel counted from the top-left.
    const std::uint8_t* pixel(int x, int y) const
    {
        // The row size is worked out as in take. Rows are stored bottom-up, so y counts from the
        // top as height - 1 - y: with height 4, y 0 is stored row 3. Nothing here checks x, y or
        // an empty picture.
        const std::size_t rowSize = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
        return pixels.data() + std::size_t(height - 1 - y) * rowSize + 3 * std::size_t(x);
    }
};

// An application's side of the protocol, spelled out: one application identity, one source.
// The scanner session processes this test started (children named cinefold-sane).
std::vector<pid_t> ScannerSessions()
{
    // Walks /proc and keeps each process whose status names it cinefold-sane and whose parent is
    // this test process.
    std::vector<pid_t> found;
    QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        // Only entries whose names are numbers are processes; the others are skipped.
        if (!number) continue;
        QFile status(proc.filePath(entry + QStringLiteral("/status")));
        // A process that ends between the listing and this read has no status file left and is
        // skipped.
        if (!status.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = status.readAll();
        // Checking the parent pid leaves out same-named processes that other programs or test runs
        // started, so only this process's direct children are counted.
        if (text.contains("Name:\tcinefold-sane\n") && text.contains("PPid:\t" + QByteArray::number(getpid()) + "\n"))
            found.push_back(pid);
    }
    return found;
}

// Loads the manager library from a given path and calls its DSM_Entry with one application
// identity and one source identity. While waiting, it also acts as an event filter that hands the
// application's events to the source.
class Application : public QObject
{
public:
    explicit Application(const QString& managerPath)
    {
        // RTLD_NOW resolves every symbol at load, so a broken library fails here. RTLD_LOCAL keeps
        // its symbols out of the process's global scope. If either step fails, m_entry stays null
        // and loaded() reports it.
        m_library = dlopen(QFile::encodeName(managerPath).constData(), RTLD_NOW | RTLD_LOCAL);
        if (m_library) m_entry = reinterpret_cast<DSMENTRYPROC>(dlsym(m_library, "DSM_Entry"));
        // app.Id is left zero; the manager assigns it when the manager is opened, as
        // sequenceRulesAndListing checks.
        std::strcpy(app.ProductName, "source manager test");
        app.ProtocolMajor = 1;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    }
    // The filter is removed before the library is closed, because eventFilter calls into the
    // library. Removing a filter that is not installed does nothing.
    ~Application() override
    {
        qApp->removeEventFilter(this);
        if (m_library) dlclose(m_library);
    }

    bool loaded() const { return m_entry != nullptr; }
    // A null destination addresses the manager itself; source() below addresses the open source
    // through src.
    TW_UINT16 manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return m_entry(&app, nullptr, dg, dat, msg, data);
    }
    TW_UINT16 source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return m_entry(&app, &src, dg, dat, msg, data);
    }
    // DAT_STATUS reports the condition left by the previous call. s starts zeroed, so a status
    // call that fills nothing reads as condition 0.
    TW_UINT16 managerCondition()
    {
        TW_STATUS s{};
        m_entry(&app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &s);
        return s.ConditionCode;
    }
    TW_UINT16 sourceCondition()
    {
        TW_STATUS s{};
        m_entry(&app, &src, DG_CONTROL, DAT_STATUS, MSG_GET, &s);
        return s.ConditionCode;
    }

    // The manager gets a pointer to a handle holding the address of window, which stands for the
    // application's parent window. The same value is given on close.
    TW_UINT16 openManager()
    {
        TW_HANDLE h = &window;
        return manager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &h);
    }
    TW_UINT16 closeManager()
    {
        TW_HANDLE h = &window;
        return manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &h);
    }
    // An empty name asks for the default source. src is zeroed so an earlier source's Id cannot
    // carry over. strncpy copies at most one byte less than the field, so the name stays
    // terminated and longer names are cut. On success the manager fills in Id and ProductName.
    TW_UINT16 openSource(const char* name = "")
    {
        std::memset(&src, 0, sizeof src);
        std::strncpy(src.ProductName, name, sizeof src.ProductName - 1);
        return manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src);
    }
    // Passes the same src that openSource filled, so the manager knows which source to close.
    TW_UINT16 closeSource() { return manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src); }
    // ui is a member, not a local, because disable passes the same structure back. ShowUI comes
    // from the argument, ModalUI is false, and the parent is window.
    TW_UINT16 enable(bool showUI)
    {
        ui = {TW_BOOL(showUI), 0, &window};
        return source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    TW_UINT16 disable() { return source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui); }
    // The container is allocated with malloc and freed once the call returns. The count goes
    // through a 16-bit signed value into Item: -2 becomes 0xFFFE, stored as 65534. TWTY_INT16
    // tells the source to read those 16 bits as signed.
    TW_UINT16 setTransferCount(int count)
    {
        auto* one = static_cast<TW_ONEVALUE*>(std::malloc(sizeof(TW_ONEVALUE)));
        *one = {TWTY_INT16, TW_UINT32(TW_UINT16(TW_INT16(count)))};
        TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, one};
        const TW_UINT16 rc = source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        std::free(one);
        return rc;
    }
    // The handle is taken only when the source filled it in. On a cancel or failure the bitmap is
    // left as the caller passed it.
    TW_UINT16 nativeTransfer(Bitmap* bitmap)
    {
        TW_HANDLE handle = nullptr;
        const TW_UINT16 rc = source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (handle) *bitmap = Bitmap::take(handle);
        return rc;
    }
    // p is zeroed first, so a call that leaves it untouched reports a count of 0.
    TW_UINT16 endTransfer(int* count)
    {
        TW_PENDINGXFERS p{};
        const TW_UINT16 rc = source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p);
        *count = p.Count;
        return rc;
    }

    // Passes every event to the source, as the modal loop does, until the source raises a message.
    TW_UINT16 waitForSourceMessage(int timeoutMs = 5000)
    {
        // Resetting the message first keeps a message from an earlier wait from being returned
        // again.
        m_message = MSG_NULL;
        // The filter goes on the whole application, so every event for every object passes through
        // eventFilter while the wait lasts, and at no other time.
        qApp->installEventFilter(this);
        QElapsedTimer clock;
        clock.start();
        // Each processEvents call returns after about 20 ms at most, so the timeout is checked
        // often. A timeout returns MSG_NULL, which scanDialogScansAndCancels uses to show that
        // nothing happened.
        while (m_message == MSG_NULL && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        qApp->removeEventFilter(this);
        return m_message;
    }

    // One whole acquisition without user interface: every transfer, until the source asks to close.
    std::vector<Bitmap> acquireAll()
    {
        // Without transfer-ready, no picture is returned. count starts at 1 so the loop runs once,
        // and after that it follows what each endTransfer reports. A transfer that does not finish
        // stops the loop without ending that transfer.
        std::vector<Bitmap> images;
        if (waitForSourceMessage() != MSG_XFERREADY) return images;
        int count = 1;
        while (count != 0) {
            Bitmap b;
            if (nativeTransfer(&b) != TWRC_XFERDONE) break;
            images.push_back(std::move(b));
            endTransfer(&count);
        }
        return images;
    }

    // These are public so tests can read the Id and ProductName the manager filled in.
    TW_IDENTITY app{};
    TW_IDENTITY src{};
    TW_USERINTERFACE ui{};
    // Never shown; only its address is used, as the parent handle.
    QWidget window;

protected:
    // Each event is wrapped with TWMessage set to MSG_NULL. A message the source sets is kept for
    // waitForSourceMessage; the latest one wins. The event is consumed, and never reaches its
    // target, only when the source answers TWRC_DSEVENT.
    bool eventFilter(QObject*, QEvent* event) override
    {
        TW_EVENT e{event, MSG_NULL};
        const TW_UINT16 rc = source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &e);
        if (e.TWMessage != MSG_NULL) m_message = e.TWMessage;
        return rc == TWRC_DSEVENT;
    }

private:
    // This handle comes from dlopen and is closed in the destructor.
    void* m_library = nullptr;
    DSMENTRYPROC m_entry = nullptr;
    // Written by eventFilter and read by waitForSourceMessage.
    TW_UINT16 m_message = MSG_NULL;
};

} // namespace

// Qt Test runs initTestCase once, then init before each test function in declaration order.
// transferMatchesWhatSaneReports runs once for each row of its data function.
class SourceManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sequenceRulesAndListing();
    void transferMatchesWhatSaneReports_data();
    void transferMatchesWhatSaneReports();
    void threePassEqualsOnePass();
    void transferCountAndPendingTransfers();
    void capabilityNegotiation();
    void cancelledAndFailedTransfers();
    void userSelectRemembersTheChoice();
    void scanDialogScansAndCancels();
    void scannerThatStopsAnsweringIsLeftBehind();

private:
    // Created before anything starts SANE and kept for the whole run. Each test's options go
    // through it.
    std::unique_ptr<SaneTestConfig> m_sane;
    // Holds the copy of the manager that every Application loads. Its folder also receives
    // twain.ini.
    std::unique_ptr<TwainModuleDir> m_module;
};

void SourceManagerTest::initTestCase()
{
    // This must come first: SaneTestConfig sets SANE_CONFIG_DIR, which SANE reads only once.
    m_sane = std::make_unique<SaneTestConfig>();
    m_module = std::make_unique<TwainModuleDir>();
    // On failure the message names where the staged manager was expected.
    QVERIFY2(QFile::exists(m_module->managerPath()), qPrintable(TwainModuleDir::stagedManager()));
}

void SourceManagerTest::init()
{
    // test.conf is read each time SANE starts, so resetting it keeps one test's options out of the
    // next.
    m_sane->setOptions({});
}

void SourceManagerTest::sequenceRulesAndListing()
{
    Application a(m_module->managerPath());
    QVERIFY(a.loaded());

    // Nothing works before the manager is open for this application.
    TW_IDENTITY id{};
    // Before the manager is opened, even listing fails, with a sequence error.
    QCOMPARE(a.manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
    QCOMPARE(a.managerCondition(), TWCC_SEQERROR);

    QCOMPARE(a.openManager(), TWRC_SUCCESS);
    QVERIFY(a.app.Id != 0);
    QCOMPARE(a.openManager(), TWRC_FAILURE); // already open
    QCOMPARE(a.managerCondition(), TWCC_SEQERROR);

    QStringList names;
    // Lists with MSG_GETFIRST and then MSG_GETNEXT until a call stops succeeding. The test
    // configuration declares two devices, so exactly test:0 and test:1 are expected.
    for (TW_UINT16 msg = MSG_GETFIRST; a.manager(DG_CONTROL, DAT_IDENTITY, msg, &id) == TWRC_SUCCESS;
         msg = MSG_GETNEXT)
        names << QString::fromLatin1(id.ProductName);
    QCOMPARE(names, QStringList({QStringLiteral("test:0"), QStringLiteral("test:1")}));
    // Asking again past the end still answers end of list.
    QCOMPARE(a.manager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
    // id still holds what the last listing call left in it.
    QCOMPARE(id.SupportedGroups, DG_CONTROL | DG_IMAGE);

    // Sources: an unknown name, then the default, and the order of enabling and closing.
    QCOMPARE(a.openSource("no-such-scanner:7"), TWRC_FAILURE);
    // An unknown name gives TWCC_NODS, not a sequence error.
    QCOMPARE(a.managerCondition(), TWCC_NODS);
    QCOMPARE(a.openSource(), TWRC_SUCCESS);
    QCOMPARE(QByteArray(a.src.ProductName), QByteArray("test:0"));
    // The source gets an Id of its own, distinct from the application's.
    QVERIFY(a.src.Id != 0 && a.src.Id != a.app.Id);
    QCOMPARE(a.closeManager(), TWRC_FAILURE); // a source is still open
    QCOMPARE(a.managerCondition(), TWCC_SEQERROR);
    QCOMPARE(a.disable(), TWRC_FAILURE);
    QCOMPARE(a.sourceCondition(), TWCC_SEQERROR);
    Bitmap unused;
    QCOMPARE(a.nativeTransfer(&unused), TWRC_FAILURE); // not before transfer-ready
    QCOMPARE(a.sourceCondition(), TWCC_SEQERROR);
    // An operation the source does not handle is a protocol error, told apart from a call made in
    // the wrong state.
    QCOMPARE(a.source(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &id), TWRC_FAILURE);
    QCOMPARE(a.sourceCondition(), TWCC_BADPROTOCOL);

    // With no user interface the source starts scanning by itself; it is disabled again here
    // before any transfer.
    QCOMPARE(a.enable(false), TWRC_SUCCESS);
    QCOMPARE(a.closeSource(), TWRC_FAILURE); // enabled sources are disabled first
    QCOMPARE(a.managerCondition(), TWCC_SEQERROR);
    QCOMPARE(a.disable(), TWRC_SUCCESS);
    QCOMPARE(a.closeSource(), TWRC_SUCCESS);
    QCOMPARE(a.closeManager(), TWRC_SUCCESS);
    // Once closed, the manager rejects listing again, as it did before it was opened.
    QCOMPARE(a.manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
}

void SourceManagerTest::transferMatchesWhatSaneReports_data()
{
    QTest::addColumn<QStringList>("options");
    // Every mode must arrive as 24-bit colour, so grey and line art are checked as equal blue,
    // green and red bytes.
    QTest::addColumn<int>("expectedGrey"); // every pixel's value, -1 for a picture with colours

    QTest::newRow("grey 8 bits, black")
        << QStringList{QStringLiteral("mode Gray"), QStringLiteral("depth 8")} << 0;
    QTest::newRow("grey 16 bits, white")
        << QStringList{QStringLiteral("mode Gray"), QStringLiteral("depth 16"),
                       QStringLiteral("test-picture \"Solid white\"")}
        << 255;
    // Line art's black arrives as 0 in all three bytes.
    QTest::newRow("line art: a set bit is black")
        << QStringList{QStringLiteral("mode Gray"), QStringLiteral("depth 1")} << 0;
    QTest::newRow("line art: a clear bit is white")
        << QStringList{QStringLiteral("mode Gray"), QStringLiteral("depth 1"),
                       QStringLiteral("test-picture \"Solid white\"")}
        << 255;
    QTest::newRow("colour 8 bits at 75 dpi")
        << QStringList{QStringLiteral("mode Color"), QStringLiteral("resolution 75"),
                       QStringLiteral("test-picture \"Color pattern\"")}
        << -1;
    // 16-bit white must come out as 255, the largest 8-bit value.
    QTest::newRow("colour 16 bits, white")
        << QStringList{QStringLiteral("mode Color"), QStringLiteral("depth 16"),
                       QStringLiteral("test-picture \"Solid white\"")}
        << 255;
}

void SourceManagerTest::transferMatchesWhatSaneReports()
{
    QFETCH(QStringList, options);
    QFETCH(int, expectedGrey);
    // The options are written before SANE is started below, because the test backend reads them at
    // each start.
    m_sane->setOptions(options);
    SANE_Parameters reported{};
    // Measured with SANE alone before any manager session opens, as SaneReportedParameters
    // requires.
    QVERIFY(SaneReportedParameters("test:0", &reported));

    Application a(m_module->managerPath());
    QCOMPARE(a.openManager(), TWRC_SUCCESS);
    QCOMPARE(a.openSource("test:0"), TWRC_SUCCESS);
    QCOMPARE(a.enable(false), TWRC_SUCCESS);
    const std::vector<Bitmap> images = a.acquireAll();
    // After the only transfer, the source asks to be closed.
    QCOMPARE(a.waitForSourceMessage(), MSG_CLOSEDSREQ);
    QCOMPARE(a.disable(), TWRC_SUCCESS);
    QCOMPARE(a.closeSource(), TWRC_SUCCESS);
    QCOMPARE(a.closeManager(), TWRC_SUCCESS);

    QCOMPARE(images.size(), std::size_t(1));
    const Bitmap& b = images.front();
    QCOMPARE(b.bitCount, 24);
    QCOMPARE(b.width, reported.pixels_per_line);
    QCOMPARE(b.height, reported.lines);
    QVERIFY(!b.pixels.empty());
    if (expectedGrey >= 0) {
        // Samples the top-left, top-right, centre and bottom-left pixels, covering both ends of
        // the bottom-up row order.
        for (auto [x, y] :
             {std::pair{0, 0}, {b.width - 1, 0}, {b.width / 2, b.height / 2}, {0, b.height - 1}}) {
            const std::uint8_t* p = b.pixel(x, y);
            QCOMPARE(int(p[0]), expectedGrey);
            QCOMPARE(int(p[1]), expectedGrey);
            QCOMPARE(int(p[2]), expectedGrey);
        }
    } else {
        // Packs each pixel of the middle row into one number; more than three distinct values
        // shows a pattern rather than a flat fill.
        std::set<std::uint32_t> colours;
        for (int x = 0; x < b.width; ++x) {
            const std::uint8_t* p = b.pixel(x, b.height / 2);
            colours.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
        }
        QVERIFY(colours.size() > 3);
    }
}

void SourceManagerTest::threePassEqualsOnePass()
{
    // A three-pass scanner sends red, green and blue as separate frames; the picture is the same.
    std::vector<Bitmap> pictures;
    // The first pass gives the one-pass picture and the second the three-pass picture. A fresh
    // Application each time loads the library and starts SANE again with the new options.
    for (const char* threePass : {"false", "true"}) {
        m_sane->setOptions({QStringLiteral("mode Color"), QStringLiteral("test-picture \"Color pattern\""),
                            QStringLiteral("three-pass %1").arg(QLatin1String(threePass))});
        Application a(m_module->managerPath());
        QCOMPARE(a.openManager(), TWRC_SUCCESS);
        QCOMPARE(a.openSource("test:0"), TWRC_SUCCESS);
        QCOMPARE(a.enable(false), TWRC_SUCCESS);
        std::vector<Bitmap> images = a.acquireAll();
        QCOMPARE(images.size(), std::size_t(1));
        pictures.push_back(std::move(images.front()));
        // These return codes are left unchecked; only the two pictures are compared.
        a.waitForSourceMessage();
        a.disable();
        a.closeSource();
        a.closeManager();
    }
    QCOMPARE(pictures[1].width, pictures[0].width);
    QCOMPARE(pictures[1].height, pictures[0].height);
    QVERIFY(pictures[1].pixels == pictures[0].pixels);
}

void SourceManagerTest::transferCountAndPendingTransfers()
{
    Application a(m_module->managerPath());
    QCOMPARE(a.openManager(), TWRC_SUCCESS);
    QCOMPARE(a.openSource(), TWRC_SUCCESS);
    // The count must be set before enabling; capabilityNegotiation shows it is refused afterwards.
    QCOMPARE(a.setTransferCount(3), TWRC_SUCCESS);
    QCOMPARE(a.enable(false), TWRC_SUCCESS);
    QCOMPARE(a.waitForSourceMessage(), MSG_XFERREADY);

    TW_PENDINGXFERS pending{};
    QCOMPARE(a.source(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    // Before any transfer, all three are pending.
    QCOMPARE(int(pending.Count), 3);
    Bitmap b;
    int count = -1;
    QCOMPARE(a.nativeTransfer(&b), TWRC_XFERDONE);
    QCOMPARE(a.endTransfer(&count), TWRC_SUCCESS);
    QCOMPARE(count, 2);
    // Ending a transfer while none is made skips the next one.
    QCOMPARE(a.endTransfer(&count), TWRC_SUCCESS);
    QCOMPARE(count, 1);
    QCOMPARE(a.nativeTransfer(&b), TWRC_XFERDONE);
    QCOMPARE(a.endTransfer(&count), TWRC_SUCCESS);
    QCOMPARE(count, 0);
    // With nothing pending the source has left the transfer states, so a further end is a sequence
    // error.
    QCOMPARE(a.endTransfer(&count), TWRC_FAILURE); // the batch is over
    QCOMPARE(a.sourceCondition(), TWCC_SEQERROR);
    QCOMPARE(a.waitForSourceMessage(), MSG_CLOSEDSREQ);
    QCOMPARE(a.disable(), TWRC_SUCCESS);
    QCOMPARE(a.closeSource(), TWRC_SUCCESS);
    QCOMPARE(a.closeManager(), TWRC_SUCCESS);
}

void SourceManagerTest::capabilityNegotiation()
{
    Application a(m_module->managerPath());
    QCOMPARE(a.openManager(), TWRC_SUCCESS);
    QCOMPARE(a.openSource(), TWRC_SUCCESS);

    // Zero and -2 are refused as bad values.
    QCOMPARE(a.setTransferCount(0), TWRC_FAILURE);
    QCOMPARE(a.sourceCondition(), TWCC_BADVALUE);
    QCOMPARE(a.setTransferCount(-2), TWRC_FAILURE);
    QCOMPARE(a.setTransferCount(5), TWRC_SUCCESS);

    TW_CAPABILITY cap{CAP_XFERCOUNT, 0, nullptr};
    // The source allocates the answer's container, and the test releases it with std::free.
    QCOMPARE(a.source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    QCOMPARE(cap.ConType, TWON_ONEVALUE);
    QVERIFY(cap.hContainer);
    QCOMPARE(int(static_cast<TW_ONEVALUE*>(cap.hContainer)->Item), 5);
    std::free(cap.hContainer);

    TW_CAPABILITY unknown{0x1101 /* brightness */, 0, nullptr};
    QCOMPARE(a.source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &unknown), TWRC_FAILURE);
    QCOMPARE(a.sourceCondition(), TWCC_CAPUNSUPPORTED);

    QCOMPARE(a.enable(false), TWRC_SUCCESS);
    // Once enabled, setting a capability is a sequence error.
    QCOMPARE(a.setTransferCount(1), TWRC_FAILURE); // negotiation belongs before enabling
    QCOMPARE(a.sourceCondition(), TWCC_SEQERROR);
    QCOMPARE(a.disable(), TWRC_SUCCESS);
    QCOMPARE(a.closeSource(), TWRC_SUCCESS);
    QCOMPARE(a.closeManager(), TWRC_SUCCESS);
}

void SourceManagerTest::cancelledAndFailedTransfers()
{
    // The scanner cancels: no bitmap, the transfer still has to be ended, and the batch is over.
    m_sane->setOptions({QStringLiteral("read-status-code \"SANE_STATUS_CANCELLED\"")});
    {
        Application a(m_module->managerPath());
        QCOMPARE(a.openManager(), TWRC_SUCCESS);
        QCOMPARE(a.openSource(), TWRC_SUCCESS);
        // Two transfers are asked for, yet after the cancelled one the count is 0: a cancel ends
        // the whole batch.
        QCOMPARE(a.setTransferCount(2), TWRC_SUCCESS);
        QCOMPARE(a.enable(false), TWRC_SUCCESS);
        QCOMPARE(a.waitForSourceMessage(), MSG_XFERREADY);
        Bitmap b;
        QCOMPARE(a.nativeTransfer(&b), TWRC_CANCEL);
        QVERIFY(b.pixels.empty());
        QCOMPARE(a.disable(), TWRC_FAILURE); // state 7: the transfer must be ended first
        int count = -1;
        QCOMPARE(a.endTransfer(&count), TWRC_SUCCESS);
        QCOMPARE(count, 0);
        QCOMPARE(a.waitForSourceMessage(), MSG_CLOSEDSREQ);
        QCOMPARE(a.disable(), TWRC_SUCCESS);
        QCOMPARE(a.closeSource(), TWRC_SUCCESS);
        QCOMPARE(a.closeManager(), TWRC_SUCCESS);
    }
    // A jam fails the transfer and names the cause; the transfer stays pending until reset.
    m_sane->setOptions({QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")});
    {
        Application a(m_module->managerPath());
        QCOMPARE(a.openManager(), TWRC_SUCCESS);
        QCOMPARE(a.openSource(), TWRC_SUCCESS);
        QCOMPARE(a.enable(false), TWRC_SUCCESS);
        QCOMPARE(a.waitForSourceMessage(), MSG_XFERREADY);
        Bitmap b;
        // A jam fails the transfer, and the source's condition gives the cause.
        QCOMPARE(a.nativeTransfer(&b), TWRC_FAILURE);
        QCOMPARE(a.sourceCondition(), TWCC_PAPERJAM);
        QCOMPARE(a.nativeTransfer(&b), TWRC_FAILURE); // still state 6: asking again is allowed
        TW_PENDINGXFERS pending{};
        // A reset clears what is pending, and the source then asks to be closed.
        QCOMPARE(a.source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
        QCOMPARE(int(pending.Count), 0);
        QCOMPARE(a.waitForSourceMessage(), MSG_CLOSEDSREQ);
        QCOMPARE(a.disable(), TWRC_SUCCESS);
        QCOMPARE(a.closeSource(), TWRC_SUCCESS);
        QCOMPARE(a.closeManager(), TWRC_SUCCESS);
    }
}

// The selection dialog runs modally inside the MSG_USERSELECT call. Each action is therefore set
// up beforehand with WhenModalDialog, which polls for the dialog while that call blocks.
void SourceManagerTest::userSelectRemembersTheChoice()
{
    Application a(m_module->managerPath());
    QCOMPARE(a.openManager(), TWRC_SUCCESS);

    // Cancelled: nothing chosen.
    WhenModalDialog(this, [](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); });
    // The reject in the line above is queued, so it runs after the polling callback has returned.
    TW_IDENTITY chosen{};
    QCOMPARE(a.manager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_CANCEL);

    // The second scanner chosen: it becomes the default, also for the next session.
    WhenModalDialog(this, [](QWidget* dialog) {
        // Only a dialog with both named widgets and exactly two scanners is acted on; otherwise
        // the callback does nothing.
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("sourceList"));
        auto* select = dialog->findChild<QPushButton*>(QStringLiteral("selectButton"));
        if (list && select && list->count() == 2) {
            list->setCurrentRow(1);
            select->click();
        }
    });
    // Cleared so the name checked below can only come from this call.
    std::memset(&chosen, 0, sizeof chosen);
    QCOMPARE(a.manager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_SUCCESS);
    QCOMPARE(QByteArray(chosen.ProductName), QByteArray("test:1"));
    QCOMPARE(a.closeManager(), TWRC_SUCCESS);

    // The choice is stored in the module folder's twain.ini, under the group Default source and
    // the key device.
    QCOMPARE(QSettings(m_module->path() + QStringLiteral("/twain.ini"), QSettings::IniFormat)
                 .value(QStringLiteral("Default source/device"))
                 .toString(),
             QStringLiteral("test:1"));
    // A second Application loads the manager anew, so the default has to come from twain.ini.
    Application b(m_module->managerPath());
    QCOMPARE(b.openManager(), TWRC_SUCCESS);
    TW_IDENTITY fallback{};
    QCOMPARE(b.manager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &fallback), TWRC_SUCCESS);
    QCOMPARE(QByteArray(fallback.ProductName), QByteArray("test:1"));
    QCOMPARE(b.openSource(), TWRC_SUCCESS);
    QCOMPARE(QByteArray(b.src.ProductName), QByteArray("test:1"));
    QCOMPARE(b.closeSource(), TWRC_SUCCESS);
    QCOMPARE(b.closeManager(), TWRC_SUCCESS);
    // Removing the file lets the default go back to the first scanner for whatever runs next.
    QFile::remove(m_module->path() + QStringLiteral("/twain.ini"));
}

void SourceManagerTest::scanDialogScansAndCancels()
{
    // The 150 dpi size is measured, then the options are reset, so the resolution used later must
    // come from the dialog.
    m_sane->setOptions({QStringLiteral("resolution 150")});
    SANE_Parameters at150dpi{};
    QVERIFY(SaneReportedParameters("test:0", &at150dpi));
    m_sane->setOptions({});

    Application a(m_module->managerPath());
    QCOMPARE(a.openManager(), TWRC_SUCCESS);
    QCOMPARE(a.openSource("test:0"), TWRC_SUCCESS);
    // With the user interface shown, the dialog is already visible when enable returns.
    QCOMPARE(a.enable(true), TWRC_SUCCESS);
    auto findDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("ScanDialog") && w->isVisible()) return w;
        }
        return static_cast<QWidget*>(nullptr);
    };
    QWidget* dialog = findDialog();
    QVERIFY(dialog);
    // The dialog is no child of the application's window, which is disabled while it shows.
    QVERIFY(dialog->parentWidget() == nullptr);

    // Cancel before scanning: the source asks to be closed; closing it takes the dialog away.
    dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    // A cancel before scanning needs no transfer handling; the source only asks to be closed.
    QCOMPARE(a.waitForSourceMessage(), MSG_CLOSEDSREQ);
    QCOMPARE(a.disable(), TWRC_SUCCESS);
    QVERIFY(!findDialog());

    // Scan: transfer-ready comes after the click, and the picture has the chosen resolution.
    QCOMPARE(a.enable(true), TWRC_SUCCESS);
    dialog = findDialog();
    QVERIFY(dialog);
    auto* resolution = dialog->findChild<QComboBox*>(QStringLiteral("resolutionBox"));
    QVERIFY(resolution);
    // findData looks for an item whose data is 150 and returns -1 if none exists.
    const int at150 = resolution->findData(150);
    QVERIFY(at150 >= 0);
    resolution->setCurrentIndex(at150);
    // For 200 ms no message may arrive, showing that choosing a resolution does not start a scan.
    QCOMPARE(a.waitForSourceMessage(200), MSG_NULL);
    dialog->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
    Bitmap b;
    QCOMPARE(a.waitForSourceMessage(), MSG_XFERREADY);
    QCOMPARE(a.nativeTransfer(&b), TWRC_XFERDONE);
    QCOMPARE(b.width, at150dpi.pixels_per_line);
    QCOMPARE(b.height, at150dpi.lines);
    int count = -1;
    QCOMPARE(a.endTransfer(&count), TWRC_SUCCESS);
    QCOMPARE(a.waitForSourceMessage(), MSG_CLOSEDSREQ);
    QCOMPARE(a.disable(), TWRC_SUCCESS);
    QCOMPARE(a.closeSource(), TWRC_SUCCESS);
    QCOMPARE(a.closeManager(), TWRC_SUCCESS);
}

// Because QApplication is included, QTEST_MAIN builds a QApplication, which the dialogs and
// widgets need.
QTEST_MAIN(SourceManagerTest)
#include "source_manager_test.moc"

void SourceManagerTest::scannerThatStopsAnsweringIsLeftBehind()
{
    // A slow scan whose session then stops answering altogether (stopped, as a hung backend would
    // be): Cancel still ends the transfer, the session is killed, and the next scan works.
    m_sane->setOptions({QStringLiteral("resolution 600"), QStringLiteral("read-delay true"),
                        QStringLiteral("read-delay-duration 50000")});
    // Finds the scan dialog by its object name among the visible top-level widgets, or returns
    // null.
    auto scanDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("ScanDialog") && w->isVisible()) return w;
        }
        return static_cast<QWidget*>(nullptr);
    };
    Application a(m_module->managerPath());
    QCOMPARE(a.openManager(), TWRC_SUCCESS);
    QCOMPARE(a.openSource("test:0"), TWRC_SUCCESS);
    QCOMPARE(a.enable(true), TWRC_SUCCESS);
    QVERIFY(scanDialog());
    // Enabling starts exactly one scanner session process as a child of this test.
    const std::vector<pid_t> sessions = ScannerSessions();
    QCOMPARE(sessions.size(), std::size_t(1));
    const pid_t hung = sessions.front();
    scanDialog()->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
    QCOMPARE(a.waitForSourceMessage(), MSG_XFERREADY);
    // SIGSTOP freezes the session mid-scan, then Cancel is clicked. The timer can only fire if the
    // transfer below keeps processing events while it waits for data.
    QTimer::singleShot(300, this, [hung, scanDialog] {
        ::kill(hung, SIGSTOP);
        scanDialog()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    Bitmap b;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(a.nativeTransfer(&b), TWRC_CANCEL);
    // Failing this check prints the elapsed milliseconds.
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(b.pixels.empty());
    // kill with signal 0 fails only when no such process exists; a killed child that was never
    // reaped would still answer.
    QVERIFY(::kill(hung, 0) != 0); // killed and reaped
    int count = -1;
    QCOMPARE(a.endTransfer(&count), TWRC_SUCCESS);
    QCOMPARE(a.waitForSourceMessage(), MSG_CLOSEDSREQ);
    QCOMPARE(a.disable(), TWRC_SUCCESS);

    // The same source scans again, in a fresh session with the device opened anew.
    m_sane->setOptions({});
    QCOMPARE(a.enable(true), TWRC_SUCCESS);
    QVERIFY(scanDialog());
    scanDialog()->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
    QCOMPARE(a.waitForSourceMessage(), MSG_XFERREADY);
    QCOMPARE(a.nativeTransfer(&b), TWRC_XFERDONE);
    QVERIFY(!b.pixels.empty());
    QCOMPARE(a.endTransfer(&count), TWRC_SUCCESS);
    QCOMPARE(a.waitForSourceMessage(), MSG_CLOSEDSREQ);
    QCOMPARE(a.disable(), TWRC_SUCCESS);
    QCOMPARE(a.closeSource(), TWRC_SUCCESS);
    QCOMPARE(a.closeManager(), TWRC_SUCCESS);
    // Closing the source and the manager leaves no session process behind.
    QVERIFY(ScannerSessions().empty());
}
