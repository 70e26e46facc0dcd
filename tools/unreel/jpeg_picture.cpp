/*
 * Decodes one JPEG frame from memory with libjpeg into a per-thread scratch buffer, and copies it
 * to the caller's pixels only when the whole picture decoded at the expected size. A fatal libjpeg
 * error makes jumpBack longjmp out of decodeInto back to DecodeJpegPicture, which then destroys
 * the decompressor and returns false, leaving the caller's buffer untouched.
 */
#include "jpeg_picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {
// libjpeg reports fatal errors through error_exit, which must not return: jump back to the caller.
struct ErrorJump
{
    // base must stay the first member: info->err points at it, and jumpBack casts that pointer
    // back to the whole ErrorJump.
    jpeg_error_mgr base;
    std::jmp_buf back;
};

[[noreturn]] void jumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1);
}

void quiet(j_common_ptr, int) {}

// Kept apart from objects with destructors: longjmp skips them.
bool decodeInto(jpeg_decompress_struct* info, const unsigned char* data, std::size_t size, int width,
                int height, unsigned char* rows)
{
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
    // libjpeg-turbo writes the pixel layout of a little-endian 24-bit X visual directly.
    info->out_color_space = JCS_EXT_BGRX;
    info->dct_method = JDCT_ISLOW;
    jpeg_start_decompress(info);
    // Four components confirms the BGRX layout took effect; a picture of any other size is
    // abandoned.
    if (int(info->output_width) != width || int(info->output_height) != height ||
        info->output_components != 4) {
        jpeg_abort_decompress(info);
        return false;
    }
    while (info->output_scanline < info->output_height) {
        // Rows are width * 4 bytes apart: with width 320, scanline 2 starts at byte 2560.
        JSAMPROW row = rows + std::size_t(info->output_scanline) * width * 4;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}
} // namespace

bool DecodeJpegPicture(const unsigned char* data, std::size_t size, int width, int height,
                       std::uint32_t* pixels)
{
    if (!data || size < 4) return false;
    // Decoding into scratch rather than straight into pixels keeps the caller's buffer unchanged
    // on failure; thread_local reuses the allocation across frames.
    static thread_local std::vector<unsigned char> scratch;
    scratch.resize(std::size_t(width) * height * 4);
    jpeg_decompress_struct info;
    ErrorJump error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jumpBack;
    error.base.emit_message = quiet;
    jpeg_create_decompress(&info);
    bool ok = false;
    // setjmp gives 0 on the first pass; a later longjmp from jumpBack returns here with 1, leaving
    // ok false.
    if (setjmp(error.back) == 0) ok = decodeInto(&info, data, size, width, height, scratch.data());
    jpeg_destroy_decompress(&info);
    if (ok) std::copy(scratch.begin(), scratch.end(), reinterpret_cast<unsigned char*>(pixels));
    return ok;
}
