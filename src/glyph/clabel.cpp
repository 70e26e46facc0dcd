/*
 * Paints the image, then one line of text placed by Place: centred vertically on the font's cell
 * and placed horizontally by alignment, with an optional shadow two pixels right and down.
 */
#include "clabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QToolTip>

CLabel::CLabel()
{
    // The default colours come from the tooltip palette: the text takes the tip's text colour and
    // the shadow its background colour.
    const QPalette tip = QToolTip::palette();
    m_textColor = tip.color(QPalette::ToolTipText);
    m_shadowColor = tip.color(QPalette::ToolTipBase);
    MakeFont();
}

bool CLabel::CreateLabel(QWidget* parent, const QString& text, const QPixmap* picture, int x, int y, int id)
{
    if (!CreateAt(parent, picture, x, y, id, kChild | kVisible)) return false;
    m_text = text;
    // The font is made again because face, height and bold may have been set after construction.
    MakeFont();
    return true;
}

void CLabel::MakeFont()
{
    QFont font(m_faceName);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(m_bold > 0 ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // The height names the whole character cell (ascent and descent), not the em size: take the
    // largest pixel size whose cell fits.
    int pixels = qMax(1, m_fontHeight);
    font.setPixelSize(pixels);
    // Example: a height of 20 whose cell measures 23 at 20 pixels steps down to 19, 18 and so on
    // until the cell is 20 or less, stopping at 1.
    while (pixels > 1 && QFontMetrics(font).height() > m_fontHeight)
        font.setPixelSize(--pixels);
    m_font = font;
}

CLabel::Placement CLabel::Place() const
{
    const QFontMetrics metrics(m_font);
    const int textWidth = metrics.horizontalAdvance(m_text);
    const int W = width();
    const int H = height();
    Placement place;
    place.top = H / 2 - metrics.height() / 2;
    int alignment = m_alignment;
    if (alignment == Centre && textWidth > W) alignment = Left;
    switch (alignment) {
    case Centre:
    case CentreAlways:
        place.draw = true;
        // Example: width 100 and text 60 give x = 50 - 30 = 20, with the shadow at 22.
        place.textX = W / 2 - textWidth / 2;
        place.shadowX = place.textX + 2;
        break;
    case Left:
        place.draw = true;
        place.textX = 3;
        place.shadowX = 5;
        break;
    case Right:
        place.draw = true;
        place.textX = W - 3 - textWidth;
        place.shadowX = place.textX + 2;
        break;
    default:
        break;
    }
    return place;
}

void CLabel::Draw(QPainter& dc)
{
    CImage::Draw(dc);
    const Placement place = Place();
    if (!place.draw) return;
    dc.setFont(m_font);
    const int baseline = place.top + QFontMetrics(m_font).ascent();
    if (m_shadow) {
        dc.setPen(m_shadowColor);
        dc.drawText(place.shadowX, baseline + 2, m_text);
    }
    dc.setPen(m_textColor);
    dc.drawText(place.textX, baseline, m_text);
}
