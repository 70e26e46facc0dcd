#pragma once

#include "cimage.h"

#include <QColor>
#include <QFont>
#include <QString>

// An image glyph that writes one line of text over its picture in its own font, colour and
// alignment, optionally over a drop shadow. The font is made at creation from the face, height and
// bold settings, so those must be set before CreateLabel; text, colours, alignment and shadow may be
// changed at any time (then Invalidate).
class CLabel : public CImage
{
    Q_OBJECT

public:
    // Alignments: centred (left-aligned when the text is wider than the label), left, right, and
    // centred always. Any other value draws no text.
    enum Alignment
    {
        Centre = 2,
        Left = 3,
        Right = 4,
        CentreAlways = 5
    };

    CLabel();

    // Creates the image window at (x, y) with the picture, stores the text and makes the font.
    bool CreateLabel(QWidget* parent, const QString& text, const QPixmap* picture, int x, int y, int id);

    void Draw(QPainter& dc) override;

    void SetText(const QString& text) { m_text = text; }
    const QString& Text() const { return m_text; }
    void SetTextColor(const QColor& color) { m_textColor = color; }
    QColor TextColor() const { return m_textColor; }
    void SetShadowColor(const QColor& color) { m_shadowColor = color; }
    QColor ShadowColor() const { return m_shadowColor; }
    void SetAlignment(int alignment) { m_alignment = alignment; }
    int GetAlignment() const { return m_alignment; }
    void SetShadow(bool shadow) { m_shadow = shadow; }
    bool Shadow() const { return m_shadow; }
    // Font settings: only before CreateLabel.
    void SetFaceName(const QString& face) { m_faceName = face; }
    void SetBold(int bold) { m_bold = bold; }
    // The height of the font's character cell in pixels (20).
    void SetFontHeight(int height) { m_fontHeight = height; }
    const QFont& LabelFont() const { return m_font; }

    // Where the text goes for the current text and window: its x, its shadow's x and its top.
    struct Placement
    {
        bool draw = false;
        int textX = 0;
        int shadowX = 0;
        int top = 0;
    };
    Placement Place() const;

private:
    void MakeFont();

    QString m_text;
    QColor m_textColor;
    QColor m_shadowColor;
    QFont m_font;
    QString m_faceName = QStringLiteral("Arial");
    int m_bold = 0; // a positive value selects the bold weight
    int m_alignment = Centre;
    int m_fontHeight = 20;
    bool m_shadow = false;
};
