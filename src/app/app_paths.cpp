#include "app_paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

QString AppTitle()
{
    return QStringLiteral("Cinefold Studio");
}

QString AppName()
{
    return QStringLiteral("Cinefold");
}

QString WindowClassName()
{
    return QStringLiteral("qCinefold");
}

QString SemaphoreName()
{
    return QStringLiteral("qCinefoldSem");
}

QString StoryboardName()
{
    return QStringLiteral("qCinefold.Storyboard");
}

static QString withoutTrailingSlash(QString dir)
{
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString ModuleDir()
{
    const QString home = qEnvironmentVariable("CINEFOLD_HOME");
    if (!home.isEmpty()) return withoutTrailingSlash(QDir::cleanPath(QFileInfo(home).absoluteFilePath()));
    if (QCoreApplication::instance()) return withoutTrailingSlash(QCoreApplication::applicationDirPath());
    // Before the application object exists (early start-up, plain test programs).
    return withoutTrailingSlash(
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
}

QString WorkingDir()
{
    return QDir::currentPath();
}

QString ModulePath(const QString& name)
{
    return ModuleDir() + QLatin1Char('/') + name;
}

QString SettingsFile()
{
    return ModulePath(QStringLiteral("qCinefold.ini"));
}

QString DefaultLanguageFile()
{
    return ModulePath(QStringLiteral("qCinefold.str.us"));
}

QString ResultPoolSubdir()
{
    return QStringLiteral("/result_pool");
}

QString ResultPoolDir()
{
    return ModuleDir() + ResultPoolSubdir();
}

namespace {
// The private temporary directory chosen for the current environment.
struct TempDirChoice
{
    QString tmpdir; // the $TMPDIR and $XDG_RUNTIME_DIR it was chosen for
    QString runtimeDir;
    QString path;      // empty until chosen
    bool made = false; // made by mkdtemp for this process: removed again at exit
    QString notice;
};

TempDirChoice& tempChoice()
{
    static TempDirChoice choice;
    return choice;
}

// A directory of ours, not a link, that nobody else may enter: tightened to 0700 when it is ours.
bool isPrivateDir(const QByteArray& dir, bool tighten)
{
    struct stat st
    {
    };
    // lstat: a symbolic link planted under the name is not our directory.
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && (!tighten || ::chmod(dir.constData(), 0700) != 0)) return false;
    return true;
}

QString runtimeDir()
{
    const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !dir.startsWith(QLatin1Char('/'))) return {};
    return isPrivateDir(QFile::encodeName(dir), false) ? withoutTrailingSlash(dir) : QString();
}

QString systemTempBase()
{
    const QString base = qEnvironmentVariable("TMPDIR");
    return withoutTrailingSlash(base.isEmpty() ? QStringLiteral("/tmp") : base);
}

// A fresh private folder: mkdtemp makes it with mode 0700 under a name nobody could have planted.
QString makeFreshDir()
{
    QStringList bases;
    if (const QString runtime = runtimeDir(); !runtime.isEmpty()) bases << runtime;
    bases << systemTempBase() << QStringLiteral("/tmp");
    for (const QString& base : bases) {
        QByteArray pattern = QFile::encodeName(base + QStringLiteral("/q_temp-%1-XXXXXX").arg(::getuid()));
        if (::mkdtemp(pattern.data())) return QFile::decodeName(pattern);
    }
    return {};
}

TempDirChoice& chooseTempDir()
{
    TempDirChoice& choice = tempChoice();
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!choice.path.isEmpty() && choice.tmpdir == tmpdir && choice.runtimeDir == runtime &&
        isPrivateDir(QFile::encodeName(choice.path), false))
        return choice;
    choice = {tmpdir, runtime, {}, false, {}};
    const QString wanted = DefaultTempDir();
    const QByteArray dir = QFile::encodeName(wanted);
    if ((::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST) && isPrivateDir(dir, true)) {
        choice.path = wanted;
        return choice;
    }
    // Somebody else's folder, or a link to one: never used, not even emptied.
    choice.path = makeFreshDir();
    choice.made = !choice.path.isEmpty();
    choice.notice = choice.made ? QStringLiteral("%1 is not a private folder of this user; using %2 instead")
                                      .arg(wanted, choice.path)
                                : QStringLiteral("%1 is not a private folder of this user, and no other "
                                                 "could be made")
                                      .arg(wanted);
    return choice;
}
} // namespace

QString DefaultTempDir()
{
    return systemTempBase() + QStringLiteral("/q_temp-") + QString::number(::getuid());
}

QString TempDir()
{
    const TempDirChoice& choice = chooseTempDir();
    // With no private folder at all, the refused name is given so that every use of it fails: opening
    // a file there is checked (MakeTempDir() is false), nothing is written through it.
    return choice.path.isEmpty() ? DefaultTempDir() : choice.path;
}

bool MakeTempDir()
{
    return !chooseTempDir().path.isEmpty();
}

QString TempDirNotice()
{
    return chooseTempDir().notice;
}

void RemoveFreshTempDir()
{
    TempDirChoice& choice = tempChoice();
    if (!choice.made) return;
    // Empty by now unless something failed: rmdir removes only an empty folder.
    ::rmdir(QFile::encodeName(choice.path).constData());
    choice = {};
}

QString SingleInstanceDir()
{
    const QString runtime = runtimeDir();
    return runtime.isEmpty() ? ModuleDir() : runtime;
}

namespace {
// One lock per module directory: copies of the program in two folders may run side by side.
QString instanceTag()
{
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(ModuleDir()), QCryptographicHash::Sha1).toHex();
    return QLatin1Char('-') + QString::fromLatin1(hash.left(16));
}
} // namespace

QString PathExtension(const QString& path)
{
    const QString name = PathFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString PathDirectory(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return WorkingDir();
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

QString PathFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString HelpFile()
{
    return ModulePath(QStringLiteral("qCinefold.html"));
}

QString SingleInstanceLockFile()
{
    return SingleInstanceDir() + QLatin1Char('/') + SemaphoreName() + instanceTag() + QStringLiteral(".lock");
}

QString SingleInstanceSocket()
{
    return SingleInstanceDir() + QLatin1Char('/') + WindowClassName() + instanceTag() +
           QStringLiteral(".sock");
}
