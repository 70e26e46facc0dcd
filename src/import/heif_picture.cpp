/*
 * Wraps libheif to recognise a HEIF file by its first bytes and to decode its primary picture into
 * a Qt image. Each libheif object is held by a unique_ptr whose deleter calls the matching free or
 * release function, so every early return frees whatever was allocated up to that point. Failed
 * turns a libheif error into a reason for the caller.
 */
#include "heif_picture.h"

#include <libheif/heif.h>

#include <QFile>

#include <memory>

namespace {
struct ContextDeleter
{
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter
{
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// Returns false on success. Otherwise it returns true and, when why is given, stores the library's
// message, or the numeric error code when the message is missing or empty.
bool Failed(const heif_error& error, QString* why)
{
    if (error.code == heif_error_Ok) return false;
    if (why) {
        *why = error.message && *error.message ? QString::fromUtf8(error.message)
                                               : QStringLiteral("libheif error %1").arg(int(error.code));
    }
    return true;
}
} // namespace

bool IsHeifPicture(const QByteArray& head)
{
    // Fewer than 12 bytes are refused before libheif is asked.
    if (head.size() < 12) return false;
    const heif_filetype_result type =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    // A file libheif recognises as HEIF but cannot read counts as no HEIF picture.
    return type == heif_filetype_yes_supported;
}

QImage ReadHeifPicture(const QString& path, qint64 maxPixels, QString* why)
{
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context) {
        if (why) *why = QStringLiteral("out of memory");
        return {};
    }
    if (Failed(heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr), why))
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (Failed(heif_context_get_primary_image_handle(context.get(), &rawHandle), why)) return {};
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);

    // The sizes are widened to qint64 so that width times height cannot overflow before the
    // comparison with maxPixels; 50000 x 50000 gives 2.5e9, far above an int's range.
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || width * height > maxPixels) {
        if (why) *why = QStringLiteral("the picture is too large (%1 x %2 pixels)").arg(width).arg(height);
        return {};
    }

    // The decoder applies the file's turn and mirror properties; a HEIF picture's EXIF orientation
    // repeats them and must not be applied a second time.
    heif_image* rawImage = nullptr;
    if (Failed(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                 nullptr),
               why))
        return {};
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    // The size is read again from the decoded plane, because that is what the pixel buffer
    // actually holds.
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // A stride under four bytes per pixel would make each row shorter than the RGBA data the image
    // reads from it.
    if (!pixels || w <= 0 || h <= 0 || stride < 4 * w) {
        if (why) *why = QStringLiteral("the picture has no pixels");
        return {};
    }
    // The image borrows libheif's buffer: copy it before the buffer goes.
    return QImage(pixels, w, h, stride, QImage::Format_RGBA8888).copy();
}
