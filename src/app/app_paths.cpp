#include "app_paths.h"

#include <QCoreApplication>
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

QString TempDir()
{
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty()) base = QStringLiteral("/tmp");
    return withoutTrailingSlash(base) + QStringLiteral("/q_temp-") + QString::number(::getuid());
}

bool MakeTempDir()
{
    const QByteArray dir = QFile::encodeName(TempDir());
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st
    {
    };
    // lstat: a symbolic link planted under our name is not our directory.
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(dir.constData(), 0700) != 0) return false;
    return true;
}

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
    return TempDir() + QLatin1Char('/') + SemaphoreName() + QStringLiteral(".lock");
}

QString SingleInstanceSocket()
{
    return TempDir() + QLatin1Char('/') + WindowClassName() + QStringLiteral(".sock");
}
