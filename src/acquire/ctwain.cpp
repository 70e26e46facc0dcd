/*
 * Drives an image acquisition session through the TWAIN source manager, which is loaded at run
 * time from a shared library. Every call goes through Call, which records the return and condition
 * codes, writes a readable failure text, and moves the tracked session state (1 to 7, as in the
 * standard). Acquire raises the state step by step, then runs a local event loop in which an
 * application-wide filter offers each event to the enabled source. Transfer and close messages are
 * queued and handled one at a time, and DropToState undoes the states one by one.
 */
#include "ctwain.h"

#include "app_paths.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// How often a native transfer that failed is asked for again before the batch is given up.
constexpr int kTransferAttempts = 3;
// A bitmap larger than this is refused: no source of ours hands one over.
constexpr std::size_t kMaxBitmapBytes = std::size_t(1) << 30;

// The program's identity towards the source manager.
TW_IDENTITY applicationIdentity()
{
    // Id 0 leaves the identifier for the manager to assign. SupportedGroups announces control and
    // image calls only.
    TW_IDENTITY id{};
    id.Id = 0;
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    std::strcpy(id.Version.Info, "<?>");
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 6;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(id.Manufacturer, "<?>");
    std::strcpy(id.ProductFamily, "<?>");
    std::strcpy(id.ProductName, "<?>");
    return id;
}

// Reads a little-endian 32-bit value byte by byte, so the bitmap header needs no alignment.
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

QString tripletName(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg)
{
    // Looks a value up in a small list, or else prints it as four hex digits (258 gives 0x0102),
    // so an unknown code still identifies the call.
    auto name = [](int value, std::initializer_list<std::pair<int, const char*>> names) {
        for (const auto& [v, text] : names) {
            if (v == value) return QString::fromLatin1(text);
        }
        return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
    };
    return name(int(dg), {{DG_CONTROL, "control"}, {DG_IMAGE, "image"}}) + QStringLiteral(" / ") +
           name(dat, {{DAT_CAPABILITY, "capability"},
                      {DAT_EVENT, "event"},
                      {DAT_IDENTITY, "identity"},
                      {DAT_PARENT, "parent"},
                      {DAT_PENDINGXFERS, "pending transfers"},
                      {DAT_STATUS, "status"},
                      {DAT_USERINTERFACE, "user interface"},
                      {DAT_IMAGENATIVEXFER, "native transfer"}}) +
           QStringLiteral(" / ") +
           name(msg, {{MSG_GET, "get"},
                      {MSG_GETCURRENT, "get current"},
                      {MSG_GETDEFAULT, "get default"},
                      {MSG_GETFIRST, "get first"},
                      {MSG_GETNEXT, "get next"},
                      {MSG_SET, "set"},
                      {MSG_RESET, "reset"},
                      {MSG_OPENDSM, "open source manager"},
                      {MSG_CLOSEDSM, "close source manager"},
                      {MSG_OPENDS, "open source"},
                      {MSG_CLOSEDS, "close source"},
                      {MSG_USERSELECT, "user select"},
                      {MSG_DISABLEDS, "disable source"},
                      {MSG_ENABLEDS, "enable source"},
                      {MSG_PROCESSEVENT, "process event"},
                      {MSG_ENDXFER, "end transfer"}});
}

} // namespace

// Offers every event of the application to the enabled source, as the standard's modal loop does
// with every window message.
class CTwain::EventOffer : public QObject
{
public:
    explicit EventOffer(CTwain* owner) : m_owner(owner) {}

protected:
    // Returning true stops Qt from delivering an event that the source claimed as its own.
    bool eventFilter(QObject*, QEvent* event) override { return m_owner->OfferEvent(event); }

private:
    CTwain* m_owner;
};

CTwain::CTwain() : m_appIdentity(applicationIdentity()) {}

// Shutdown passes no window. A session whose manager is open therefore stops at state 3, and the
// library is unloaded only from state 2 or below.
CTwain::~CTwain()
{
    Shutdown();
}

// The manager library is looked for in the module directory, with exactly one slash between the
// directory and the file name.
QString CTwain::ManagerPath()
{
    const QString dir = ModuleDir();
    return dir.endsWith(QLatin1Char('/')) ? dir + QStringLiteral("TWAIN_32.DLL")
                                          : dir + QStringLiteral("/TWAIN_32.DLL");
}

