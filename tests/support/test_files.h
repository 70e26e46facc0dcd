#pragma once

// File helpers the widget tests share: copying a staged program folder into a test's own folder, and
// reading a small file whole.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Copies every file below `from` to the same place below `to`; false when one cannot be copied.
inline bool CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) return false;
    }
    return true;
}

// Copies the staged program's settings, texts and skin (CINEFOLD_STAGE_DIR) into a module directory.
inline bool CopyStagedSkin(const QString& home)
{
    const QString stage = qEnvironmentVariable("CINEFOLD_STAGE_DIR");
    for (const char* name : {"qCinefold.ini", "qCinefold.str.us"}) {
        if (!QFile::copy(stage + QLatin1Char('/') + QLatin1String(name),
                         home + QLatin1Char('/') + QLatin1String(name)))
            return false;
    }
    return CopyTree(stage + QStringLiteral("/skin"), home + QStringLiteral("/skin"));
}

// The file's text as UTF-8, or an empty text when it cannot be read.
inline QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
