/*
 * Implements the strip-based push button. SetImages slices one bitmap into equal state pictures
 * and keeps the strip, and the Create helpers build the window first and the pictures second. The
 * mouse handlers and SetState move m_state, and Draw uses m_state as the index of the picture it
 * paints. Each state change calls Invalidate so that the next paint shows the new picture.
 */
#include "cbutton_ctrl.h"

#include "cglyph_exception.h"

#include <QPainter>

CButtonCtrl::~CButtonCtrl()
{
    ClearImages();
}

bool CButtonCtrl::CreateButton(QWidget* parent, int left, int top, int right, int bottom, int id)
{
    if (!Create(parent, left, top, right, bottom, id, kChild | kVisible)) return false;
    // Replaces the title that Create set with one carrying the button's prefix, the parent's
    // address and the id.
    setWindowTitle(QString::asprintf("GlyphButton:%p:%d", static_cast<void*>(parent), id));
    return true;
}

void CButtonCtrl::SetImages(const QPixmap& strip, int count)
{
    if (strip.isNull()) return;
    // The old pictures are dropped before the new size is checked, so a call that throws leaves
    // the button with none.
    if (m_hasImages) ClearImages();
    // Example: a 162×40 strip with count 4 gives 40×40 pictures, and the two columns left over on
    // the right are dropped; count 0, or a strip narrower than count, gives width 0 and the throw.
    const int width = count > 0 ? strip.width() / count : 0;
    const int height = strip.height();
    if (width <= 0 || height <= 0)
        throw CGlyphException(0, QStringLiteral("Failed to initializes an image list"));
    m_images.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_images.push_back(strip.copy(i * width, 0, width, height));
    m_source = strip;
    m_hasImages = true;
    Invalidate();
}

void CButtonCtrl::ClearImages()
{
    if (!m_hasImages) return;
    m_images.clear();
    m_source = QPixmap();
    m_hasImages = false;
}

bool CButtonCtrl::CreateWithImages(QWidget* parent, const QPixmap& strip, int count, int left, int top,
                                   int right, int bottom, int id)
{
    if (strip.isNull() || !CreateButton(parent, left, top, right, bottom, id)) return false;
    try {
        SetImages(strip, count);
    } catch (const CGlyphException&) {
        return false;
    }
    return true;
}

bool CButtonCtrl::CreateAt(QWidget* parent, const QPixmap& strip, int x, int y, int id)
{
    if (strip.isNull()) return false;
    // The right edge x + width / 4 is the width SetImages cuts for count 4, so the window is
    // exactly one picture.
    return CreateWithImages(parent, strip, 4, x, y, x + strip.width() / 4, y + strip.height(), id);
}

void CButtonCtrl::SetState(int state)
{
    if (state == m_state) return;
    m_state = state;
    Enable(state != Disabled);
    Invalidate();
}

QPixmap CButtonCtrl::Image(int i) const
{
    return i >= 0 && i < ImageCount() ? m_images[std::size_t(i)] : QPixmap();
}

void CButtonCtrl::Draw(QPainter& dc)
{
    // A state with no matching picture (Disabled with a three-picture strip, say) paints nothing.
    if (!m_hasImages || m_state < 0 || m_state >= ImageCount()) return;
    dc.drawPixmap(0, 0, m_images[std::size_t(m_state)]);
}

int CButtonCtrl::OnLButtonDown(GlyphEvent*)
{
    // These handlers set m_state directly, so the enabled flag is left alone; a disabled button
    // never gets here, because Dispatch drops events while disabled.
    m_state = Pressed;
    Invalidate();
    return 0;
}

int CButtonCtrl::OnLButtonUp(GlyphEvent*)
{
    m_state = Highlighted;
    Invalidate();
    return 0;
}

int CButtonCtrl::OnMouseEnter(GlyphEvent*)
{
    m_state = Highlighted;
    Invalidate();
    return 0;
}

int CButtonCtrl::OnMouseLeave(GlyphEvent*)
{
    m_state = Normal;
    Invalidate();
    return 0;
}