// A return code not listed here prints as its number.
QString CTwain::ReturnCodeName(TW_UINT16 rc)
{
    switch (rc) {
    case TWRC_SUCCESS:
        return QStringLiteral("success");
    case TWRC_FAILURE:
        return QStringLiteral("failure");
    case TWRC_CHECKSTATUS:
        return QStringLiteral("check status");
    case TWRC_CANCEL:
        return QStringLiteral("cancel");
    case TWRC_DSEVENT:
        return QStringLiteral("source event");
    case TWRC_NOTDSEVENT:
        return QStringLiteral("not a source event");
    case TWRC_XFERDONE:
        return QStringLiteral("transfer done");
    case TWRC_ENDOFLIST:
        return QStringLiteral("end of list");
    default:
        return QStringLiteral("return code %1").arg(rc);
    }
}

QString CTwain::ConditionCodeName(TW_UINT16 cc)
{
    switch (cc) {
    case TWCC_SUCCESS:
        return QStringLiteral("success");
    case TWCC_BUMMER:
        return QStringLiteral("general failure");
    case TWCC_LOWMEMORY:
        return QStringLiteral("not enough memory");
    case TWCC_NODS:
        return QStringLiteral("no such source");
    case TWCC_MAXCONNECTIONS:
        return QStringLiteral("source in use");
    case TWCC_OPERATIONERROR:
        return QStringLiteral("operation error");
    case TWCC_BADCAP:
    case TWCC_CAPUNSUPPORTED:
        return QStringLiteral("capability not supported");
    case TWCC_CAPBADOPERATION:
        return QStringLiteral("capability operation not supported");
    case TWCC_CAPSEQERROR:
        return QStringLiteral("capability out of sequence");
    case TWCC_BADPROTOCOL:
        return QStringLiteral("operation not supported");
    case TWCC_BADVALUE:
        return QStringLiteral("bad value");
    case TWCC_SEQERROR:
        return QStringLiteral("operation out of sequence");
    case TWCC_BADDEST:
        return QStringLiteral("unknown destination");
    case TWCC_DENIED:
        return QStringLiteral("access denied");
    case TWCC_PAPERJAM:
        return QStringLiteral("paper jam");
    case TWCC_CHECKDEVICEONLINE:
        return QStringLiteral("check that the device is on and connected");
    default:
        return QStringLiteral("condition %1").arg(cc);
    }
}

// OnStateChange hears only real changes, so a repeated transition to the same state stays silent.
void CTwain::SetState(int state)
{
    if (state == m_state) return;
    m_state = state;
    OnStateChange(state);
}

// Example: a failed open-source call with the condition "no such source" reads "control / identity
// / open source: failure (no such source)".
void CTwain::NoteFailure(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg)
{
    m_lastFailure = QStringLiteral("%1: %2").arg(tripletName(dg, dat, msg), ReturnCodeName(m_returnCode));
    if (m_conditionCode != TWCC_SUCCESS)
        m_lastFailure += QStringLiteral(" (%1)").arg(ConditionCodeName(m_conditionCode));
}

bool CTwain::CallManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    return Call(nullptr, dg, dat, msg, data);
}

bool CTwain::CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    return Call(&m_source, dg, dat, msg, data);
}

// A null dest addresses the manager itself; &m_source addresses the opened source.
bool CTwain::Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (!m_entry) {
        m_returnCode = TWRC_FAILURE;
        m_lastFailure = QStringLiteral("the TWAIN source manager is not loaded");
        return false;
    }
    m_returnCode = m_entry(&m_appIdentity, dest, dg, dat, msg, data);
    // The condition says why a call failed; a failed status call has none, and a failed event
    // offer is routine.
    if (m_returnCode == TWRC_FAILURE && dat != DAT_STATUS && dat != DAT_EVENT) {
        TW_STATUS status{};
        // The status query goes to the same destination. If the query fails too, the condition is
        // set to success, so the failure text carries only the return code.
        m_conditionCode =
            m_entry(&m_appIdentity, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS
                ? status.ConditionCode
                : TWCC_SUCCESS;
        NoteFailure(dg, dat, msg);
    }
    // Runs after every call, failed ones included, because some transitions depend on something
    // other than success: an event's message, or a transfer that ended in cancel.
    ApplyTransition(dg, dat, msg, data);
    return m_returnCode == TWRC_SUCCESS;
}

