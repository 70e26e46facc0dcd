#include "picture_reader.h"

#include "heif_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace PictureReader {
namespace {

// Formats whose content test accepts almost any bytes: trusted only when the name says so too.
bool WeakSignature(const QByteArray& format)
{
    return format == "wbmp" || format == "tga";
}

QByteArray Head(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}

// A reader that decides the format from the content alone: a PNG named .jpg is still a PNG.
void Prepare(QImageReader& reader)
{
    QImageReader::setAllocationLimit(kAllocationLimitMB);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // EXIF orientation: phone photos stand upright
}

bool QtReads(QImageReader& reader, const QString& path)
{
    if (!reader.canRead()) return false;
    const QByteArray format = reader.format().toLower();
    return !WeakSignature(format) || QFileInfo(path).suffix().toLower().toLatin1() == format;
}

QSize Bounded(QSize size)
{
    if (size.width() <= kMaxLongSide && size.height() <= kMaxLongSide) return size;
    return size.scaled(kMaxLongSide, kMaxLongSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QString TooLarge(QSize size)
{
    return QStringLiteral("the picture is too large (%1 x %2 pixels)").arg(size.width()).arg(size.height());
}

} // namespace

bool IsPicture(const QString& path)
{
    if (IsHeifPicture(Head(path))) return true;
    QImageReader reader(path);
    Prepare(reader);
    return QtReads(reader, path);
}

QImage Read(const QString& path, QString* why)
{
    QString reason;
    QImage picture;
    if (IsHeifPicture(Head(path))) {
        picture = ReadHeifPicture(path, kMaxPixels, &reason);
    } else {
        QImageReader reader(path);
        Prepare(reader);
        if (!QtReads(reader, path)) {
            if (why) *why = QStringLiteral("not a picture this program can read");
            return {};
        }
        const QSize stored = reader.size();
        if (stored.isValid()) {
            if (qint64(stored.width()) * stored.height() > kMaxPixels) {
                if (why) *why = TooLarge(stored);
                return {};
            }
            // The JPEG reader decodes straight at the smaller size; the others scale after decoding.
            // The size is the stored one, before the orientation turns it, as the reader expects.
            if (Bounded(stored) != stored) reader.setScaledSize(Bounded(stored));
        }
        if (!reader.read(&picture)) reason = reader.errorString();
    }
    if (picture.isNull()) {
        if (why) *why = reason.isEmpty() ? QStringLiteral("the picture cannot be decoded") : reason;
        return {};
    }
    if (Bounded(picture.size()) != picture.size())
        picture = picture.scaled(Bounded(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace PictureReader
