/*
 * Writes and reads the number stamp. draw paints 16 cells across the top quarter: a white start
 * cell, fourteen bits with the high bit first, and a black end cell, then outlined digits below.
 * read averages the middle of each cell and rebuilds the number only when both markers and every
 * bit read clearly.
 */
#include "frame_stamp.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace FrameStamp {
namespace {
constexpr int kCells = 16;
constexpr int kBits = 14;

// Cells split the width by integer division, so their widths differ by at most one pixel; for
// example, width 100 gives cell 0 columns 0 to 5 and cell 1 columns 6 to 11.
QRect cellRect(int cell, QSize size)
{
    const int left = cell * size.width() / kCells;
    const int right = (cell + 1) * size.width() / kCells;
    return QRect(left, 0, right - left, size.height() / 4);
}

// Mean grey level of the middle half of a cell: the edges bleed after compression.
int cellLevel(const QImage& picture, const QRect& cell)
{
    const QRect inner =
        cell.adjusted(cell.width() / 4, cell.height() / 4, -cell.width() / 4, -cell.height() / 4);
    long sum = 0;
    long count = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            sum += qGray(picture.pixel(x, y));
            ++count;
        }
    }
    return count ? int(sum / count) : -1;
}
} // namespace

QImage draw(int n, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((n * 37) % 360, 160, 200));
    QPainter p(&picture);
    // Masking keeps only the low 14 bits, so a number above kMaxNumber reads back as its remainder
    // by 16384, while the digits still show the whole number.
    const quint32 bits = quint32(n) & kMaxNumber;
    for (int cell = 0; cell < kCells; ++cell) {
        bool white;
        if (cell == 0)
            white = true;
        else if (cell == kCells - 1)
            white = false;
        else
            white = bits & (1u << (kBits - cell));
        p.fillRect(cellRect(cell, size), white ? Qt::white : Qt::black);
    }

    const QRect digits(0, size.height() / 4, size.width(), size.height() - size.height() / 4);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(8, digits.height() * 2 / 3));
    font.setBold(true);
    QPainterPath path;
    const QString text = QString::number(n);
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    path.translate(digits.center() - bounds.center());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(Qt::white);
    p.drawPath(path);
    return picture;
}

int read(const QImage& picture)
{
    if (picture.width() < kCells || picture.height() < 4) return -1;
    const QSize size = picture.size();
    auto bitOf = [&](int cell) -> int {
        const int level = cellLevel(picture, cellRect(cell, size));
        // Levels above 170 read as white and below 85 as black. The middle band is unreadable, so
        // one damaged cell rejects the whole stamp rather than guessing.
        if (level > 170) return 1;
        if (level < 85) return 0;
        return -1;
    };
    if (bitOf(0) != 1 || bitOf(kCells - 1) != 0) return -1;
    int n = 0;
    for (int cell = 1; cell <= kBits; ++cell) {
        const int bit = bitOf(cell);
        if (bit < 0) return -1;
        n = (n << 1) | bit;
    }
    return n;
}

} // namespace FrameStamp