void CTwain::ApplyTransition(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    const bool ok = m_returnCode == TWRC_SUCCESS;
    if (dg == DG_IMAGE) {
        // A native transfer that finished or was cancelled moves the session to state 7, where
        // EndTransfer must come before the next transfer.
        if (dat == DAT_IMAGENATIVEXFER && msg == MSG_GET &&
            (m_returnCode == TWRC_XFERDONE || m_returnCode == TWRC_CANCEL))
            SetState(7);
        return;
    }
    if (dg != DG_CONTROL) return;
    switch (dat) {
    case DAT_PARENT:
        if (ok && msg == MSG_OPENDSM)
            SetState(3);
        else if (ok && msg == MSG_CLOSEDSM)
            SetState(2);
        break;
    case DAT_IDENTITY:
        if (ok && msg == MSG_OPENDS)
            SetState(4);
        else if (ok && msg == MSG_CLOSEDS)
            SetState(3);
        break;
    case DAT_USERINTERFACE:
        if (ok && msg == MSG_ENABLEDS)
            SetState(5);
        else if (ok && msg == MSG_DISABLEDS)
            SetState(4);
        break;
    case DAT_EVENT:
        // Whatever the return code: the message is what tells the state.
        if (msg == MSG_PROCESSEVENT && data) {
            const TW_UINT16 message = static_cast<const TW_EVENT*>(data)->TWMessage;
            if (message == MSG_XFERREADY)
                SetState(6);
            else if (message == MSG_CLOSEDSREQ)
                SetState(5);
        }
        break;
    case DAT_PENDINGXFERS:
        // The source writes the remaining count into the structure. Example: Count 2 keeps state
        // 6, so TransferImages asks for another image; Count 0 returns the session to 5.
        if (ok && msg == MSG_ENDXFER)
            SetState(static_cast<const TW_PENDINGXFERS*>(data)->Count != 0 ? 6 : 5);
        else if (ok && msg == MSG_RESET)
            SetState(5);
        break;
    default:
        break;
    }
}

// Falls back to the owner widget, then to the active window when a widget application runs, and
// else to null.
QWidget* CTwain::ResolveParent(QWidget* parent) const
{
    if (parent) return parent;
    if (m_owner) return m_owner;
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

bool CTwain::LoadManager()
{
    // Already loaded once the state is 2 or above.
    if (m_state >= 2) return true;
    const QString path = ManagerPath();
    if (!QFileInfo::exists(path)) {
        m_lastFailure = QStringLiteral("%1 does not exist").arg(path);
        return false;
    }
    // RTLD_NOW resolves all symbols at load time, so a broken library fails here rather than in
    // the middle of a session; RTLD_LOCAL keeps its symbols away from other libraries.
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        m_lastFailure = QString::fromLocal8Bit(dlerror());
        return false;
    }
    auto entry = reinterpret_cast<DSMENTRYPROC>(dlsym(library, "DSM_Entry"));
    if (!entry) {
        m_lastFailure = QStringLiteral("%1 has no DSM_Entry").arg(path);
        dlclose(library);
        return false;
    }
    // Library and entry point are stored only after both were found, so a failed load never leaves
    // m_entry set.
    m_library = library;
    m_entry = entry;
    SetState(2);
    return true;
}

void CTwain::UnloadManager()
{
    if (m_library) dlclose(m_library);
    m_library = nullptr;
    m_entry = nullptr;
    SetState(1);
}

bool CTwain::OpenManager(QWidget* parent)
{
    // A manager that is already open is reused. The window handle is passed as a pointer to a
    // QObject pointer.
    if (m_state >= 3) return true;
    if (!LoadManager()) return false;
    TW_HANDLE window = static_cast<QObject*>(parent);
    return CallManager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window);
}

int CTwain::SelectSource(QWidget* parent)
{
    // The session is returned to the state it had before the dialog, as far as DropToState can
    // take it with this window.
    const int saved = m_state;
    QWidget* window = ResolveParent(parent);
    int result = 0;
    if (OpenManager(window)) {
        TW_IDENTITY chosen{};
        // The default source's identity is fetched so the selection dialog starts from it; only
        // the selection's own result is returned.
        CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen);
        result = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen) ? 1 : 0;
    } else {
        ReportError(0);
    }
    DropToState(saved, window);
    return result;
}

