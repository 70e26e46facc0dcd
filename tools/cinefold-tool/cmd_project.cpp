// cinefold-tool project: writes a render project for a list of movies and stills, so that nobody has to
// write the format by hand.
#include "tool_command.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "aviman.h"
#include "dib_file.h"
#include "picture_source.h"
#include "project_file.h"
#include "render_project.h"
#include "sound_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>

namespace {
constexpr char kUsage[] = "project OUT.ini --out MOVIE.avi [--fps N] [--image-seconds S] "
                          "ITEM... (movie.avi[@IN-OUT], picture.bmp[+music.wav])";

bool isBmp(const QString& path)
{
    // A 1x1 24-bit header is only the target of ReadDibFile; all that counts is whether the read
    // succeeds. A path that is not a regular file is refused before reading.
    PackedDib header = PackedDib::create(1, 1, 24);
    return render::isRegularFile(path) && ReadDibFile(path, &header);
}

// Splits "name<sep>rest" at the last separator, unless the whole text names a file.
bool splitAt(const QString& item, QChar sep, QString* name, QString* rest)
{
    if (QFileInfo::exists(item)) return false;
    const qsizetype at = item.lastIndexOf(sep);
    // A separator in first place, as in "+music.wav", would leave an empty name and is not split.
    if (at <= 0) return false;
    *name = item.left(at);
    *rest = item.mid(at + 1);
    return true;
}

// One item of the command line as a clip of the project; empty `error` on success.
ProjectClip clipOf(const QString& item, QString* error)
{
    ProjectClip clip;
    QString name = item;
    QString rest;
    // "pic.bmp+song.wav" splits into pic.bmp and song.wav. If pic.bmp is not a BMP, the whole item
    // is tried as a picture and then as a movie.
    if (splitAt(item, QLatin1Char('+'), &name, &rest) && isBmp(name)) {
        clip.kind = ProjectClip::Kind::Image;
        clip.path = QFileInfo(name).absoluteFilePath();
        clip.music = QFileInfo(rest).absoluteFilePath();
        render::SoundReader sound;
        QString why;
        // The music must be a regular file that SoundReader opens. Its reason, when given, is
        // added in brackets, and the clip is returned with the error either way.
        if (!render::isRegularFile(clip.music) ||
            !sound.open(clip.music, 0, render::SoundReader::Origin::Sound, nullptr, &why))
            *error = QStringLiteral("%1 is not a sound file%2")
                         .arg(rest, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
        return clip;
    }
    if (isBmp(item)) {
        clip.kind = ProjectClip::Kind::Image;
        clip.path = QFileInfo(item).absoluteFilePath();
        return clip;
    }
    name = item;
    qint64 markIn = 0, markOut = -1;
    if (splitAt(item, QLatin1Char('@'), &name, &rest)) {
        // Marks are digits only: "movie.avi@10-250" gives IN 10 and OUT 250. The digit limits keep
        // both numbers within qint64 before the range check.
        static const QRegularExpression marks(QStringLiteral("^(\\d{1,9})-(\\d{1,10})$"));
        const QRegularExpressionMatch m = marks.match(rest);
        if (!m.hasMatch()) {
            *error =
                QStringLiteral("\"%1\": the marks must be written IN-OUT, as in movie.avi@10-250").arg(item);
            return clip;
        }
        markIn = m.captured(1).toLongLong();
        markOut = m.captured(2).toLongLong();
    }
    clip.kind = ProjectClip::Kind::Video;
    clip.path = QFileInfo(name).absoluteFilePath();
    // Anything that is not a BMP is taken as a movie, so both a missing file and one the AVI
    // library cannot read get the same message.
    if (!render::isRegularFile(clip.path)) {
        *error = QStringLiteral("%1 is neither a movie nor a BMP picture").arg(name);
        return clip;
    }
    const qint64 count = AviMan::GetFrameCount(clip.path);
    const quint32 timing = AviMan::GetFileTiming(clip.path);
    if (count <= 0 || timing == 0) {
        *error = QStringLiteral("%1 is neither a movie nor a BMP picture").arg(name);
        return clip;
    }
    // Without marks the whole movie is used: IN 0, OUT the frame count.
    if (markOut < 0) markOut = count;
    // For a 300-frame movie, 10-250 and 0-300 pass, while 250-250 and 10-301 fail.
    if (markIn >= markOut || markOut > count) {
        *error = QStringLiteral("%1: the marks %2-%3 must satisfy IN < OUT <= %4, its number of frames")
                     .arg(name)
                     .arg(markIn)
                     .arg(markOut)
                     .arg(count);
        return clip;
    }
    clip.markIn = qint32(markIn);
    clip.markOut = qint32(markOut);
    clip.timing = qint32(timing);
    return clip;
}

int run(const QStringList& args)
{
    QString projectPath, movie;
    // Defaults are read from the program's Preference settings, with 5 and 1 passed as defaults.
    // The options below override them.
    int fps = SettingInt("Preference", "OutputFrameRate", 5);
    int imageSeconds = SettingInt("Preference", "ImageDelayTime", 1);
    QStringList items;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        // An option without a value, such as a trailing "--fps", fails this test, reaches the "--"
        // branch and prints usage.
        if (a == QLatin1String("--out") && hasValue)
            movie = args[++i];
        else if (a == QLatin1String("--fps") && hasValue)
            fps = args[++i].toInt(&ok);
        else if (a == QLatin1String("--image-seconds") && hasValue)
            imageSeconds = args[++i].toInt(&ok);
        else if (a.startsWith(QLatin1String("--")))
            return tool::usage(kUsage);
        else if (projectPath.isEmpty())
            projectPath = a;
        else
            items.append(a);
        if (!ok) return tool::usage(kUsage);
    }
    if (projectPath.isEmpty() || movie.isEmpty() || items.isEmpty()) return tool::usage(kUsage);
    if (fps < 1 || fps > render::kMaxFrameRate)
        return tool::fail(
            QStringLiteral("the frame rate must be 1 to %1, not %2").arg(render::kMaxFrameRate).arg(fps));
    if (imageSeconds < 1 || imageSeconds > render::kMaxImageSeconds)
        return tool::fail(QStringLiteral("a still is shown 1 to %1 seconds, not %2")
                              .arg(render::kMaxImageSeconds)
                              .arg(imageSeconds));
    // The clip count is checked before any item's file is opened.
    if (items.size() > render::kMaxClips)
        return tool::fail(QStringLiteral("a project holds at most %1 clips").arg(render::kMaxClips));

    std::vector<ProjectClip> clips;
    for (const QString& item : items) {
        QString error;
        clips.push_back(clipOf(item, &error));
        // The first bad item stops the run before anything is written.
        if (!error.isEmpty()) return tool::fail(error);
    }
    const QFileInfo movieInfo(movie);
    if (!movieInfo.absoluteDir().exists())
        return tool::fail(QStringLiteral("the folder of %1 does not exist").arg(movie));
    ProjectMovie output;
    output.name = movieInfo.absoluteFilePath();
    output.tempDir = TempDir();
    output.frameRate = fps;
    // An output ending in ".exe", in any letter case, sets the project's exe flag.
    output.exe = movieInfo.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0;

    // Written under a private name and renamed, so a failed write never leaves half a project.
    const QFileInfo target(projectPath);
    if (!target.absoluteDir().exists())
        return tool::fail(QStringLiteral("the folder of %1 does not exist").arg(projectPath));
    // QTemporaryFile replaces XXXXXX with a unique string, giving for example
    // ".demo.ini.a1B2c3.part" beside demo.ini.
    QTemporaryFile part(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!part.open()) return tool::fail(QStringLiteral("cannot write in the folder of %1").arg(projectPath));
    part.close();
    QFile::remove(part.fileName()); // the serializer's first write creates the file afresh
    {
        // The block ends the serializer's life before the file is read back.
        ProfSerializer out(part.fileName());
        ProjectFile::WriteOutput(out, output);
        ProjectFile::WriteInputs(out, clips, imageSeconds);
    }
    // The written project is read back with render::readProject. It must parse and hold one item
    // per clip, or the part file is removed and nothing takes the target name.
    const render::ProjectRead back = render::readProject(part.fileName());
    if (!back.ok || back.project.items.size() != clips.size()) {
        QFile::remove(part.fileName());
        return tool::fail(QStringLiteral("cannot write %1%2")
                              .arg(projectPath, back.ok ? QString() : QStringLiteral(": ") + back.error));
    }
    if (::rename(QFile::encodeName(part.fileName()).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(part.fileName());
        return tool::fail(QStringLiteral("cannot write %1").arg(projectPath));
    }
    // After the rename nothing remains under the temporary name, so auto-removal is turned off for
    // its destructor.
    part.setAutoRemove(false);
    return 0;
}

const ToolCommand command("project", kUsage, run);
} // namespace
