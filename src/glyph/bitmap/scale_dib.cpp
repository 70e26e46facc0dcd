/*
 * Resizes a packed bitmap of 8 bits or more by nearest-neighbour sampling into a new block. The
 * result copies the source's header and colour table, then updates width, height and image size.
 * It returns 1 on success; -1 for a missing pointer, an incomplete source, a depth below 8 or a
 * non-positive size; -2 when the result is over 1 GiB or cannot be allocated.
 */
#include "scale_dib.h"

#include <cstring>
#include <new>

namespace {
// Larger results are refused as "memory exhausted" rather than attempted.
constexpr std::int64_t kMaxResultBytes = std::int64_t(1) << 30;
} // namespace

int ScaleDib(const PackedDib* source, int newWidth, int newHeight, PackedDib* out)
{
    if (!source || !out || !source->isComplete() || source->bitCount() < 8 || newWidth <= 0 || newHeight <= 0)
        return -1;
    const int oldWidth = source->width(), oldHeight = source->rowCount();
    const int bytesPerPixel = source->bitCount() / 8;
    const int table = source->colorTableSize();
    const std::int64_t newRow = PackedDib::rowSizeFor(newWidth, source->bitCount());
    const std::int64_t total = PackedDib::kHeaderSize + table + newRow * newHeight;
    // newRow is the int from rowSizeFor, so a non-positive row size is refused along with
    // oversized totals.
    if (newRow <= 0 || total > kMaxResultBytes) return -2;
    std::vector<std::uint8_t> block;
    try {
        block.resize(std::size_t(total));
    } catch (const std::bad_alloc&) {
        return -2;
    }
    std::memcpy(block.data(), source->data(), std::size_t(PackedDib::kHeaderSize + table));
    PackedDib scaled(std::move(block));
    scaled.setHeaderField32(4, newWidth);
    // Keeps the direction the rows are stored in.
    scaled.setHeaderField32(8, source->height() < 0 ? -newHeight : newHeight);
    scaled.setHeaderField32(20, std::int32_t(newRow * newHeight));

    // 8.8 fixed point: the steps keep 8 bits of fraction; the walk never passes the last source pixel.
    const std::int64_t xStep = (std::int64_t(oldWidth) * 256) / newWidth;
    const std::int64_t yStep = (std::int64_t(oldHeight) * 256) / newHeight;
    const int oldRow = source->rowSize();
    const std::uint8_t* src = source->bits();
    std::uint8_t* dst = scaled.bits();
    std::int64_t yAcc = 0;
    for (int y = 0; y < newHeight; ++y, yAcc += yStep) {
        // Rows are indexed in storage order on both sides; because the direction is kept, this
        // picks the matching rows.
        const std::uint8_t* srcRow = src + std::size_t(yAcc >> 8) * std::size_t(oldRow);
        std::uint8_t* dstRow = dst + std::size_t(y) * std::size_t(newRow);
        std::int64_t xAcc = 0;
        for (int x = 0; x < newWidth; ++x, xAcc += xStep)
            std::memcpy(dstRow + std::size_t(x) * bytesPerPixel,
                        srcRow + std::size_t(xAcc >> 8) * bytesPerPixel, std::size_t(bytesPerPixel));
    }
    *out = std::move(scaled);
    return 1;
}
