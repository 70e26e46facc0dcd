/*
 * Painting helpers that put a packed bitmap, a QPixmap or a QImage onto a QPainter, either copied
 * unscaled or stretched. The public functions turn their separate x, y, width and height arguments
 * into a target and a source rectangle. They then pass these to drawPart or stretch, which check
 * the painter and the bitmap first. For the length of the call, ModeScope switches the painter's
 * composition mode and then puts it back. A packed bitmap is converted to a QImage on every call.
 * FitPicture only computes a rectangle and draws nothing, and the palette arguments are never
 * read.
 */
#include "bitmap_draw.h"

namespace {
// Copy operations replace what is below; the previous mode is put back afterwards.
class ModeScope
{
public:
    // The old mode is read before the new one is set. The destructor then restores it on every
    // path out of the enclosing block.
    ModeScope(QPainter* dc, QPainter::CompositionMode mode) : m_dc(dc), m_previous(dc->compositionMode())
    {
        m_dc->setCompositionMode(mode);
    }
    ~ModeScope() { m_dc->setCompositionMode(m_previous); }

private:
    QPainter* m_dc;
    QPainter::CompositionMode m_previous;
};

// Draws the part of `source` that lies inside the bitmap at the matching place of `target`, unscaled.
template <typename Bitmap>
void drawPart(const QRect& target, const QRect& source, QPainter* dc, const Bitmap& bitmap,
              QPainter::CompositionMode rop = QPainter::CompositionMode_Source)
{
    if (!dc || !dc->isActive() || bitmap.isNull()) return;
    // Clipping keeps pixels where they would land unclipped. For a source of (-10, 0, 50, 20) on a
    // 40 x 30 bitmap, part is (0, 0, 40, 20). The target corner then moves by (10, 0), and 40 x 20
    // pixels are drawn.
    const QRect part = source.intersected(bitmap.rect());
    if (part.isEmpty()) return;
    // The mode is switched only after the early returns, so a painter that draws nothing is left
    // untouched.
    ModeScope mode(dc, rop);
    const QRect to(target.topLeft() + (part.topLeft() - source.topLeft()), part.size());
    if constexpr (std::is_same_v<Bitmap, QPixmap>)
        dc->drawPixmap(to, bitmap, part);
    else
        dc->drawImage(to, bitmap, part);
}

template <typename Bitmap>
void stretch(const QRect& target, const QRect& source, QPainter* dc, const Bitmap& bitmap)
{
    if (!dc || !dc->isActive() || bitmap.isNull() || target.isEmpty() || source.isEmpty()) return;
    ModeScope mode(dc, QPainter::CompositionMode_Source);
    // The caller's smoothing hint is saved and put back after the draw. Stretching here is always
    // filtered smoothly, whatever the caller had set.
    const bool smooth = dc->testRenderHint(QPainter::SmoothPixmapTransform);
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if constexpr (std::is_same_v<Bitmap, QPixmap>)
        dc->drawPixmap(target, bitmap, source);
    else
        dc->drawImage(target, bitmap, source);
    dc->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
} // namespace

bool DrawDibPart(QPainter* dc, int x, int y, int width, int height, const PackedDib& dib, int srcX, int srcY,
                 QPainter::CompositionMode rop)
{
    // A negative size is refused. A zero size passes, draws nothing because the part is empty, and
    // still returns true.
    if (!dc || !dc->isActive() || width < 0 || height < 0) return false;
    const QImage image = dib.toImage();
    if (image.isNull()) return false;
    drawPart(QRect(x, y, width, height), QRect(srcX, srcY, width, height), dc, image, rop);
    return true;
}

bool DrawDibStretched(QPainter* dc, int x, int y, int width, int height, const PackedDib& dib, int srcX,
                      int srcY, QPainter::CompositionMode rop)
{
    if (!dc || !dc->isActive()) return false;
    const QImage image = dib.toImage();
    if (image.isNull()) return false;
    // The source runs from (srcX, srcY) to the image's far corner, cut to the image. In a 100 x 80
    // image, (20, 10) gives 80 x 70. A start past the image leaves an empty source.
    const QRect source = QRect(QPoint(srcX, srcY), image.rect().bottomRight()).intersected(image.rect());
    // Nothing to draw counts as success. False comes back only when the painter or the converted
    // image is unusable.
    if (source.isEmpty() || width <= 0 || height <= 0) return true;
    ModeScope mode(dc, rop);
    dc->drawImage(QRect(x, y, width, height), image, source);
    return true;
}

QRect FitPicture(QSize picture, const QRect& area)
{
    if (picture.isEmpty() || area.isEmpty()) return area;
    // The picture's aspect ratio divided by the area's. A 352 x 288 picture in 320 x 240 gives
    // 1.222 / 1.333 ≈ 0.92, so the whole area is used. A 1080 x 1920 picture gives 0.42, so it is
    // scaled to 135 x 240 and placed 92 pixels from the left.
    const double shapes = (double(picture.width()) / picture.height()) / (double(area.width()) / area.height());
    if (shapes >= 0.8 && shapes <= 1.25) return area;
    QSize fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    // At least 1 x 1, so a picture far thinner than the area still gets a rectangle to draw into.
    fitted = fitted.expandedTo(QSize(1, 1));
    return QRect(area.left() + (area.width() - fitted.width()) / 2, area.top() + (area.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

// The whole bitmap is both the source and the size of the target. The palette is ignored, as in
// every overload here.
void DrawBitmap(int x, int y, QPainter* dc, const QPixmap& bitmap, const Palette*)
{
    drawPart(QRect(QPoint(x, y), bitmap.size()), bitmap.rect(), dc, bitmap);
}

void DrawBitmap(int x, int y, QPainter* dc, const QImage& bitmap, const Palette*)
{
    drawPart(QRect(QPoint(x, y), bitmap.size()), bitmap.rect(), dc, bitmap);
}

void DrawBitmapPart(int x, int y, int width, int height, int srcX, int srcY, QPainter* dc,
                    const QPixmap& bitmap, const Palette*)
{
    drawPart(QRect(x, y, width, height), QRect(srcX, srcY, width, height), dc, bitmap);
}

void DrawBitmapPart(int x, int y, int width, int height, int srcX, int srcY, QPainter* dc,
                    const QImage& bitmap, const Palette*)
{
    drawPart(QRect(x, y, width, height), QRect(srcX, srcY, width, height), dc, bitmap);
}

void StretchBitmap(int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                   QPainter* dc, const QPixmap& bitmap, const Palette*)
{
    stretch(QRect(x, y, width, height), QRect(srcX, srcY, srcWidth, srcHeight), dc, bitmap);
}

void StretchBitmap(int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                   QPainter* dc, const QImage& bitmap, const Palette*)
{
    stretch(QRect(x, y, width, height), QRect(srcX, srcY, srcWidth, srcHeight), dc, bitmap);
}
