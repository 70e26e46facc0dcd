#include "exe_picture.h"

#include "aviman.h"
#include "dib_file.h"
#include "exe_trailer.h"
#include "plain_file.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
int refuse(QString* why, const QString& text)
{
    if (why) *why = text;
    return 0;
}

// Copies `length` bytes from `offset` of `from` into the new file `to`.
bool copyRange(QFile& from, qint64 offset, qint64 length, const QString& to)
{
    QFile out(to);
    if (!from.seek(offset) || !out.open(QIODevice::WriteOnly)) return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (length > 0) {
        const qint64 n = from.read(chunk.data(), std::min<qint64>(length, chunk.size()));
        if (n <= 0 || out.write(chunk.constData(), n) != n) return false;
        length -= n;
    }
    return out.flush();
}
} // namespace

int ExeToBitmap(const QString& exe, const QString& bmp, QString* why)
{
    QFile file;
    if (!OpenPlainFile(file, exe, why)) return 0;
    const std::optional<ExeTrailer> trailer = ReadExeTrailer(file, why);
    if (!trailer) return 0;
    // The movie library reads files by name: the movie goes to a private folder of its own for the
    // moment it takes to decode the first frame.
    QTemporaryDir dir;
    if (!dir.isValid())
        return refuse(why, QStringLiteral("no temporary folder for the movie: %1").arg(dir.errorString()));
    const QString movie = dir.filePath(QStringLiteral("movie"));
    if (!copyRange(file, trailer->offset, trailer->length, movie))
        return refuse(why, QStringLiteral("the movie could not be copied out of the file"));
    const PackedDib frame = AviMan::GetFrameBitmap(movie, 0);
    if (frame.isNull()) return refuse(why, QStringLiteral("the movie inside the file gives no picture"));
    if (!WriteDibFile(bmp, frame))
        return refuse(why, QStringLiteral("the picture could not be written to %1").arg(bmp));
    return 1;
}
