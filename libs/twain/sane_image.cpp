/*
 * Turns what a SANE device sends into one bottom-up, 24-bit, uncompressed DIB: a 40-byte
 * BITMAPINFOHEADER followed directly by the pixel rows, in one malloc'd block. ReadSaneImage()
 * drives the device through sane_start, sane_get_parameters and sane_read until a frame marked
 * last arrives, collecting the raw frames; BuildPackedDib() then checks their parameters against
 * each other and converts every sample to 8-bit blue, green, red. Both stop at kMaxImageBytes, and
 * each failure is a SaneImage with a status, a readable detail and no bitmap.
 */
#include "sane_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Matches the std::calloc in BuildPackedDib, so blocks handed over in a SaneImage are released
// with std::free.
void MallocDeleter::operator()(void* p) const
{
    std::free(p);
}

namespace {

// A failure carries no bitmap: dib stays null and size 0.
SaneImage failure(SANE_Status status, QString detail)
{
    SaneImage image;
    image.status = status;
    image.detail = std::move(detail);
    return image;
}

// Written byte by byte so the header is little-endian on any host, as the DIB format requires.
void putLe32(std::uint8_t* at, std::uint32_t v)
{
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
    at[2] = std::uint8_t(v >> 16);
    at[3] = std::uint8_t(v >> 24);
}

void putLe16(std::uint8_t* at, std::uint16_t v)
{
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
}

// Sample i of a line as 8 bits. 16-bit samples are in the host's byte order; 1-bit samples are
// packed eight to a byte, most significant bit first.
int sample(const std::uint8_t* line, int depth, std::size_t i)
{
    // BuildPackedDib admits only depths 1, 8 and 16, so the default case serves depth 1. For 16
    // bits the high byte is kept: 0xABCD becomes 0xAB. For 1 bit, sample 10 is bit 5 of byte 1 (10
    // >> 3 = 1, 7 - 2 = 5).
    switch (depth) {
    case 8:
        return line[i];
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, line + 2 * i, 2);
        return v >> 8;
    }
    default:
        return (line[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0;
    }
}

// Grey and RGB frames hold a whole picture and give -1; the three single-channel formats give
// their RGB index.
int channelOf(SANE_Frame format)
{
    switch (format) {
    case SANE_FRAME_RED:
        return 0;
    case SANE_FRAME_GREEN:
        return 1;
    case SANE_FRAME_BLUE:
        return 2;
    default:
        return -1;
    }
}

} // namespace

