/*
 * Makes the seed inputs for each listed fuzz target, one function per target, each writing into
 * the folder MakeFuzzSeeds made for it. Each function then reads its output back with the matching
 * reader, so a seed the reader refuses fails the run. The helper fail stores the message and
 * returns false, which lets checks end in `return fail(...)`. MakeFuzzSeeds runs the targets in
 * table order and stops at the first failure. An Error thrown by any writer or reader becomes the
 * error text. movieFile is shared by the exe and pool seeds.
 */
#include "seeds.h"

#include "avi_obj.h"
#include "bmp_obj.h"
#include "counter_names.h"
#include "dib_file.h"
#include "error.h"
#include "exe_obj.h"
#include "exe_trailer.h"
#include "file_deserializer.h"
#include "file_serializer.h"
#include "frame_index.h"
#include "movie_writer.h"
#include "packed_dib.h"
#include "pool_records.h"
#include "profile_text.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {
bool fail(QString* error, const QString& text)
{
    // A null `error` is allowed; only the false result is returned then.
    if (error) *error = text;
    return false;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as failure, as does a file that cannot be opened.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool counterSeeds(const QDir& out, QString* error)
{
    // NextCounterName writes a whole counter file in the module directory.
    const QByteArray home = qgetenv("CINEFOLD_HOME");
    // The two calls write into the output folder; the caller's value is put back afterwards. Only
    // the second call's flag is checked, since it must find the counter file the first call wrote.
    qputenv("CINEFOLD_HOME", QFile::encodeName(out.path()));
    bool fromCounter = false;
    NextCounterName(QStringLiteral("image.dat"), "I%05d", &fromCounter);
    NextCounterName(QStringLiteral("image.dat"), "I%05d", &fromCounter);
    qputenv("CINEFOLD_HOME", home);
    if (!fromCounter) return fail(error, QStringLiteral("the counter file was not read back"));
    return true;
}

bool profileSeeds(const QDir& out, QString* error)
{
    // The first line, "Common|Stand by", is what fuzz_profile splits into the section and key it
    // writes and reads back.
    const QByteArray text = "Common|Stand by\n[Common]\nStand by=Ready\n[Bitmap]\nBadFile=skin/bad.bmp\n"
                            "[CtrlDim]\nPreview.x=12\nPreview.y=34\n";
    if (!ProfileText(text).value(u"Common", u"Stand by")) return fail(error, QStringLiteral("profile seed"));
    return writeFile(out.filePath(QStringLiteral("profile.ini")), text) ||
           fail(error, QStringLiteral("cannot write the profile seed"));
}

bool bmpSeeds(const QDir& out, QString* error)
{
    QImage picture(16, 12, QImage::Format_RGB32);
    // The hue varies with both x and y, so rows differ: x = 1, y = 2 gives 34 degrees.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, QColor::fromHsv((x * 20 + y * 7) % 360, 200, 220).rgb());
    const QString path = out.filePath(QStringLiteral("24bit.bmp"));
    if (!WriteDibFile(path, PackedDib::fromImage(picture))) return fail(error, QStringLiteral("bmp seed"));
    PackedDib back;
    if (!ReadDibFile(path, &back) || back.isNull())
        return fail(error, QStringLiteral("bmp seed not read back"));
    return true;
}

// Six 64 x 48 frames with a key every 4 frames; the seed only counts when a frame index can be
// built from it.
bool movieFile(const QString& path, MovieWriter::Codec codec, int bFrames, QString* error)
{
    MovieWriter::Settings s;
    s.size = QSize(64, 48);
    s.codec = codec;
    s.maxBFrames = bFrames;
    s.keyInterval = 4;
    QString why;
    if (!MovieWriter::writeStamped(path, s, 6, &why)) return fail(error, why);
    if (!FrameIndex::build(path))
        return fail(error, QStringLiteral("movie seed not read back: %1").arg(path));
    return true;
}

bool exeSeeds(const QDir& out, QString* error)
{
    const QString movie = out.filePath(QStringLiteral("movie.avi"));
    if (!movieFile(movie, MovieWriter::Codec::Mjpeg, 0, error)) return false;
    // The literal is split because "\x7fE" would read E as part of the hex escape.
    const QByteArray player = "\x7f"
                              "ELF player stub";
    const QByteArray bytes = readFile(movie);
    // The plain movie is removed, so the exe folder holds only the file the trailer reader
    // accepts.
    QFile::remove(movie);
    ExeTrailer trailer;
    // Offset plus length plus the trailer size then equals the file size, which fuzz_exe_trailer
    // requires.
    trailer.offset = player.size();
    trailer.length = bytes.size();
    const QString path = out.filePath(QStringLiteral("movie.exe"));
    if (!writeFile(path, player + bytes + EncodeExeTrailer(trailer)) || !ReadExeTrailer(path))
        return fail(error, QStringLiteral("exe seed"));
    return true;
}

// The movie target damages a movie of its own; its inputs are edits: 3 bytes each, a position (two
// bytes) and the byte to put there. These touch the container's headers and the first frames.
bool movieEditSeeds(const QDir& out, QString* error)
{
    // Besides the empty seed, the edits are: byte 0x0008 set to 0; two bytes set to 0xff; and
    // three bytes set to 0. The last seed's trailing two bytes make no whole edit and are ignored.
    const QList<QByteArray> seeds = {QByteArray(), QByteArray::fromHex("000800"),
                                     QByteArray::fromHex("0010ff0020ff"),
                                     QByteArray::fromHex("01000002000003000004ff")};
    for (int i = 0; i < seeds.size(); ++i) {
        if (!writeFile(out.filePath(QStringLiteral("edits-%1").arg(i)), seeds[i]))
            return fail(error, QStringLiteral("movie edit seed"));
    }
    return true;
}

bool poolItemSeeds(const QDir& out, QString* error)
{
    // Real clips, so that the records pass their checks and the reader goes all the way.
    const QString movie = out.filePath(QStringLiteral("clip.avi"));
    const QString picture = out.filePath(QStringLiteral("picture.bmp"));
    if (!movieFile(movie, MovieWriter::Codec::Mjpeg, 0, error)) return false;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!WriteDibFile(picture, PackedDib::fromImage(image)))
        return fail(error, QStringLiteral("pool picture"));
    AviObj video;
    video.SetFile(movie);
    // Marks 1 to 5 lie within the six frames movieFile writes.
    video.SetMarks(1, 5);
    BmpObj still;
    still.SetFile(picture);
    ExeObj exe;
    exe.SetFile(movie);
    const QString path = out.filePath(QStringLiteral("three-clips.items"));
    {
        FileSerializer file(path);
        file.PutLong(kClipDatabaseVersion);
        // The count must match the three records written below, or reading would run past them.
        file.PutLong(3);
        WriteClipRecord(file, video);
        WriteClipRecord(file, still);
        WriteClipRecord(file, exe);
        // The serializer is closed and destroyed in this block before the deserializer opens the
        // same file.
        file.Close();
    }
    FileDeSerializer in(path);
    if (in.GetLong() != kClipDatabaseVersion || in.GetLong() != 3)
        return fail(error, QStringLiteral("pool seed"));
    for (int k = 0; k < 3; ++k) {
        if (ReadClipRecord(in).error)
            return fail(error, QStringLiteral("pool seed record %1 refused").arg(k));
    }
    return true;
}
} // namespace

bool MakeFuzzSeeds(const QString& dir, QString* error)
{
    struct Target
    {
        const char* name;
        bool (*make)(const QDir&, QString*);
    };
    // Folder names must match the FUZZ_TARGET_NAME that replay_main looks up.
    const Target targets[] = {{"fuzz_counter_file", counterSeeds},
                              {"fuzz_profile", profileSeeds},
                              {"fuzz_bmp", bmpSeeds},
                              {"fuzz_exe_trailer", exeSeeds},
                              {"fuzz_movie", movieEditSeeds},
                              {"fuzz_pool_items", poolItemSeeds}};
    try {
        for (const Target& t : targets) {
            const QString folder = dir + QLatin1Char('/') + QLatin1String(t.name);
            if (!QDir().mkpath(folder)) return fail(error, QStringLiteral("cannot make %1").arg(folder));
            if (!t.make(QDir(folder), error)) return false;
        }
    } catch (const Error& e) {
        Error::handled();
        return fail(error, e.text());
    }
    return true;
}
