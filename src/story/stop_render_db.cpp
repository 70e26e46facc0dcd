/*
 * Manages a frameless, stay-on-top dialog kept as one weakly held instance. instance() makes or
 * returns it and rebinds the main window. open_for() fills the texts and centres it. The button or
 * Enter runs stop(), which re-enables the main window, interrupts the owner's render and hides the
 * dialog. Escape and close_window() only hide it.
 */
#include "stop_render_db.h"

#include "app_profiles.h"
#include "control_id.h"
#include "storyboard.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// A QPointer, so it reads null once the dialog has been deleted, and the next instance() call
// makes a fresh one.
QPointer<StopRender_db> g_instance;

// The dialog's size in dialog units, turned into pixels with its font.
QSize dialogSize(const QFont& font, int widthUnits, int heightUnits)
{
    const QFontMetrics m(font);
    // This is the average character width over the 52 letters. Width uses a quarter of it per
    // unit, height an eighth of the line height. For example, an alphabet 364 px wide gives 7, so
    // 187 units give 327 px, and a line height of 16 makes 58 units 116 px.
    const int average =
        m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    return QSize(widthUnits * average / 4, heightUnits * m.height() / 8);
}
} // namespace

StopRender_db* StopRender_db::instance(QWidget* mainWindow)
{
    if (!g_instance) {
        g_instance = new StopRender_db(mainWindow);
        if (mainWindow)
            QObject::connect(mainWindow, &QObject::destroyed, g_instance.data(), &QObject::deleteLater);
    }
    // Rebound on every call, so the window given by the latest caller is the one centred on and
    // re-enabled.
    g_instance->m_mainWindow = mainWindow;
    return g_instance;
}

StopRender_db::StopRender_db(QWidget* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_mainWindow(mainWindow)
{
    setModal(false);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    m_text = new QLabel(frame);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    SetControlId(m_text, kMessageId);
    m_button = new QPushButton(frame);
    m_button->setDefault(true);
    m_button->setAutoDefault(true);
    SetControlId(m_button, kStopId);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_button, 0, Qt::AlignHCenter | Qt::AlignBottom);
    connect(m_button, &QPushButton::clicked, this, &StopRender_db::stop);
    // expandedTo keeps the dialog at least 260 by 90 px when the font is small.
    setFixedSize(dialogSize(font(), 187, 58).expandedTo(QSize(260, 90)));
}

void StopRender_db::open_for(Storyboard* owner)
{
    m_owner = owner;
    m_message = LangString("StopRender db", "message", "Rendering, please wait a moment...");
    m_text->setText(m_message);
    m_button->setText(LangString("StopRender db", "Cancel button", "Cancel"));
    const QRect area = m_mainWindow
                           ? m_mainWindow->frameGeometry()
                           : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                               : QRect(0, 0, 800, 600));
    // rect() is the dialog's own fixed size, so the dialog's centre lands on the centre of the
    // main window or screen.
    move(area.center() - rect().center());
    show();
    raise();
    activateWindow();
    m_button->setFocus();
}

void StopRender_db::close_window()
{
    hide();
}

void StopRender_db::accept()
{
    stop();
}

void StopRender_db::reject()
{
    hide();
}

void StopRender_db::stop()
{
    // Both pointers are QPointers, so a main window or storyboard that is already gone is skipped,
    // and the dialog still hides.
    if (m_mainWindow) m_mainWindow->setEnabled(true);
    if (m_owner) m_owner->interrupt_render();
    close_window();
}