int CTwain::Acquire(QWidget* parent)
{
    if (m_loop) return 0; // an acquisition is already running
    // Where the session stood before Acquire, to drop back to once the loop ends.
    m_savedState = m_state;
    const int saved = m_savedState;
    QPointer<QWidget> window = ResolveParent(parent);
    m_giveUp = false;

    // The argument of ReportError tells which step failed: 0 opening the manager, 1 opening the
    // source or negotiating, 2 enabling it.
    if (m_state < 3 && !OpenManager(window)) {
        ReportError(0);
        DropToState(saved, window);
        return 0;
    }
    if (m_state < 4) {
        // A zeroed identity asks the manager for its default source.
        std::memset(&m_source, 0, sizeof m_source);
        std::memcpy(m_source.ProductName, m_sourceName.constData(),
                    std::min<std::size_t>(std::size_t(m_sourceName.size()), sizeof m_source.ProductName - 1));
        // Capabilities are negotiated right after the source opens, while the session is in state
        // 4.
        if (!CallManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source) || !NegotiateCapabilities()) {
            ReportError(1);
            DropToState(saved, window);
            return 0;
        }
    }
    if (m_state < 5) {
        // ModalUI 0 asks for a modeless interface. Modal behaviour comes from disabling the window
        // and running RunModalLoop.
        m_ui.ShowUI = m_showUI ? 1 : 0;
        m_ui.ModalUI = 0;
        // Window handles are QObject pointers on this platform.
        m_ui.hParent = static_cast<QObject*>(window.data());
        if (!CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui)) {
            ReportError(2);
            DropToState(saved, window);
            return 0;
        }
    }

    // The parent stays disabled while the loop runs. QPointer makes both calls skip a window that
    // was destroyed in the meantime.
    if (window) window->setEnabled(false);
    RunModalLoop();
    if (window) window->setEnabled(true);
    // The loop has ended, with the source disabled or the batch given up, and the session drops
    // back to where it started.
    DropToState(saved, window);
    return 1;
}

void CTwain::RunModalLoop()
{
    // The filter sits on the application object, so it sees events for every object. It is removed
    // before the stack-held filter object goes away.
    EventOffer offer(this);
    QCoreApplication::instance()->installEventFilter(&offer);
    QEventLoop loop;
    m_loop = &loop;
    // Ends when the source is no longer enabled, or when the application quits.
    if (m_state >= 5 && !m_giveUp) loop.exec();
    m_loop = nullptr;
    QCoreApplication::instance()->removeEventFilter(&offer);
}

bool CTwain::OfferEvent(QEvent* event)
{
    // Below state 5 there is no enabled source to offer events to.
    if (m_state < 5 || !m_entry) return false;
    // TWMessage starts as MSG_NULL; the source sets it when the event carries a message for the
    // application.
    TW_EVENT twEvent{event, MSG_NULL};
    CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &twEvent);
    const bool consumed = m_returnCode == TWRC_DSEVENT;
    if (twEvent.TWMessage == MSG_XFERREADY || twEvent.TWMessage == MSG_CLOSEDSREQ)
        HandleSourceMessage(twEvent.TWMessage);
    // The loop is quit from inside the filter once handling has left state 5 or given the batch
    // up.
    if (m_loop && (m_state < 5 || m_giveUp)) m_loop->quit();
    return consumed;
}

void CTwain::HandleSourceMessage(TW_UINT16 message)
{
    // A message that arrives while another is handled (an image's receiver may run a nested event
    // loop) waits for it to finish.
    m_messageQueue.push_back(message);
    if (m_handlingMessage) return;
    m_handlingMessage = true;
    while (!m_messageQueue.empty()) {
        const TW_UINT16 next = m_messageQueue.front();
        m_messageQueue.erase(m_messageQueue.begin());
        // A message that no longer fits the current state is dropped, for example a transfer-ready
        // that arrives after the source was disabled.
        if (next == MSG_XFERREADY && m_state == 6)
            TransferImages();
        else if (next == MSG_CLOSEDSREQ && m_state >= 4)
            OnCloseRequest();
    }
    m_handlingMessage = false;
}

// Accepts the source's settings as they are. Returning false makes Acquire report an open failure
// and back out.
bool CTwain::NegotiateCapabilities()
{
    return true;
}

