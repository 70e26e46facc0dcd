#include "movie_display.h"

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
    if (m_slot->image.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_slot->image);
}
