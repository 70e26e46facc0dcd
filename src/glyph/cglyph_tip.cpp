/*
 * Shows the shared tip on top after hiding any other shown tip. It moves the tip left when its box
 * would pass the right edge of the screen under the anchor, or of the primary screen, and gives
 * focus back to the widget that had it.
 */
#include "cglyph_tip.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

void CGlyphTip::HideTip()
{
    TFXDataTip::HideTip();
}

void CGlyphTip::ShowTip()
{
    if (!IsCreated()) return;
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (ShownTip()) ShownTip()->HideTip();

    QRect box = TipBox();
    const QScreen* screen = QGuiApplication::screenAt(Anchor());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const int screenRight = screen->geometry().x() + screen->geometry().width();
        if (box.x() + box.width() > screenRight) box.moveLeft(screenRight - box.width());
    }
    raise();
    PlaceAndShow(box);
    if (focus && QApplication::focusWidget() != focus) focus->setFocus();
}

void CGlyphTip::mousePressEvent(QMouseEvent* event)
{
    // Ignoring the press passes it on and skips the base class's hide.
    event->ignore();
}
