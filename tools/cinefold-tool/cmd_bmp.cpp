// cinefold-tool bmp info FILE: the header of a BMP file as the packed-bitmap reader sees it.
#include "tool_command.h"

#include "bmp_headers.h"
#include "dib_file.h"
#include "plain_file.h"

#include <QFile>

namespace {
// Used both as the registered usage text and in the usage message.
constexpr char kUsage[] = "bmp info FILE";

// Reads the file twice: ReadBmpHeaders for the file-level fields (header size, row order, pixel
// offset) and ReadDibFile for the rest. Any failure prints "PATH: reason" through tool::fail.
int info(const QString& path)
{
    QFile file;
    BmpHeaders h;
    QString why;
    if (!OpenPlainFile(file, path, &why) || !ReadBmpHeaders(file, &h, &why))
        return tool::fail(QStringLiteral("%1: %2").arg(path, why));
    // A header query: the 40-byte header the reader would put in front of the pixels.
    PackedDib dib = PackedDib::create(1, 1, 24);
    if (!ReadDibFile(path, &dib, &why)) return tool::fail(QStringLiteral("%1: %2").arg(path, why));
    tool::out(QStringLiteral("file header size %1").arg(h.infoSize));
    tool::out(QStringLiteral("rows %1").arg(h.topDown() ? QStringLiteral("top-down")
                                                        : QStringLiteral("bottom-up")));
    tool::out(QStringLiteral("pixel offset %1").arg(h.pixelOffset));
    tool::out(QStringLiteral("width %1").arg(dib.width()));
    tool::out(QStringLiteral("height %1").arg(dib.height()));
    // Offsets into the 40-byte BITMAPINFOHEADER: 12 is planes, 20 image size, 24 and 28
    // resolution, 36 colors important.
    tool::out(QStringLiteral("planes %1").arg(dib.headerField16(12)));
    tool::out(QStringLiteral("bit count %1").arg(dib.bitCount()));
    tool::out(QStringLiteral("compression %1").arg(dib.compression()));
    tool::out(QStringLiteral("image size %1").arg(dib.headerField32(20)));
    tool::out(QStringLiteral("x pixels per meter %1").arg(dib.headerField32(24)));
    tool::out(QStringLiteral("y pixels per meter %1").arg(dib.headerField32(28)));
    tool::out(QStringLiteral("colors used %1").arg(dib.colorsUsed()));
    tool::out(QStringLiteral("colors important %1").arg(dib.headerField32(36)));
    tool::out(QStringLiteral("color table size %1").arg(dib.colorTableSize()));
    return 0;
}

int run(const QStringList& args)
{
    // Only the exact form "info FILE" is accepted; anything else prints usage.
    if (args.size() == 2 && args[0] == QLatin1String("info")) return info(args[1]);
    return tool::usage(kUsage);
}

const ToolCommand command("bmp", kUsage, run);
// Alias that takes the file directly, without the "info" word.
const ToolCommand bmpInfoCommand("bmp-info", "bmp-info FILE", [](const QStringList& args) {
    return args.size() == 1 ? info(args[0]) : tool::usage("bmp-info FILE");
});
} // namespace
