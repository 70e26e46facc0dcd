// A small MPEG-4 movie with B-frames in AVI, damaged by the input (each 3 bytes: a position and a
// byte to put there), read as the AVI library reads it: frame index, then frames by seeking and by
// reading on. Nothing may crash, hang or disagree with the frame count.
#include "frame_index.h"
#include "frame_reader.h"
#include "movie_writer.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir* folder;
QByteArray seed;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    av_log_set_level(AV_LOG_QUIET);
    folder = new QTemporaryDir;
    const QString path = folder->filePath(QStringLiteral("seed.avi"));
    MovieWriter::Settings s;
    s.size = QSize(64, 48);
    s.codec = MovieWriter::Codec::Mpeg4;
    s.maxBFrames = 2;
    s.keyInterval = 4;
    MovieWriter writer(s);
    if (!writer.open(path)) std::abort();
    for (int n = 0; n < 12; ++n) {
        QImage picture(s.size, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(n * 30, 200, 200));
        writer.write(picture);
    }
    writer.close();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    seed = f.readAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray movie = seed;
    for (size_t i = 0; i + 2 < size; i += 3) {
        const int at = (data[i] << 8 | data[i + 1]) % int(movie.size());
        movie[at] = char(data[i + 2]);
    }
    // A new file each time, and the last thousand kept: the library knows a file by its identity and
    // time stamp, which a file rewritten within the same clock tick could share with its predecessor.
    static int serial = 0;
    ++serial;
    QFile::remove(folder->filePath(QStringLiteral("damaged-%1.avi").arg(serial - 1000)));
    const QString path = folder->filePath(QStringLiteral("damaged-%1.avi").arg(serial));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(movie);
    }
    const auto index = FrameIndex::build(path);
    if (!index) return 0;
    const int count = index->frameCount();
    FrameReader reader;
    if (!reader.open(path)) return 0;
    for (int n : {count - 1, count / 2, 0, count / 3})
        reader.frame(n);
    int read = reader.current() + 1;
    while (reader.next())
        ++read;
    if (count > 0 && read > count) std::abort(); // reading on went past the frames a straight decode found
    return 0;
}
