// cinefold-tool thumb FILE OUT.bmp: the 80 x 60 thumbnail of a clip, exactly as the clip object makes it.
#include "tool_command.h"

#include "avi_obj.h"
#include "bmp_obj.h"
#include "dib_file.h"
#include "exe_obj.h"
#include "exe_trailer.h"
#include "plain_file.h"

#include <QFile>

namespace {
constexpr char kUsage[] = "thumb FILE OUT.bmp";

// The kind of clip a file makes: a bitmap file, a self-playing executable, or else a movie.
std::unique_ptr<ClipObj> clipFor(QFile& file)
{
    if (file.read(2) == "BM") return std::make_unique<BmpObj>();
    if (ReadExeTrailer(file)) return std::make_unique<ExeObj>();
    return std::make_unique<AviObj>();
}

int run(const QStringList& args)
{
    if (args.size() != 2) return tool::usage(kUsage);
    const QString& path = args[0];
    QFile file;
    QString why;
    if (!OpenPlainFile(file, path, &why)) return tool::fail(QStringLiteral("%1: %2").arg(path, why));
    std::unique_ptr<ClipObj> clip = clipFor(file);
    clip->SetFile(path);
    clip->MakeThumbnail();
    if (clip->thumbnail().isNull())
        return tool::fail(
            QStringLiteral("%1 gives no picture, and the settings name no \"BadFile\" picture").arg(path));
    if (!WriteDibFile(args[1], clip->thumbnail()))
        return tool::fail(QStringLiteral("cannot write %1").arg(args[1]));
    return 0;
}

const ToolCommand command("thumb", kUsage, run);
} // namespace
