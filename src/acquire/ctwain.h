#pragma once

#include "packed_dib.h"
#include "twain_protocol.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QEvent;
class QEventLoop;

// The program's TWAIN application side: loads the source manager TWAIN_32.DLL from the module
// directory, walks the TWAIN states 1 to 7 up and down, runs the modal acquisition loop and hands
// every transferred image to ReceiveImage. A window class inherits it (CMainFrame : QWidget, CTwain)
// or owns one; CTwain is no QObject, so it mixes into any widget.
//
// States: 1 nothing loaded, 2 manager loaded, 3 manager open, 4 source open, 5 source enabled,
// 6 transfer ready, 7 transferring. Between commands the object rests where it was before them.
class CTwain
{
public:
    CTwain();
    virtual ~CTwain();
    CTwain(const CTwain&) = delete;
    CTwain& operator=(const CTwain&) = delete;

    // Lets the user choose the default source. 1 when a source was chosen, else 0.
    int SelectSource(QWidget* parent = nullptr);
    // Opens the default source, enables it and runs the modal loop until the source is closed.
    // 1 when the acquisition ran (whether or not images came), 0 when it could not start.
    int Acquire(QWidget* parent = nullptr);
    // Steps down to the target state; false at the first step that fails.
    bool DropToState(int target, QWidget* parent = nullptr);
    // What the destructor runs: disables and closes an enabled or open source, closes the manager
    // when a parent window is known (none is here), and unloads the manager when it is only loaded.
    void Shutdown();

    // The two ways to the source manager, both with the application identity. They keep the
    // return code, apply the state transitions and return true only for TWRC_SUCCESS.
    bool CallManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    bool CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

    int State() const { return m_state; }
    TW_UINT16 ReturnCode() const { return m_returnCode; }
    // The condition code read after the last failure (TWCC_SUCCESS when none was read).
    TW_UINT16 ConditionCode() const { return m_conditionCode; }
    // The last failed call in words, e.g. "image / native transfer / get: failure (paper jam)".
    const QString& LastFailure() const { return m_lastFailure; }

    // Whether the source shows its own interface when enabled (on by default).
    void SetShowUI(bool show) { m_showUI = show; }
    bool ShowUI() const { return m_showUI; }
    // The window used when a call names none (by default the application's active window).
    void SetOwner(QWidget* owner) { m_owner = owner; }
    // A source to open by name instead of the manager's default (empty: the default).
    void SetSourceName(const QByteArray& productName) { m_sourceName = productName; }

    // The source manager's file: the module directory + "/TWAIN_32.DLL".
    static QString ManagerPath();
    // Names of return and condition codes and of triplets, for messages.
    static QString ReturnCodeName(TW_UINT16 rc);
    static QString ConditionCodeName(TW_UINT16 cc);

protected:
    // Called after the source is opened, before it is enabled; false stops the acquisition.
    virtual bool NegotiateCapabilities();
    // Runs when the source signals transfer-ready: every pending image, one native transfer each.
    virtual void TransferImages();
    // Runs when the source asks to be closed: disables and closes it.
    virtual void OnCloseRequest();
    // One transferred image; owned by the receiver (the base lets it go).
    virtual void ReceiveImage(PackedDib dib);
    virtual void OnStateChange(int newState);
    // 0 the source manager cannot be opened, 1 the source cannot be opened or negotiated, 2 the
    // source cannot be enabled. The base shows nothing.
    virtual void ReportError(int code);

private:
    class EventOffer;

    bool Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    void SetState(int state);
    void ApplyTransition(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    void NoteFailure(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg);
    QWidget* ResolveParent(QWidget* parent) const;
    bool LoadManager();
    void UnloadManager();
    bool OpenManager(QWidget* parent);
    bool EndTransfer();
    void RunModalLoop();
    bool OfferEvent(QEvent* event);
    void HandleSourceMessage(TW_UINT16 message);
    PackedDib TakeBitmap(TW_HANDLE handle);

    int m_state = 1;
    int m_savedState = 1;
    TW_IDENTITY m_appIdentity{};
    TW_UINT16 m_returnCode = TWRC_SUCCESS;
    TW_USERINTERFACE m_ui{};
    bool m_showUI = true;
    TW_PENDINGXFERS m_pending{};
    QPointer<QWidget> m_owner;

    // The loaded manager and the source in use.
    void* m_library = nullptr;
    DSMENTRYPROC m_entry = nullptr;
    TW_IDENTITY m_source{};
    QByteArray m_sourceName;

    TW_UINT16 m_conditionCode = TWCC_SUCCESS;
    QString m_lastFailure;
    QEventLoop* m_loop = nullptr;
    bool m_handlingMessage = false;
    std::vector<TW_UINT16> m_messageQueue;
    bool m_giveUp = false;
};
