#include "app_actions.h"

#include "app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

void DeleteTempFiles()
{
    const QDir dir(TempDir());
    const QString lock = PathFileName(SingleInstanceLockFile());
    const QString socket = PathFileName(SingleInstanceSocket());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // The lock file of QLockFile may have a companion while it is being taken.
        if (name == socket || name.startsWith(lock)) continue;
        QFile::remove(dir.filePath(name));
    }
}

bool ShowHelp()
{
    const QString help = HelpFile();
    if (!QFileInfo(help).isFile()) return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {help});
}
