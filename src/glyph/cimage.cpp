/*
 * Holds a borrowed picture pointer and paints the part of the picture that matches the invalidated
 * area, at the same coordinates in the window. The pointer is stored before the window is made, so
 * a failed creation clears it again.
 */
#include "cimage.h"

#include <QPainter>
#include <QPixmap>

bool CImage::Create(QWidget* parent, const QPixmap* picture, int left, int top, int right, int bottom, int id,
                    unsigned style)
{
    if (!picture || picture->isNull()) return false;
    m_picture = picture;
    if (!CGlyph::Create(parent, left, top, right, bottom, id, style | kChild | kVisible)) {
        m_picture = nullptr;
        return false;
    }
    return true;
}

bool CImage::CreateAt(QWidget* parent, const QPixmap* picture, int x, int y, int id, unsigned style)
{
    if (!picture || picture->isNull()) return false;
    return Create(parent, picture, x, y, x + picture->width() - 1, y + picture->height() - 1, id, style);
}

void CImage::SetPicture(const QPixmap* picture)
{
    m_picture = picture;
    Invalidate();
}

void CImage::Draw(QPainter& dc)
{
    // The clip box: what was invalidated, or the whole window when nothing restricts the painter.
    const QRect clip = dc.hasClipping() ? dc.clipBoundingRect().toAlignedRect() : QRect(QPoint(0, 0), size());
    if (clip.isEmpty() || !m_picture || m_picture->isNull()) return;
    if (m_stretch) dc.setRenderHint(QPainter::SmoothPixmapTransform);
    // Using the clip rectangle as both target and source keeps the picture's pixels at their own
    // coordinates.
    dc.drawPixmap(clip, *m_picture, clip);
}
