#pragma once

#include "cglyph.h"

#include <QPixmap>

#include <vector>

// A push button drawn from one bitmap strip that holds its state pictures side by side (normal,
// pressed, highlighted, disabled). The pointer moves it between normal, pressed and highlighted;
// only SetState takes it to disabled (where it dispatches nothing) and back. Commands come from the
// attached callback's OnClick, never from the button.
class CButtonCtrl : public CGlyph
{
    Q_OBJECT

public:
    enum State
    {
        Normal = 0,
        Pressed = 1,
        Highlighted = 2,
        Disabled = 3
    };

    CButtonCtrl() = default;
    ~CButtonCtrl() override;

    // Makes the button window, visible, at the rectangle (right and bottom exclusive).
    bool CreateButton(QWidget* parent, int left, int top, int right, int bottom, int id);
    // Cuts the strip into `count` equal pictures from left to right and keeps the strip. A null strip
    // does nothing. Throws CGlyphException when the pictures cannot be made (no count, or a strip
    // narrower than the count).
    void SetImages(const QPixmap& strip, int count);
    void ClearImages();
    // CreateButton, then SetImages; false for a null strip, a failed window or failed pictures (the
    // window made before stays).
    bool CreateWithImages(QWidget* parent, const QPixmap& strip, int count, int left, int top, int right,
                          int bottom, int id);
    // A button of one quarter of a four-picture strip's width and its full height at (x, y).
    bool CreateAt(QWidget* parent, const QPixmap& strip, int x, int y, int id);

    // Changes the state; disabled (3) also disables the glyph, any other state enables it.
    void SetState(int state);
    int State() const { return m_state; }

    bool HasImages() const { return m_hasImages; }
    int ImageCount() const { return int(m_images.size()); }
    // Picture i of the strip (a null pixmap out of range).
    QPixmap Image(int i) const;
    const QPixmap& SourceBitmap() const { return m_source; }

    void Draw(QPainter& dc) override;

    int OnLButtonDown(GlyphEvent* event) override;
    int OnLButtonUp(GlyphEvent* event) override;
    int OnMouseEnter(GlyphEvent* event) override;
    int OnMouseLeave(GlyphEvent* event) override;

private:
    bool m_hasImages = false;
    int m_state = Normal;
    std::vector<QPixmap> m_images;
    QPixmap m_source;
};