SaneImage BuildPackedDib(const std::vector<SaneFrame>& frames, int dotsPerInch)
{
    if (frames.empty()) return failure(SANE_STATUS_INVAL, QStringLiteral("the scanner sent no picture"));
    const SANE_Parameters& first = frames.front().parameters;
    const int width = first.pixels_per_line;
    const int depth = first.depth;
    const bool separateChannels = channelOf(first.format) >= 0;
    // Width is capped at 2^20 pixels, which keeps products such as width * 3 small.
    if (width <= 0 || width > (1 << 20) || first.bytes_per_line <= 0)
        return failure(SANE_STATUS_INVAL, QStringLiteral("the scanner reported an impossible line size"));
    if (depth != 1 && depth != 8 && depth != 16)
        return failure(SANE_STATUS_INVAL,
                       QStringLiteral("the scanner's bit depth %1 is not supported").arg(depth));
    if (!separateChannels && (first.format != SANE_FRAME_GRAY && first.format != SANE_FRAME_RGB))
        return failure(SANE_STATUS_INVAL, QStringLiteral("the scanner's frame format is not supported"));
    // A three-pass scan must deliver exactly three frames and any other format exactly one.
    if ((separateChannels && frames.size() != 3) || (!separateChannels && frames.size() != 1))
        return failure(SANE_STATUS_INVAL, QStringLiteral("the scanner sent an incomplete colour picture"));

    const std::size_t samplesPerPixel = first.format == SANE_FRAME_RGB ? 3 : 1;
    const std::size_t bytesPerLine = std::size_t(first.bytes_per_line);
    // Each line must hold all its samples, rounded up to whole bytes: 101 RGB pixels at depth 8
    // need (101*3*8+7)/8 = 303 bytes, 10 line-art pixels need (10+7)/8 = 2.
    if (bytesPerLine < (std::size_t(width) * samplesPerPixel * std::size_t(depth) + 7) / 8)
        return failure(SANE_STATUS_INVAL,
                       QStringLiteral("the scanner's lines are shorter than their pixels"));

    // The three frames of a three-pass scan must describe the same picture, one channel each.
    const SaneFrame* byChannel[3] = {};
    // The picture height is the number of complete lines in the shortest frame; a trailing partial
    // line is dropped.
    std::size_t lines = frames.front().bytes.size() / bytesPerLine;
    for (const SaneFrame& f : frames) {
        const SANE_Parameters& p = f.parameters;
        // Every frame is compared with the first; a single frame is compared with itself.
        if (p.pixels_per_line != width || p.bytes_per_line != first.bytes_per_line || p.depth != depth)
            return failure(SANE_STATUS_INVAL, QStringLiteral("the scanner's colour frames differ in size"));
        if (separateChannels) {
            const int c = channelOf(p.format);
            // A grey or RGB frame among channel frames also fails here, since channelOf gives -1.
            if (c < 0 || byChannel[c])
                return failure(SANE_STATUS_INVAL, QStringLiteral("the scanner sent a colour frame twice"));
            byChannel[c] = &f;
        }
        lines = std::min(lines, f.bytes.size() / bytesPerLine);
    }
    if (lines == 0) return failure(SANE_STATUS_INVAL, QStringLiteral("the scanner sent no complete line"));

    // Rows take three bytes per pixel padded to a multiple of four: 101 pixels give 303 bytes,
    // stored as 304.
    const std::size_t rowSize = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    // The pixel data must fit kMaxImageBytes, and the height must fit the header's signed 32-bit
    // field.
    if (lines > kMaxImageBytes / rowSize || lines > 0x7fffffff)
        return failure(SANE_STATUS_NO_MEM, QStringLiteral("the picture is too large"));
    // calloc zeroes the row padding and the header fields not written below.
    const std::size_t size = 40 + rowSize * lines;
    MallocBlock block(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    if (!block) return failure(SANE_STATUS_NO_MEM, QStringLiteral("not enough memory for the picture"));

    std::uint8_t* h = block.get();
    // The DIB stores resolution per metre: 300 dpi / 0.0254 = 11811.02, rounded to 11811; 0 when
    // the resolution is unknown.
    const std::uint32_t pelsPerMeter = dotsPerInch > 0 ? std::uint32_t(std::lround(dotsPerInch / 0.0254)) : 0;
    putLe32(h + 0, 40);
    putLe32(h + 4, std::uint32_t(width));
    putLe32(h + 8, std::uint32_t(lines)); // positive: rows bottom-up
    // One plane, 24 bits per pixel.
    putLe16(h + 12, 1);
    putLe16(h + 14, 24);
    putLe32(h + 16, 0); // no compression
    // Image size in bytes, row padding included.
    putLe32(h + 20, std::uint32_t(rowSize * lines));
    putLe32(h + 24, pelsPerMeter);
    putLe32(h + 28, pelsPerMeter);

    for (std::size_t y = 0; y < lines; ++y) {
        // Line y goes to row lines-1-y, so the first scanned line ends up last in the block, as a
        // bottom-up DIB expects.
        std::uint8_t* out = h + 40 + (lines - 1 - y) * rowSize;
        for (std::size_t x = 0; x < std::size_t(width); ++x) {
            int rgb[3];
            if (separateChannels) {
                for (int c = 0; c < 3; ++c)
                    rgb[c] = sample(byChannel[c]->bytes.data() + y * bytesPerLine, depth, x);
            } else {
                // In an RGB frame the samples of pixel x are 3x, 3x+1 and 3x+2 of its line; a grey
                // frame gets a null line and takes the other branch.
                const std::uint8_t* line =
                    first.format == SANE_FRAME_RGB ? frames.front().bytes.data() + y * bytesPerLine : nullptr;
                if (line) {
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = sample(line, depth, 3 * x + std::size_t(c));
                } else {
                    int v = sample(frames.front().bytes.data() + y * bytesPerLine, depth, x);
                    if (depth == 1) v = 255 - v; // in line art a set bit is black
                    rgb[0] = rgb[1] = rgb[2] = v;
                }
            }
            // Stored blue, green, red, the byte order of 24-bit DIB pixels.
            out[3 * x] = std::uint8_t(rgb[2]);
            out[3 * x + 1] = std::uint8_t(rgb[1]);
            out[3 * x + 2] = std::uint8_t(rgb[0]);
        }
    }

    SaneImage image;
    image.dib = std::move(block);
    image.size = size;
    return image;
}

SaneImage ReadSaneImage(SANE_Handle handle, bool started, int dotsPerInch)
{
    std::vector<SaneFrame> frames;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        // started skips sane_start only for the first frame.
        if (!started) {
            const SANE_Status status = sane_start(handle);
            if (status != SANE_STATUS_GOOD)
                return failure(status, QStringLiteral("the scan did not start: %1")
                                           .arg(QString::fromUtf8(sane_strstatus(status))));
        }
        // Each later frame of a three-pass scan needs its own sane_start.
        started = false;

        SaneFrame frame;
        if (const SANE_Status status = sane_get_parameters(handle, &frame.parameters);
            status != SANE_STATUS_GOOD)
            return failure(status, QStringLiteral("the scanner gave no picture size: %1")
                                       .arg(QString::fromUtf8(sane_strstatus(status))));
        const SANE_Parameters& p = frame.parameters;
        // The buffer is reserved only when the frame size is known and within the limit; a frame
        // reporting -1 lines just grows as data arrives.
        if (p.bytes_per_line > 0 && p.lines > 0 &&
            std::size_t(p.lines) <= kMaxImageBytes / std::size_t(p.bytes_per_line))
            frame.bytes.reserve(std::size_t(p.bytes_per_line) * std::size_t(p.lines));

        // Read to the end of the frame even when the line count is known: hand scanners report -1,
        // and the picture is made of the complete lines that arrived.
        for (;;) {
            SANE_Int length = 0;
            // At most 64 KiB per call, into the buffer shared by all frames.
            const SANE_Status status = sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
            if (status == SANE_STATUS_EOF) break;
            if (status != SANE_STATUS_GOOD)
                return failure(status, QStringLiteral("reading from the scanner failed: %1")
                                           .arg(QString::fromUtf8(sane_strstatus(status))));
            // A length outside 0 to the buffer size is refused before it is used to copy.
            if (length < 0 || std::size_t(length) > buffer.size())
                return failure(SANE_STATUS_IO_ERROR,
                               QStringLiteral("the scanner returned a bad read length"));
            // The limit applies to each frame's raw bytes separately.
            if (frame.bytes.size() + std::size_t(length) > kMaxImageBytes)
                return failure(SANE_STATUS_NO_MEM, QStringLiteral("the picture is too large"));
            frame.bytes.insert(frame.bytes.end(), buffer.begin(), buffer.begin() + length);
        }
        // last_frame is read before the frame is moved, since p refers into it.
        const bool last = p.last_frame;
        frames.push_back(std::move(frame));
        if (last) break;
        // A third frame that is not marked last fails, so at most three frames reach
        // BuildPackedDib.
        if (frames.size() >= 3)
            return failure(SANE_STATUS_INVAL, QStringLiteral("the scanner sent more than three frames"));
    }
    return BuildPackedDib(frames, dotsPerInch);
}