void CTwain::TransferImages()
{
    // Counts consecutive transfers that brought no image; the loop runs while the source stays in
    // state 6.
    int failures = 0;
    do {
        TW_HANDLE handle = nullptr;
        CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        const bool done = m_returnCode == TWRC_XFERDONE;
        if (!done) handle = nullptr; // a handle is only valid with transfer done
        // In state 7, ending the transfer reads the pending count, which decides between state 6
        // (another image) and state 5.
        if (m_state == 7) {
            EndTransfer();
        } else if (!done && ++failures >= kTransferAttempts) {
            // The source keeps failing and keeps offering the transfer: give the batch up.
            CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pending);
            // A reset normally returns the session to 5. Still being in 6 means the source ignored
            // it, so the loop is left and RunModalLoop is told to stop.
            if (m_state == 6) {
                m_giveUp = true;
                break;
            }
        }
        // The image is taken and handed on only after its transfer has ended; a successful image
        // resets the failure count.
        if (handle) {
            failures = 0;
            if (PackedDib dib = TakeBitmap(handle); !dib.isNull()) ReceiveImage(std::move(dib));
        }
    } while (m_state == 6);
}

bool CTwain::EndTransfer()
{
    return CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &m_pending);
}

void CTwain::OnCloseRequest()
{
    // Disabling takes a state-5 session to 4, so the next line then closes the source within the
    // same request.
    if (m_state == 5) CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui);
    if (m_state == 4) CallManager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
}

void CTwain::ReceiveImage(PackedDib) {}

void CTwain::OnStateChange(int) {}

void CTwain::ReportError(int) {}

// Accepts only an uncompressed bitmap with a 40-byte header, a standard depth, a width and row
// count from 1 to 2^20 (a negative height means rows stored top-down), and a colour count that
// fits the depth.
PackedDib CTwain::TakeBitmap(TW_HANDLE handle)
{
    // The block comes from the source manager in this process; its header says how long it is.
    auto* bytes = static_cast<std::uint8_t*>(handle);
    PackedDib dib;
    const std::uint32_t headerSize = le32(bytes);
    const auto width = std::int32_t(le32(bytes + 4));
    const auto height = std::int32_t(le32(bytes + 8));
    const int bitCount = bytes[14] | bytes[15] << 8;
    const std::uint32_t compression = le32(bytes + 16);
    const std::uint32_t colorsUsed = le32(bytes + 32);
    const bool depthOk =
        bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
    if (headerSize == 40 && depthOk && compression == 0 && width > 0 && width <= (1 << 20) && rows > 0 &&
        rows <= (1 << 20) && (bitCount > 8 ? colorsUsed == 0 : colorsUsed <= (1u << bitCount))) {
        // Example: 8 bits with colorsUsed 0 gives a 256-entry table of 1024 bytes; above 8 bits,
        // no table is copied.
        const std::size_t table =
            bitCount > 8 ? 0 : 4 * std::size_t(colorsUsed ? colorsUsed : 1u << bitCount);
        // Rows are padded to whole 32-bit words. Example: 3 pixels at 24 bits is 72 bits, rounded
        // up to 96, so each row takes 12 bytes.
        const std::size_t rowSize = ((std::size_t(width) * std::size_t(bitCount) + 31) / 32) * 4;
        if (rowSize * std::size_t(rows) <= kMaxBitmapBytes) {
            const std::size_t size = 40 + table + rowSize * std::size_t(rows);
            dib = PackedDib(std::vector<std::uint8_t>(bytes, bytes + size));
        }
    }
    if (dib.isNull()) m_lastFailure = QStringLiteral("the source handed over a bitmap that is not one");
    // The handle is freed whether or not it held a valid bitmap, so callers must not use it
    // afterwards.
    std::free(handle);
    return dib;
}

// Each step undoes one state. The first call that fails stops the walk and returns false, leaving
// the session in whatever state that call left.
bool CTwain::DropToState(int target, QWidget* parent)
{
    while (m_state > target) {
        switch (m_state) {
        case 7:
            if (!EndTransfer()) return false;
            break;
        case 6:
            if (!CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pending)) return false;
            break;
        case 5:
            if (!CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui)) return false;
            break;
        case 4:
            if (!CallManager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source)) return false;
            break;
        case 3: {
            // Closing the manager needs the window it was opened with.
            if (!parent) return false;
            TW_HANDLE window = static_cast<QObject*>(parent);
            if (!CallManager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window)) return false;
            break;
        }
        default:
            // From state 2, unloading lands the session in state 1.
            UnloadManager();
            break;
        }
    }
    return true;
}

void CTwain::Shutdown()
{
    DropToState(1, nullptr);
}
