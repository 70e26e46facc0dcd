#include "tfx_data_tip.h"

#include "cglyph.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>
#include <QWindow>

namespace {
// The placement of the tip relative to the point the pointer rests on.
constexpr int kOffsetX = 0;
constexpr int kOffsetY = 24;

TFXDataTip* shownTip = nullptr;
int tipCount = 0;
int showDelay = 500;

// Stands in for a keyboard hook on the user-interface thread: any key pressed anywhere in the
// application hides the tip on screen, and the key goes on to its receiver.
class KeyHook : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && shownTip) shownTip->HideTip();
        return false;
    }
};
KeyHook* keyHook = nullptr;
QFont* tipFont = nullptr;
} // namespace

TFXDataTip::TFXDataTip()
{
    if (tipCount++ == 0) {
        tipFont = new QFont(QApplication::font());
        keyHook = new KeyHook;
        qApp->installEventFilter(keyHook);
    }
    setMouseTracking(true);
}

TFXDataTip::~TFXDataTip()
{
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
    if (shownTip == this) shownTip = nullptr;
    if (--tipCount == 0) {
        qApp->removeEventFilter(keyHook);
        delete keyHook;
        keyHook = nullptr;
        delete tipFont;
        tipFont = nullptr;
    }
}

TFXDataTip* TFXDataTip::ShownTip()
{
    return shownTip;
}

int TFXDataTip::ShowDelay()
{
    return showDelay;
}

void TFXDataTip::SetShowDelay(int milliseconds)
{
    showDelay = milliseconds;
}

QFont TFXDataTip::TipFont()
{
    return tipFont ? *tipFont : QApplication::font();
}

bool TFXDataTip::CreateTip(QWidget* parent)
{
    m_parent = parent;
    setParent(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFont(TipFont());
    setGeometry(0, 0, 10, 10);
    m_created = true;
    return m_created;
}

void TFXDataTip::ScheduleTip(CGlyph* glyph, int x, int y, const QString& text)
{
    if (!glyph || !glyph->WindowExists() || !m_active || !glyph->rect().contains(x, y)) return;
    const QPoint anchor = glyph->mapToGlobal(QPoint(x, y));
    if (anchor == m_anchor) return;
    m_text = text;
    m_anchor = anchor;
    m_owner = glyph->window();
    if (m_timer) killTimer(m_timer);
    m_timer = startTimer(showDelay);
}

void TFXDataTip::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer) {
        QWidget::timerEvent(event);
        return;
    }
    killTimer(m_timer);
    m_timer = 0;
    if (QCursor::pos() == m_anchor) ShowTip();
}

void TFXDataTip::HideTip()
{
    if (!m_created) return;
    hide();
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
    if (shownTip == this) shownTip = nullptr;
}

QRect TFXDataTip::TipBox() const
{
    const QFontMetrics metrics(TipFont());
    const int width = metrics.horizontalAdvance(m_text);
    const int height = metrics.height();
    // The text's extent at the anchor, widened by 4 pixels left and right and 2 up and down.
    const int left = m_anchor.x() - 4 + kOffsetX;
    const int top = m_anchor.y() - 2 + kOffsetY;
    const int right = m_anchor.x() + width + 4 + kOffsetX;
    const int bottom = m_anchor.y() + height + 2 + kOffsetY;
    return QRect(left, top, right - left, bottom - top);
}

void TFXDataTip::PlaceAndShow(const QRect& box)
{
    setGeometry(box);
    // Where a window cannot place itself (Wayland), only a pop-up of the window it belongs to appears
    // at a chosen spot; a tip without one would be an ordinary window wherever the desktop puts it.
    if (!m_parent && m_owner && m_owner->windowHandle()) {
        if (!windowHandle()) create();
        if (windowHandle()->transientParent() != m_owner->windowHandle())
            windowHandle()->setTransientParent(m_owner->windowHandle());
    }
    show();
    m_hotRect = QRect(m_anchor.x() - 2, m_anchor.y() - 2, 4, 4);
    shownTip = this;
}

void TFXDataTip::ShowTip()
{
    if (!m_created) return;
    if (shownTip && shownTip != this) shownTip->HideTip();
    PlaceAndShow(TipBox());
}

void TFXDataTip::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QPalette colours = QToolTip::palette();
    dc.fillRect(rect(), colours.color(QPalette::ToolTipBase));
    // The thin window border; the client area lies inside it.
    dc.setPen(colours.color(QPalette::ToolTipText));
    dc.drawRect(rect().adjusted(0, 0, -1, -1));
    dc.setFont(TipFont());
    const QFontMetrics metrics(TipFont());
    const int clientWidth = width() - 2;
    const int x = 1 + clientWidth / 2 - metrics.horizontalAdvance(m_text) / 2;
    dc.drawText(x, 1 + 1 + metrics.ascent(), m_text);
}

void TFXDataTip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_hotRect.contains(event->globalPosition().toPoint())) HideTip();
}

void TFXDataTip::mousePressEvent(QMouseEvent*)
{
    HideTip();
}
