#include "window_shape.h"

#include "region_from_bitmap.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {
bool applyShape(QWidget* window, const std::optional<QRegion>& region)
{
    // An empty mask would mean "no mask" to the window system: the whole window would show.
    if (!window || !region || region->isEmpty()) return false;
    window->setMask(*region);
    window->update();
    return true;
}

void sendButtonUp(QWidget* window, QPoint globalPos)
{
    QMouseEvent up(QEvent::MouseButtonRelease, window->mapFromGlobal(QPointF(globalPos)), QPointF(globalPos),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &up);
}

// Moves a top-level window by the pointer's offset from the press until the left button comes up.
class PointerDrag : public QObject
{
public:
    PointerDrag(QWidget* pressed, QWidget* top, QPoint globalPressPos)
        : QObject(top), m_pressed(pressed), m_top(top), m_offset(globalPressPos - top->pos())
    {
        top->installEventFilter(this);
        top->grabMouse();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_top) return false;
        if (event->type() == QEvent::MouseMove) {
            m_top->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_offset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            m_top->releaseMouse();
            m_top->removeEventFilter(this);
            deleteLater();
            if (m_pressed && m_pressed != m_top) {
                sendButtonUp(m_pressed, at);
                return true;
            }
            return false;
        }
        return false;
    }

private:
    QPointer<QWidget> m_pressed;
    QWidget* m_top;
    QPoint m_offset;
};
} // namespace

bool SetWindowShape(QWidget* window, const QPixmap& mask, QRgb key)
{
    return applyShape(window, MakeRegionFromBitmap(mask, key, qRgb(0, 0, 0)));
}

bool SetWindowShape(QWidget* window, const QImage& mask, QRgb key)
{
    return applyShape(window, MakeRegionFromBitmap(mask, key, qRgb(0, 0, 0)));
}

void DragWindow(QWidget* window, QPoint globalPressPos)
{
    if (!window) return;
    QWidget* top = window->window();
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (top->windowHandle() && top->windowHandle()->startSystemMove()) {
        // The window manager now owns the pointer: the release will not reach us.
        sendButtonUp(window, globalPressPos);
        return;
    }
    // One drag at a time: a second press while dragging restarts from the new point.
    const QObjectList children = top->children();
    for (QObject* child : children) {
        if (auto* drag = dynamic_cast<PointerDrag*>(child)) {
            top->removeEventFilter(drag);
            delete drag;
        }
    }
    new PointerDrag(window, top, globalPressPos);
}

void DragWindow(QWidget* window)
{
    DragWindow(window, QCursor::pos());
}
