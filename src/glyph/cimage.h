#pragma once

#include "cglyph.h"

class QPixmap;

// A glyph that shows one picture at its natural position: the picture's pixel (x, y) lands on the
// window's pixel (x, y), and a repaint copies only the invalidated part. The base of the pools, the
// storyboard, the pool pages and the labels. The picture belongs to the caller and must outlive the
// window.
class CImage : public CGlyph
{
    Q_OBJECT

public:
    CImage() = default;

    // False for a null picture or when the window cannot be made. Child and visible are always added
    // to the style.
    bool Create(QWidget* parent, const QPixmap* picture, int left, int top, int right, int bottom, int id,
                unsigned style = 0);
    // The window is one pixel narrower and one pixel lower than the picture: the picture's last column
    // and row are not shown.
    bool CreateAt(QWidget* parent, const QPixmap* picture, int x, int y, int id, unsigned style = 0);

    void Draw(QPainter& dc) override;

    const QPixmap* Picture() const { return m_picture; }
    // Shows another picture (also the caller's); repaints.
    void SetPicture(const QPixmap* picture);
    void SetStretch(bool stretch) { m_stretch = stretch; }
    bool Stretch() const { return m_stretch; }

private:
    const QPixmap* m_picture = nullptr;
    bool m_stretch = false;
};
