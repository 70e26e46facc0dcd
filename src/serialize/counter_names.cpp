#include "counter_names.h"

#include "app_paths.h"
#include "error.h"
#include "file_deserializer.h"
#include "file_naming.h"
#include "file_serializer.h"

#include <QFileInfo>

#include <limits>
#include <optional>

namespace {
// Reads the next number of a counter file; nothing for a file that is not a whole, valid counter file.
std::optional<qint32> readCounter(const QString& path)
{
    FileDeSerializer in(path);
    const QByteArray signature = in.GetString();
    const qint32 version = in.GetLong();
    if (in.ranPastEnd() || signature != kCounterSignature || version != kCounterVersion) return std::nullopt;
    const qint32 next = in.GetLong();
    // A number that is not positive, or whose successor cannot be stored, is damage, not a counter.
    if (in.ranPastEnd() || next <= 0 || next == std::numeric_limits<qint32>::max()) return std::nullopt;
    return next;
}
} // namespace

QString NextCounterName(const QString& counterFile, const char* format, bool* fromCounter)
{
    if (fromCounter) *fromCounter = false;
    const QString path = ModulePath(counterFile);
    try {
        qint32 number = 1;
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            const std::optional<qint32> stored = readCounter(path);
            if (!stored) return FallbackName();
            number = *stored;
        }
        const QString name = QString::asprintf(format, number);
        FileSerializer out(path);
        out.PutString(QByteArray(kCounterSignature));
        out.PutLong(kCounterVersion);
        out.PutLong(number + 1);
        out.Close();
        if (fromCounter) *fromCounter = true;
        return name;
    } catch (const Error&) {
        Error::handled(); // silently: the fallback name is the answer
    } catch (...) {
    }
    return FallbackName();
}

QString NextImageName()
{
    return NextCounterName(QStringLiteral("image.dat"), "I%05d");
}

QString NextVideoName()
{
    return NextCounterName(QStringLiteral("video.dat"), "V%05d");
}

QString NextMovieName()
{
    return NextCounterName(QStringLiteral("Movie.dat"), "M%05d");
}

QString FreeCounterName(const QString& counterFile, const char* format, const QString& dir,
                        const QString& ext)
{
    // Bounded: a folder full of taken names must not keep us here; the last name is then made free.
    constexpr int kTries = 1000;
    QString name;
    for (int i = 0; i < kTries; ++i) {
        bool fromCounter = false;
        name = NextCounterName(counterFile, format, &fromCounter);
        if (!fromCounter) break;
        const QFileInfo info(JoinName(dir, name, ext));
        if (!info.exists() && !info.isSymLink()) return name;
    }
    return UnusedName(dir, name, ext);
}

QString FreeImageName(const QString& dir, const QString& ext)
{
    return FreeCounterName(QStringLiteral("image.dat"), "I%05d", dir, ext);
}

QString FreeVideoName(const QString& dir, const QString& ext)
{
    return FreeCounterName(QStringLiteral("video.dat"), "V%05d", dir, ext);
}

QString FreeMovieName(const QString& dir, const QString& ext)
{
    return FreeCounterName(QStringLiteral("Movie.dat"), "M%05d", dir, ext);
}
