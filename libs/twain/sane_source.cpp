/*
 * Implements a TWAIN data source over one SANE device, answering the triplets passed to entry.
 * State goes from 4 to 5 on enable, to 6 when processEvent hands out the posted MSG_XFERREADY, and
 * to 7 after a native transfer. MSG_ENDXFER and MSG_RESET go back, and MSG_CLOSEDSREQ is posted
 * when a batch ends. Posted events carry the source id and a session counter that enable and
 * disable bump, so stale events are dropped. Scans run through runOffThread while m_busy refuses
 * other triplets. The optional ScanDialog reaches the source through hooks; failures store a
 * condition that takeCondition reads.
 */
#include "sane_source.h"

#include "sane_image.h"
#include "scan_dialog.h"
#include "source_event.h"
#include "off_thread.h"

#include <QApplication>
#include <QEventLoop>
#include <QWindow>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace {

void copyString(char (&to)[34], const QByteArray& from)
{
    std::memset(to, 0, sizeof to);
    // The field is zero-filled and at most 33 bytes are copied, so it always ends in a NUL: a
    // 40-byte name keeps its first 33.
    std::memcpy(to, from.constData(), std::min<std::size_t>(std::size_t(from.size()), sizeof to - 1));
}

} // namespace

// Unlisted statuses, SANE_STATUS_CANCELLED among them, become TWCC_OPERATIONERROR.
TW_UINT16 ConditionForSane(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_GOOD:
        return TWCC_SUCCESS;
    case SANE_STATUS_INVAL:
        return TWCC_NODS;
    case SANE_STATUS_ACCESS_DENIED:
        return TWCC_DENIED;
    case SANE_STATUS_DEVICE_BUSY:
    case SANE_STATUS_IO_ERROR:
    case SANE_STATUS_COVER_OPEN:
        return TWCC_CHECKDEVICEONLINE;
    case SANE_STATUS_JAMMED:
        return TWCC_PAPERJAM;
    case SANE_STATUS_NO_MEM:
        return TWCC_LOWMEMORY;
    default:
        return TWCC_OPERATIONERROR;
    }
}

TW_IDENTITY SaneSource::identityFor(const SaneDeviceInfo& device, TW_UINT32 id)
{
    TW_IDENTITY identity{};
    identity.Id = id;
    identity.Version = {1, 0, TWLG_USA, TWCY_USA, {}};
    copyString(identity.Version.Info, QByteArrayLiteral("SANE scanner"));
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 9;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copyString(identity.Manufacturer, device.vendor.isEmpty() ? QByteArrayLiteral("SANE") : device.vendor);
    copyString(identity.ProductFamily, device.model);
    // Names longer than the field are cut; the source manager matches such a cut name by prefix.
    copyString(identity.ProductName, device.name);
    return identity;
}

SaneSource::SaneSource(TW_UINT32 id, QObject* parent, DeviceLister lister)
    : m_defaultParent(parent), m_lister(std::move(lister))
{
    // Only the Id is known here; open fills in the rest once a scanner opens.
    m_identity.Id = id;
}

SaneSource::~SaneSource()
{
    // The QPointer is null if the dialog is already gone, and deleting null does nothing.
    delete m_dialog.data();
}

TW_UINT16 SaneSource::open(const SaneDeviceInfo& device)
{
    const SANE_Status status = m_device.open(device.name);
    if (status != SANE_STATUS_GOOD) return ConditionForSane(status);
    // The identity changes only after a successful open, and the existing Id is kept.
    m_identity = identityFor(device, m_identity.Id);
    return TWCC_SUCCESS;
}

TW_UINT16 SaneSource::fail(TW_UINT16 condition)
{
    m_condition = condition;
    return TWRC_FAILURE;
}

TW_UINT16 SaneSource::takeCondition()
{
    return std::exchange(m_condition, TWCC_SUCCESS);
}

