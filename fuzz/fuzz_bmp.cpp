// Arbitrary bytes as a BMP file: both readers must refuse or accept without a crash, an overread or a
// large allocation, and what the packed reader accepts must be whole: it draws, scales and writes back
// to a file that reads as the same block.
#include "bitmap_file.h"
#include "dib_file.h"
#include "scale_dib.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.bmp"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    QImage image;
    LoadBitmapFile(path, &image);

    PackedDib dib;
    if (!ReadDibFile(path, &dib)) return 0;
    // Nothing larger than the file plus a header and a full colour table may come out of it.
    if (!dib.isComplete() || dib.size() > size + 40 + 1024) std::abort();
    if (dib.toImage().isNull()) std::abort();
    PackedDib thumb;
    if (ScaleDib(&dib, 80, 60, &thumb) != 1) std::abort();
    const QString out = dir.filePath(QStringLiteral("out.bmp"));
    if (!WriteDibFile(out, dib)) std::abort();
    PackedDib back;
    if (!ReadDibFile(out, &back) || back.block() != dib.block()) std::abort();
    return 0;
}
