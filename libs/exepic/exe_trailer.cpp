#include "exe_trailer.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {
std::optional<ExeTrailer> refuse(QString* why, const QString& text)
{
    if (why) *why = text;
    return std::nullopt;
}
} // namespace

QByteArray EncodeExeTrailer(const ExeTrailer& trailer)
{
    QByteArray bytes(ExeTrailer::kSize, '\0');
    qToLittleEndian<quint64>(quint64(trailer.offset), bytes.data());
    qToLittleEndian<quint64>(quint64(trailer.length), bytes.data() + 8);
    std::memcpy(bytes.data() + 16, ExeTrailer::kMagic, 8);
    return bytes;
}

std::optional<ExeTrailer> ReadExeTrailer(QIODevice& file, QString* why)
{
    const qint64 size = file.size();
    if (size < ExeTrailer::kSize)
        return refuse(why, QStringLiteral("the file is too short to carry a movie"));
    char bytes[ExeTrailer::kSize];
    if (!file.seek(size - ExeTrailer::kSize) || file.read(bytes, sizeof bytes) != qint64(sizeof bytes))
        return refuse(why, QStringLiteral("the end of the file could not be read"));
    if (std::memcmp(bytes + 16, ExeTrailer::kMagic, 8) != 0)
        return refuse(why, QStringLiteral("the file carries no movie"));
    const quint64 offset = qFromLittleEndian<quint64>(bytes);
    const quint64 length = qFromLittleEndian<quint64>(bytes + 8);
    const quint64 movieEnd = quint64(size - ExeTrailer::kSize);
    // Compared without adding, so huge values cannot wrap around.
    if (length == 0 || length > movieEnd || offset != movieEnd - length)
        return refuse(why, QStringLiteral(
                               "the movie's place (offset %1, length %2) does not match the file of %3 bytes")
                               .arg(offset)
                               .arg(length)
                               .arg(size));
    return ExeTrailer{std::int64_t(offset), std::int64_t(length)};
}

std::optional<ExeTrailer> ReadExeTrailer(const QString& path, QString* why)
{
    // A pipe would block the open: only plain files can carry a movie.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) return refuse(why, QStringLiteral("not a plain file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return refuse(why, file.errorString());
    return ReadExeTrailer(file, why);
}
