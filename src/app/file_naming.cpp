/*
 * Builds file names and size texts. It joins folder, base and extension into a path, finds a free
 * base name by adding -2, -3 and so on, and reads a file's size through OpenRegularFile, showing
 * any failure in a message box.
 */
#include "file_naming.h"

#include "message_box.h"
#include "regular_file.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

QString FallbackName()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Only the last three digits of the millisecond count remain, so 1234567 ms gives CF_0567.
    return QString::asprintf("CF_%04d", int(ms % 1000));
}

QString SizeText(qint64 n)
{
    if (n < 1000) return QString::asprintf("%lld bytes", qlonglong(n));
    const qint64 q = n / 1000;
    const qint64 r = n % 1000;
    // Kilobytes are rounded, so 1501 gives q 1 and r 501, which prints 2 KB, while exactly 1500
    // stays 1 KB.
    if (q < 1000) return QString::asprintf("%lld KB", qlonglong(r > 500 ? q + 1 : q));
    // From a million bytes up, %.3lld zero-pads the thousands, so 1005000 gives q 1005, which
    // prints 1,005 KB.
    return QString::asprintf("%lld,%.3lld KB", qlonglong(q / 1000), qlonglong(q % 1000));
}

qint64 FileSizeOf(const QString& path)
{
    QFile file;
    QString why;
    if (!OpenRegularFile(file, path, &why)) {
        ShowMessageBox(why);
        return 0;
    }
    const qint64 size = file.size();
    return size < 0 ? 0 : size;
}

QString JoinName(const QString& dir, const QString& base, const QString& ext)
{
    QString path = dir + QLatin1Char('/') + base;
    if (!ext.isEmpty()) path += QLatin1Char('.') + ext;
    return path;
}

QString UnusedName(const QString& dir, const QString& base, const QString& ext)
{
    // exists() is false for a dangling symbolic link, which a write would follow: test the link too.
    auto taken = [&](const QString& name) {
        const QFileInfo info(JoinName(dir, name, ext));
        return info.exists() || info.isSymLink();
    };
    if (!taken(base)) return base;
    // The loop has no bound and ends at the first candidate that neither exists nor is a link.
    for (int i = 2;; ++i) {
        const QString candidate = base + QLatin1Char('-') + QString::number(i);
        if (!taken(candidate)) return candidate;
    }
}
