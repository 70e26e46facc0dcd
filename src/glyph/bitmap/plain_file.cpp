#include "plain_file.h"

#include <QFileInfo>

bool OpenPlainFile(QFile& file, const QString& path, QString* why)
{
    QString reason;
    const QFileInfo info(path);
    if (path.isEmpty())
        reason = QStringLiteral("no file name");
    else if (info.exists() && !info.isFile())
        reason = QStringLiteral("not a plain file");
    else {
        file.setFileName(path);
        if (file.open(QIODevice::ReadOnly)) return true;
        reason = file.errorString();
    }
    if (why) *why = reason;
    return false;
}
