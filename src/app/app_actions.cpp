#include "app_actions.h"

#include "app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void DeleteTempFiles()
{
    if (!MakeTempDir()) return;
    // Everything below goes through this one handle of the folder, so nothing can swap it for a link
    // between the check and the deletions.
    const int dirFd =
        ::open(QFile::encodeName(TempDir()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return;
    struct stat st
    {
    };
    if (::fstat(dirFd, &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        ::close(dirFd);
        return;
    }
    DIR* dir = ::fdopendir(dirFd); // owns dirFd from here on
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const uid_t me = ::getuid();
    while (const dirent* entry = ::readdir(dir)) {
        // Only regular files of this user: never a link (nor what it points at), a folder or a socket.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == me) ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

bool ShowHelp()
{
    const QString help = HelpFile();
    if (!QFileInfo(help).isFile()) return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {help});
}
