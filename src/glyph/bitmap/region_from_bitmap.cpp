#include "region_from_bitmap.h"

#include <algorithm>
#include <vector>

namespace {
// The list is turned into a region and united with what is there once it holds this many rectangles.
constexpr std::size_t kBatch = 2000;

struct KeyRange
{
    KeyRange(QRgb key, QRgb tolerance)
        : lowR(qRed(key)), lowG(qGreen(key)), lowB(qBlue(key)), highR(std::min(255, lowR + qRed(tolerance))),
          highG(std::min(255, lowG + qGreen(tolerance))), highB(std::min(255, lowB + qBlue(tolerance)))
    {}
    bool contains(QRgb c) const
    {
        return qRed(c) >= lowR && qRed(c) <= highR && qGreen(c) >= lowG && qGreen(c) <= highG &&
               qBlue(c) >= lowB && qBlue(c) <= highB;
    }
    int lowR, lowG, lowB, highR, highG, highB;
};

// Rectangles in the banded order a region keeps them in: sorted by top, then left, one height per band,
// never touching sideways. Rows whose runs repeat the row above widen that band downwards.
class BandList
{
public:
    void addRow(int y, const std::vector<std::pair<int, int>>& runs)
    {
        if (runs.empty()) return;
        if (m_lastRow == y - 1 && m_lastRuns == runs) {
            for (std::size_t i = m_rects.size() - runs.size(); i < m_rects.size(); ++i)
                m_rects[i].setBottom(y);
        } else {
            for (const auto& [x0, x1] : runs)
                m_rects.emplace_back(x0, y, x1 - x0, 1);
            m_lastRuns = runs;
        }
        m_lastRow = y;
    }
    std::size_t size() const { return m_rects.size(); }
    // Unites the rectangles gathered so far with `region` and starts a new list.
    void flushInto(QRegion& region)
    {
        if (m_rects.empty()) return;
        QRegion batch;
        batch.setRects(m_rects.data(), int(m_rects.size()));
        region = region.isEmpty() ? batch : region.united(batch);
        m_rects.clear();
        m_lastRuns.clear();
        m_lastRow = -2;
    }

private:
    std::vector<QRect> m_rects;
    std::vector<std::pair<int, int>> m_lastRuns;
    int m_lastRow = -2;
};
} // namespace

std::optional<QRegion> MakeRegionFromBitmap(const QImage& bitmap, QRgb key, QRgb tolerance)
{
    if (bitmap.isNull()) return std::nullopt;
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    const KeyRange range(key, tolerance);
    QRegion region;
    BandList bands;
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        runs.clear();
        for (int x = 0; x < image.width();) {
            if (range.contains(row[x])) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < image.width() && !range.contains(row[x]))
                ++x;
            runs.emplace_back(x0, x);
        }
        bands.addRow(y, runs);
        if (bands.size() >= kBatch) bands.flushInto(region);
    }
    bands.flushInto(region);
    return region;
}

std::optional<QRegion> MakeRegionFromBitmap(const QPixmap& bitmap, QRgb key, QRgb tolerance)
{
    if (bitmap.isNull()) return std::nullopt;
    return MakeRegionFromBitmap(bitmap.toImage(), key, tolerance);
}
