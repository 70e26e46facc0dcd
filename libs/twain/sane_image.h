#pragma once

#include <QString>

#include <sane/sane.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A block from std::malloc, released with std::free: what a native transfer hands over.
struct MallocDeleter
{
    void operator()(void* p) const;
};
using MallocBlock = std::unique_ptr<std::uint8_t, MallocDeleter>;

// One frame of an image as SANE delivered it: its parameters and its raw lines.
struct SaneFrame
{
    SANE_Parameters parameters{};
    std::vector<std::uint8_t> bytes;
};

// The result of reading one image.
struct SaneImage
{
    SANE_Status status = SANE_STATUS_GOOD; // GOOD with a bitmap, CANCELLED, or the failure
    QString detail;                        // what went wrong, for a failure
    MallocBlock dib;                       // the packed 24-bit bitmap
    std::size_t size = 0;
};

// The largest bitmap a transfer hands over; a scan beyond it fails rather than exhaust memory.
inline constexpr std::size_t kMaxImageBytes = std::size_t(1) << 30;

// Reads every frame of one image from a device (calling sane_start first unless the image is
// already started) and builds its 24-bit packed bitmap. Blocks while the scanner works; safe on a
// worker thread. sane_cancel from another thread ends it with SANE_STATUS_CANCELLED.
SaneImage ReadSaneImage(SANE_Handle handle, bool started, int dotsPerInch);

// Builds the 24-bit packed bitmap of the frames of one image: one grey or RGB frame, or separate
// red, green and blue frames. Grey and 16-bit samples become 8-bit RGB; in 1-bit grey a set bit is
// black. Fails (status SANE_STATUS_INVAL) for parameters it cannot trust.
SaneImage BuildPackedDib(const std::vector<SaneFrame>& frames, int dotsPerInch);
