/*
 * Wraps the plain-C++ trailer format for Qt code. Encoding writes the 24 trailer bytes into a byte
 * array. Reading seeks to the last 24 bytes of a device, lets exe_trailer::decode check them
 * against the file size, and maps each fault to a reason. The path overload opens the file first
 * and hands the device to the device overload.
 */
#include "exe_trailer.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Fills the optional reason and returns no trailer, so each refusal below stays one line.
std::optional<ExeTrailer> refuse(QString* why, const QString& text)
{
    if (why) *why = text;
    return std::nullopt;
}
} // namespace

QByteArray EncodeExeTrailer(const ExeTrailer& trailer)
{
    QByteArray bytes(ExeTrailer::kSize, '\0');
    exe_trailer::encode({quint64(trailer.offset), quint64(trailer.length)},
                        reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

std::optional<ExeTrailer> ReadExeTrailer(QIODevice& file, QString* why)
{
    const qint64 size = file.size();
    if (size < ExeTrailer::kSize)
        return refuse(why, QStringLiteral("the file is too short to carry a movie"));
    unsigned char bytes[ExeTrailer::kSize];
    if (!file.seek(size - ExeTrailer::kSize) ||
        file.read(reinterpret_cast<char*>(bytes), sizeof bytes) != qint64(sizeof bytes))
        return refuse(why, QStringLiteral("the end of the file could not be read"));
    exe_trailer::Place place;
    switch (exe_trailer::decode(bytes, quint64(size), &place)) {
    case exe_trailer::Fault::None:
        return ExeTrailer{std::int64_t(place.offset), std::int64_t(place.length)};
    case exe_trailer::Fault::TooShort:
        return refuse(why, QStringLiteral("the file is too short to carry a movie"));
    case exe_trailer::Fault::NoMagic:
        return refuse(why, QStringLiteral("the file carries no movie"));
    case exe_trailer::Fault::BadPlace:
        break;
    }
    // The raw values are read again from the bytes for the message, since decode leaves the place
    // unset on a fault.
    return refuse(
        why, QStringLiteral("the movie's place (offset %1, length %2) does not match the file of %3 bytes")
                 .arg(exe_trailer::readLittle64(bytes))
                 .arg(exe_trailer::readLittle64(bytes + 8))
                 .arg(size));
}

std::optional<ExeTrailer> ReadExeTrailer(const QString& path, QString* why)
{
    // A pipe would block the open: only plain files can carry a movie.
    const QFileInfo info(path);
    // A missing path passes this check, so the open below reports that error.
    if (info.exists() && !info.isFile()) return refuse(why, QStringLiteral("not a plain file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return refuse(why, file.errorString());
    return ReadExeTrailer(file, why);
}