TW_UINT16 SaneSource::entry(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // Events are handled before the busy and null checks, so the application can pass them on
    // during a scan. processEvent checks for null itself.
    if (dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
        return processEvent(static_cast<TW_EVENT*>(data));
    // While a scan runs, the application may only pass its events on (above).
    if (m_busy) return fail(TWCC_SEQERROR);
    if (!data) return fail(TWCC_BADVALUE);
    if (dg == DG_CONTROL && dat == DAT_USERINTERFACE) {
        if (msg == MSG_ENABLEDS) return enable(static_cast<const TW_USERINTERFACE*>(data));
        if (msg == MSG_DISABLEDS) return disable();
        return fail(TWCC_BADPROTOCOL);
    }
    if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS)
        return pendingTransfers(msg, static_cast<TW_PENDINGXFERS*>(data));
    if (dg == DG_CONTROL && dat == DAT_CAPABILITY) return capability(msg, static_cast<TW_CAPABILITY*>(data));
    if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && msg == MSG_GET)
        return nativeTransfer(static_cast<TW_HANDLE*>(data));
    return fail(TWCC_BADPROTOCOL);
}

TW_UINT16 SaneSource::enable(const TW_USERINTERFACE* ui)
{
    if (m_state != 4) return fail(TWCC_SEQERROR);
    // ui is not null here because the check above rejects null data.
    m_showUI = ui->ShowUI != 0;
    m_eventTarget = ui->hParent ? static_cast<QObject*>(ui->hParent) : m_defaultParent.data();
    if (m_showUI && !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return fail(TWCC_BUMMER); // a window needs a widget application
    // A new session number makes processEvent ignore events posted under an earlier enabling.
    ++m_session;
    m_state = 5;
    if (!m_showUI) {
        // Without a window, the batch begins at once and MSG_XFERREADY is posted.
        beginBatch();
        return TWRC_SUCCESS;
    }
    ScanDialog::Hooks hooks;
    hooks.chooseDevice = [this](const SaneDeviceInfo& d) { return chooseDevice(d); };
    hooks.scan = [this] { scanClicked(); };
    hooks.cancel = [this] { cancelClicked(); };
    auto* dialog = new ScanDialog(m_lister ? m_lister() : std::vector<SaneDeviceInfo>{}, m_device, hooks);
    // The application disables its window while the source is enabled, so the dialog is no child
    // of it; it still stays above it.
    if (auto* parent = qobject_cast<QWidget*>(m_eventTarget.data())) {
        // winId() creates the native window, so windowHandle() is not null on the next line.
        dialog->winId();
        if (QWindow* owner = parent->window()->windowHandle())
            dialog->windowHandle()->setTransientParent(owner);
    }
    m_dialog = dialog;
    dialog->show();
    return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::disable()
{
    if (m_state != 5) return fail(TWCC_SEQERROR);
    delete m_dialog.data();
    m_state = 4;
    ++m_session; // whatever this session still has queued is void now
    return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::processEvent(TW_EVENT* event)
{
    if (!event) return fail(TWCC_BADVALUE);
    // MSG_NULL is set first, so an event that is not this source's leaves no message.
    if (m_state < 5) return fail(TWCC_SEQERROR);
    event->TWMessage = MSG_NULL;
    auto* e = static_cast<QEvent*>(event->pEvent);
    if (!e || e->type() != SourceEvent::type()) return TWRC_NOTDSEVENT;
    const auto* mine = static_cast<SourceEvent*>(e);
    if (mine->sourceId() != m_identity.Id) return TWRC_NOTDSEVENT;
    // Events of an old session, or ones arriving during a scan, are still consumed as the source's
    // events but yield MSG_NULL.
    if (mine->session() == m_session && !m_busy) {
        if (mine->message() == MSG_XFERREADY && m_state == 5) {
            m_state = 6;
            event->TWMessage = MSG_XFERREADY;
        } else if (mine->message() == MSG_CLOSEDSREQ) {
            event->TWMessage = MSG_CLOSEDSREQ;
        }
    }
    return TWRC_DSEVENT;
}

TW_UINT16 SaneSource::pendingCount() const
{
    // The unknown count of a sheet feeder (-1) is reported as 0xFFFF, the 16-bit form of -1.
    return m_pending < 0 ? TW_UINT16(0xFFFF) : TW_UINT16(m_pending);
}

TW_UINT16 SaneSource::pendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending)
{
    switch (msg) {
    case MSG_GET:
        // Before state 6 there is nothing pending to report.
        pending->Count = m_state >= 6 ? pendingCount() : 0;
        return TWRC_SUCCESS;
    case MSG_ENDXFER:
        if (m_state != 6 && m_state != 7) return fail(TWCC_SEQERROR);
        // In 7 this ends the transfer just made; in 6 it skips the transfer that was next.
        finishOnePending();
        pending->Count = pendingCount();
        // Reaching zero ends the batch: the scanner is cancelled, MSG_CLOSEDSREQ is posted and the
        // state returns to 5.
        if (m_pending == 0) {
            endBatch();
            m_state = 5;
        } else {
            m_state = 6;
        }
        return TWRC_SUCCESS;
    case MSG_RESET:
        if (m_state != 6) return fail(TWCC_SEQERROR);
        // All remaining transfers are dropped, whatever the count was.
        m_pending = 0;
        endBatch();
        m_state = 5;
        pending->Count = 0;
        return TWRC_SUCCESS;
    default:
        return fail(TWCC_BADPROTOCOL);
    }
}

void SaneSource::finishOnePending()
{
    // After a cancelled transfer the whole batch ends, so the count drops straight to zero.
    if (m_cancelled) {
        m_pending = 0;
    } else if (m_pending > 0) {
        --m_pending;
    } else if (m_pending < 0) {
        // A sheet feeder says whether another sheet is there only by starting it.
        const SANE_Status status = runOffThread([this] { return m_device.start(); }, [this] { m_device.cancel(); });
        // A successful start is remembered, so the next nativeTransfer reads without starting
        // again. A failed start, such as an empty feeder, ends the batch.
        m_pageStarted = status == SANE_STATUS_GOOD;
        if (!m_pageStarted) m_pending = 0;
    }
}

TW_UINT16 SaneSource::capability(TW_UINT16 msg, TW_CAPABILITY* cap)
{
    // The container is malloc'd and handed to the application through hContainer. An allocation
    // failure is reported as TWCC_LOWMEMORY.
    auto answer = [cap](TW_UINT16 type, TW_UINT32 value) {
        auto* one = static_cast<TW_ONEVALUE*>(std::malloc(sizeof(TW_ONEVALUE)));
        if (!one) return false;
        one->ItemType = type;
        one->Item = value;
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = one;
        return true;
    };
    const bool query = msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
    if (cap->Cap == CAP_XFERCOUNT) {
        if (query) {
            // MSG_GETDEFAULT always reports -1; the other queries report the current setting, such
            // as 3.
            const int value = msg == MSG_GETDEFAULT ? -1 : m_xferCount;
            // The count is stored as a 16-bit value, so -1 goes into Item as 0xFFFF.
            return answer(TWTY_INT16, TW_UINT32(TW_UINT16(TW_INT16(value)))) ? TWRC_SUCCESS
                                                                             : fail(TWCC_LOWMEMORY);
        }
        if (msg == MSG_SET || msg == MSG_RESET) {
            // The transfer count can be changed only while the source is open and not enabled.
            if (m_state != 4) return fail(TWCC_SEQERROR);
            if (msg == MSG_RESET) {
                m_xferCount = -1;
                return answer(TWTY_INT16, 0xFFFF) ? TWRC_SUCCESS : fail(TWCC_LOWMEMORY);
            }
            const auto* one = static_cast<const TW_ONEVALUE*>(cap->hContainer);
            if (cap->ConType != TWON_ONEVALUE || !one) return fail(TWCC_BADVALUE);
            const auto value = TW_INT16(TW_UINT16(one->Item));
            // Only -1 (as many as there are) or a positive count is accepted.
            if (value == 0 || value < -1) return fail(TWCC_BADVALUE);
            m_xferCount = value;
            return TWRC_SUCCESS;
        }
        return fail(TWCC_CAPBADOPERATION);
    }
    if (cap->Cap == ICAP_XFERMECH) {
        if (query) return answer(TWTY_UINT16, TWSX_NATIVE) ? TWRC_SUCCESS : fail(TWCC_LOWMEMORY);
        if (msg == MSG_SET) {
            const auto* one = static_cast<const TW_ONEVALUE*>(cap->hContainer);
            // Only native transfer is offered, so a set succeeds only when it asks for
            // TWSX_NATIVE.
            return one && cap->ConType == TWON_ONEVALUE && one->Item == TWSX_NATIVE ? TWRC_SUCCESS
                                                                                    : fail(TWCC_BADVALUE);
        }
        return fail(TWCC_CAPBADOPERATION);
    }
    return fail(TWCC_CAPUNSUPPORTED);
}

TW_UINT16 SaneSource::nativeTransfer(TW_HANDLE* handle)
{
    *handle = nullptr;
    if (m_state != 6) return fail(TWCC_SEQERROR);
    m_busy = true;
    if (m_dialog) m_dialog->setBusy(true, QStringLiteral("Scanning..."));
    // The flag and resolution are read on this thread before the worker starts.
    const bool started = m_pageStarted;
    const int dpi = m_device.resolution();
    m_stopRequested = false;
    SaneImage image =
        runOffThread([this, started, dpi] { return m_device.readImage(started, dpi); }, [this] { stopScan(); });
    m_pageStarted = false;
    m_busy = false;
    // Some backends end a cancelled read like a finished one: the picture would be cut short.
    if (m_stopRequested) {
        image.status = SANE_STATUS_CANCELLED;
        image.dib.reset();
    }

    if (image.status == SANE_STATUS_GOOD) {
        *handle = image.dib.release();
        m_state = 7;
        return TWRC_XFERDONE;
    }
    // Any other outcome ends the scanner's batch; a later MSG_GET starts the page afresh.
    m_device.cancel();
    if (m_dialog) m_dialog->setBusy(false, image.status == SANE_STATUS_CANCELLED ? QString() : image.detail);
    if (image.status == SANE_STATUS_CANCELLED) {
        m_cancelled = true;
        // A cancelled transfer still enters state 7. The application's MSG_ENDXFER then sees
        // m_cancelled and sets the pending count to zero.
        m_state = 7;
        return TWRC_CANCEL;
    }
    return fail(ConditionForSane(image.status));
}

void SaneSource::beginBatch()
{
    m_cancelled = false;
    m_pageStarted = false;
    // A positive CAP_XFERCOUNT sets the batch size. Otherwise a sheet feeder gets -1 (unknown) and
    // any other device gets one page.
    if (m_xferCount > 0)
        m_pending = m_xferCount;
    else
        m_pending = m_device.feedsSheets() ? -1 : 1;
    // The event reaches the application, which passes it back through processEvent to move to
    // state 6.
    post(MSG_XFERREADY);
}

void SaneSource::endBatch()
{
    m_device.cancel();
    m_pageStarted = false;
    if (m_dialog) m_dialog->setBusy(false, m_cancelled ? QStringLiteral("Cancelled.") : QString());
    // One batch per enabling: then the source asks to be closed, with or without its window.
    post(MSG_CLOSEDSREQ);
}

void SaneSource::post(TW_UINT16 message)
{
    // Without a named window the application object receives the event; with no application
    // nothing is posted.
    QObject* target = m_eventTarget ? m_eventTarget.data() : QCoreApplication::instance();
    if (target) QCoreApplication::postEvent(target, new SourceEvent(m_identity.Id, m_session, message));
}

void SaneSource::scanClicked()
{
    // Clicks outside state 5, during a scan or without a dialog are ignored.
    if (m_state != 5 || m_busy || !m_dialog) return;
    // An empty mode or a resolution of 0, which means the combo box is empty, leaves the device
    // setting as it is.
    if (const QString mode = m_dialog->chosenMode(); !mode.isEmpty()) m_device.setMode(mode);
    if (const int dpi = m_dialog->chosenResolution(); dpi > 0) m_device.setResolution(dpi);
    m_dialog->setBusy(true, QStringLiteral("Waiting for the scanner..."));
    beginBatch();
}

void SaneSource::stopScan()
{
    m_stopRequested = true;
    // Cancelling is allowed from any thread; the worker's read then ends.
    m_device.cancel();
}

void SaneSource::cancelClicked()
{
    if (m_busy) {
        stopScan();
        return;
    }
    // When no scan is running, Cancel in state 5 asks the application to close the source.
    if (m_state == 5) post(MSG_CLOSEDSREQ);
}

QString SaneSource::chooseDevice(const SaneDeviceInfo& device)
{
    if (m_state != 5 || m_busy) return {};
    // The previous name is kept so it can be reopened if the new device fails.
    const QByteArray previous = m_device.name();
    const SANE_Status status = m_device.open(device.name);
    if (status == SANE_STATUS_GOOD) return {};
    const QString error = QStringLiteral("%1 could not be opened: %2")
                              .arg(QString::fromUtf8(device.name), SaneStatusText(status));
    // The reopen's result is not checked; the message returned is about the new device.
    m_device.open(previous);
    return error;
}
