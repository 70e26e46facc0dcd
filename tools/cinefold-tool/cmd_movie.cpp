// cinefold-tool movie info|frame|make: what the AVI library sees in a movie file, and test movies.
#include "tool_command.h"

#include "aviman.h"
#include "dib_file.h"
#include "frame_index_cache.h"
#include "frame_reader.h"
#include "movie_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

namespace {
constexpr char kUsage[] = "movie info MOVIE | movie frame MOVIE N OUT.bmp | movie make OUT [--codec "
                          "mjpeg|mpeg4|h264|vp9|raw] [--frames N] [--size WxH] [--rate FPS] [--bframes B] "
                          "[--key K]";

int info(const QString& path)
{
    QString error;
    // On failure the index is null and error holds the text that is printed.
    const auto index = FrameIndexCache::get(path, &error);
    if (!index) return tool::fail(error);
    // Output is one "name value" line per property, ending with the file's size in bytes as the
    // file system reports it.
    tool::out(QStringLiteral("frames %1").arg(index->frameCount()));
    tool::out(QStringLiteral("timing %1").arg(AviMan::GetFileTiming(path)));
    tool::out(QStringLiteral("width %1").arg(index->width()));
    tool::out(QStringLiteral("height %1").arg(index->height()));
    tool::out(QStringLiteral("size %1").arg(QFileInfo(path).size()));
    return 0;
}

int frame(const QString& path, const QString& number, const QString& out)
{
    bool ok = false;
    // toUInt refuses negatives and non-numbers, so "-1" or "x" prints the usage text rather than a
    // decode error.
    const uint n = number.toUInt(&ok);
    if (!ok) return tool::usage(kUsage);
    // The reader is opened so that an unreadable file gets its own error text and a failed frame
    // can be checked against the frame count. The picture itself comes from
    // AviMan::GetFrameBitmap.
    FrameReader reader;
    if (!reader.open(path)) return tool::fail(reader.errorString());
    const PackedDib dib = AviMan::GetFrameBitmap(path, n);
    if (dib.isNull()) {
        const auto index = reader.index();
        // A null bitmap is blamed on the number only when the index is known and n is at least the
        // frame count. For a 90-frame movie, N 90 reports that it has 90 frames, while a failing N
        // 89 is called undecodable.
        if (index && n >= uint(index->frameCount()))
            return tool::fail(QStringLiteral("%1 has no frame %2: it has %3 frames")
                                  .arg(path)
                                  .arg(n)
                                  .arg(index->frameCount()));
        return tool::fail(QStringLiteral("frame %1 of %2 cannot be decoded").arg(n).arg(path));
    }
    if (!WriteDibFile(out, dib)) return tool::fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}

int make(const QStringList& args)
{
    if (args.isEmpty()) return tool::usage(kUsage);
    MovieWriter::Settings s;
    int frames = 90;
    // Options come in pairs after OUT, which is args[0], so i steps by two from 1. A trailing
    // option without a value prints usage.
    for (int i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return tool::usage(kUsage);
        const QString& option = args[i];
        const QString& value = args[i + 1];
        bool ok = true;
        if (option == QLatin1String("--codec")) {
            static const QStringList names{QStringLiteral("mjpeg"), QStringLiteral("mpeg4"),
                                           QStringLiteral("h264"), QStringLiteral("vp9"),
                                           QStringLiteral("raw")};
            const qsizetype at = names.indexOf(value);
            ok = at >= 0;
            // The Codec value is the name's position in this list, so the list must follow the
            // enum's order.
            s.codec = MovieWriter::Codec(at);
        } else if (option == QLatin1String("--frames")) {
            frames = value.toInt(&ok);
            // Frames must be 1 to 16384; without --frames the movie has 90.
            ok = ok && frames > 0 && frames <= 16384;
        } else if (option == QLatin1String("--size")) {
            const QStringList wh = value.split(QLatin1Char('x'));
            bool okW = false;
            bool okH = false;
            // "320x240" splits into two numbers. "320" or "1x2x3" leaves okW and okH false and is
            // refused.
            if (wh.size() == 2) s.size = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
            ok = okW && okH;
        } else if (option == QLatin1String("--rate")) {
            // Rate, B-frames and key interval only have to parse as integers; no range is checked
            // here.
            s.rateNum = value.toInt(&ok);
        } else if (option == QLatin1String("--bframes")) {
            s.maxBFrames = value.toInt(&ok);
        } else if (option == QLatin1String("--key")) {
            s.keyInterval = value.toInt(&ok);
        } else {
            ok = false;
        }
        if (!ok) return tool::usage(kUsage);
    }
    // Written beside the target under a passing name (same extension: it chooses the container), then
    // renamed over it, so a failure never leaves half a movie under the name asked for.
    const QFileInfo target(args[0]);
    // For OUT "clips/test.avi" and process 4242, this gives "clips/.test.partial-4242.avi". The
    // process id keeps two runs on the same target from sharing the partial name.
    const QString partial = target.absoluteDir().filePath(QStringLiteral(".%1.partial-%2.%3")
                                                              .arg(target.completeBaseName())
                                                              .arg(QCoreApplication::applicationPid())
                                                              .arg(target.suffix()));
    QString error;
    if (!MovieWriter::writeStamped(partial, s, frames, &error)) {
        QFile::remove(partial);
        // Error text that names the partial path is rewritten to name the requested file, so the
        // temporary name never shows.
        return tool::fail(error.replace(partial, args[0]));
    }
    // POSIX rename replaces an existing target in one step. On failure the partial file is removed
    // and the target is left as it was.
    if (::rename(QFile::encodeName(partial).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(partial);
        return tool::fail(QStringLiteral("cannot write %1").arg(args[0]));
    }
    return 0;
}

int run(const QStringList& args)
{
    // Library log output is cut to errors, so its warnings do not mix into the tool's standard
    // error.
    av_log_set_level(AV_LOG_ERROR);
    if (args.size() == 2 && args[0] == QLatin1String("info")) return info(args[1]);
    if (args.size() == 4 && args[0] == QLatin1String("frame")) return frame(args[1], args[2], args[3]);
    // make receives the arguments after the word "make", so its args[0] is OUT.
    if (args.size() >= 2 && args[0] == QLatin1String("make")) return make(args.mid(1));
    return tool::usage(kUsage);
}

const ToolCommand command("movie", kUsage, run);

// The short forms: "info MOVIE" and "frame MOVIE N OUT.bmp".
const ToolCommand infoCommand("info", "info MOVIE", [](const QStringList& args) {
    av_log_set_level(AV_LOG_ERROR);
    return args.size() == 1 ? info(args[0]) : tool::usage("info MOVIE");
});
const ToolCommand frameCommand("frame", "frame MOVIE N OUT.bmp", [](const QStringList& args) {
    // The short forms call the same info() and frame() as the movie subcommands, including the
    // same log level, so both spellings behave alike.
    av_log_set_level(AV_LOG_ERROR);
    return args.size() == 3 ? frame(args[0], args[1], args[2]) : tool::usage("frame MOVIE N OUT.bmp");
});
} // namespace
