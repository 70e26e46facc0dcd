/*
 * Paints the shared slot's latest picture fitted into the widget, holding the slot's mutex so the
 * worker cannot replace the image mid-draw; margins and an empty slot are filled black.
 */
#include "movie_display.h"

#include "bitmap_draw.h"

#include <QPainter>

MovieDisplay::MovieDisplay(QWidget* parent, std::shared_ptr<FrameSlot> slot)
    : QWidget(parent), m_slot(std::move(slot))
{
    setObjectName(QStringLiteral("MovieDisplay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MovieDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    std::lock_guard guard(m_slot->mutex);
    const QRect area = m_slot->image.isNull() ? QRect() : FitPicture(m_slot->image.size(), rect());
    if (area != rect()) painter.fillRect(rect(), Qt::black);
    if (!area.isEmpty()) painter.drawImage(area, m_slot->image);
}
