#include "output_host.h"

#include <QFile>
#include <QFileInfo>

QString FileReadError(const QString& path)
{
    // A folder opens for reading on Linux, but it is no file to attach or pack.
    if (QFileInfo(path).isDir()) return QStringLiteral("%1 is a folder, not a file.").arg(path);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) return {};
    const QString why = file.errorString();
    return QStringLiteral("%1 cannot be opened: %2.")
        .arg(path, why.isEmpty() ? QStringLiteral("Unknown error") : why);
}
