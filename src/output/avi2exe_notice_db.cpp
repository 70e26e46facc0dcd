#include "avi2exe_notice_db.h"

#include "app_profiles.h"
#include "control_id.h"
#include "dialog_units.h"
#include "output_host.h"
#include "qdscvt.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

namespace {
constexpr const char* kSection = "Avi2Exe notice db";
QPointer<Avi2Exe_notice_db> g_notice;
} // namespace

Avi2Exe_notice_db* Avi2Exe_notice_db::instance()
{
    if (!g_notice) g_notice = new Avi2Exe_notice_db;
    return g_notice;
}

Avi2Exe_notice_db::Avi2Exe_notice_db() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setModal(false);
    setFont(DialogFont(QStringLiteral("Arial")));
    setFixedSize(DialogRect(font(), 0, 0, 225, 58).size());
    MakeDialogControl<QGroupBox>(this, 0, 7, 5, 211, 26);
    m_message = MakeDialogControl<QLabel>(this, IDC_Message, 15, 15, 196, 8);
    m_message->setText(QStringLiteral("Compressing AVI to EXE, please wait a moment..."));
    m_stop = MakeDialogControl<QPushButton>(this, 1, 81, 38, 63, 13);
    m_stop->setText(QStringLiteral("Stop"));
    m_stop->setDefault(true);
    connect(m_stop, &QPushButton::clicked, this, &Avi2Exe_notice_db::OnStop);
}

void Avi2Exe_notice_db::set_owner(QWidget* owner, Output_host* host)
{
    m_owner = owner;
    m_host = host;
    m_stopped = false;
    // The notice is a window of its own (a disabled owner would disable a child window too); it goes
    // when the main window goes.
    if (owner && m_boundTo != owner) {
        if (m_boundTo) disconnect(m_boundTo, nullptr, this, nullptr);
        m_boundTo = owner;
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    }
}

void Avi2Exe_notice_db::open_notice()
{
    m_message->setText(LangString(kSection, "message", "Compressing AVI to EXE, wait a moment..."));
    m_stop->setText(LangString(kSection, "Cancel button", "Cancel"));
    if (m_owner) {
        const QRect owner = m_owner->window()->frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
        // Kept above the main window by the window manager, as a dialog owned by it.
        winId();
        if (windowHandle() && m_owner->window()->windowHandle())
            windowHandle()->setTransientParent(m_owner->window()->windowHandle());
    }
    show();
    raise();
}

void Avi2Exe_notice_db::OnStop()
{
    if (m_owner) {
        // The user has the main window back at once; the conversion ends on its own thread.
        m_owner->setEnabled(true);
        m_stopped = true;
        AbortConversion();
        if (m_host) m_host->set_indicator_text(LangString("Common", "Interrupt compress", ""));
    }
    hide();
    emit stop_pressed();
}

void Avi2Exe_notice_db::reject()
{
    OnStop();
}
