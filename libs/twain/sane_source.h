#pragma once

#include "sane_device.h"
#include "twain_protocol.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class ScanDialog;

// The condition code that tells an application about a SANE failure.
TW_UINT16 ConditionForSane(SANE_Status status);

// The data source: one SANE scanner behind the TWAIN source states 4 (open) to 7 (transferring).
// It answers the triplets the source manager routes to it. Transfers hand over packed 24-bit
// bitmaps; the scan itself runs on a worker thread while the caller's thread keeps its events going.
class SaneSource
{
public:
    using DeviceLister = std::function<std::vector<SaneDeviceInfo>()>;

    // parent: where the source's events go when the application names no window at enabling.
    SaneSource(TW_UINT32 id, QObject* parent, DeviceLister lister);
    ~SaneSource();
    SaneSource(const SaneSource&) = delete;
    SaneSource& operator=(const SaneSource&) = delete;

    // Opens the scanner; on failure returns the condition code, else TWCC_SUCCESS.
    TW_UINT16 open(const SaneDeviceInfo& device);

    const TW_IDENTITY& identity() const { return m_identity; }
    int state() const { return m_state; }
    bool busy() const { return m_busy; }

    TW_UINT16 entry(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    // The condition of the last failure, reset by reading it.
    TW_UINT16 takeCondition();

    // The identity the source manager shows for a scanner.
    static TW_IDENTITY identityFor(const SaneDeviceInfo& device, TW_UINT32 id);

private:
    TW_UINT16 fail(TW_UINT16 condition);
    TW_UINT16 enable(const TW_USERINTERFACE* ui);
    TW_UINT16 disable();
    TW_UINT16 processEvent(TW_EVENT* event);
    TW_UINT16 pendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending);
    TW_UINT16 capability(TW_UINT16 msg, TW_CAPABILITY* cap);
    TW_UINT16 nativeTransfer(TW_HANDLE* handle);

    void beginBatch();
    void endBatch();
    void finishOnePending();
    void post(TW_UINT16 message);
    void scanClicked();
    void cancelClicked();
    void stopScan();
    QString chooseDevice(const SaneDeviceInfo& device);
    TW_UINT16 pendingCount() const;

    TW_IDENTITY m_identity{};
    SaneDevice m_device;
    QPointer<QObject> m_defaultParent;
    QPointer<QObject> m_eventTarget;
    DeviceLister m_lister;
    int m_state = 4;
    bool m_showUI = false;
    bool m_busy = false;          // a scan runs on the worker thread
    bool m_pageStarted = false;   // sane_start already ran for the next page
    bool m_cancelled = false;     // the user stopped the batch
    bool m_stopRequested = false; // the running scan was told to stop
    int m_xferCount = -1;         // CAP_XFERCOUNT: -1 as many as there are
    int m_pending = 0;            // transfers left in the batch; -1 unknown (sheet feeder)
    quint64 m_session = 0;
    TW_UINT16 m_condition = TWCC_SUCCESS;
    QPointer<ScanDialog> m_dialog;
};
