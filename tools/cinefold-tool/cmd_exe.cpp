// cinefold-tool exe trailer|picture: the movie inside a self-playing executable.
#include "tool_command.h"

#include "exe_picture.h"
#include "exe_trailer.h"

namespace {
constexpr char kUsage[] = "exe trailer EXE | exe picture EXE OUT.bmp";

int trailer(const QString& exe)
{
    QString why;
    // ReadExeTrailer hands back a value that tests false on failure and writes its reason into
    // why, which is printed as "EXE: reason".
    const auto t = ReadExeTrailer(exe, &why);
    if (!t) return tool::fail(QStringLiteral("%1: %2").arg(exe, why));
    tool::out(QStringLiteral("offset %1").arg(t->offset));
    tool::out(QStringLiteral("length %1").arg(t->length));
    return 0;
}

int picture(const QString& exe, const QString& bmp)
{
    QString why;
    // ExeToBitmap counts as successful only when it returns 1; any other value prints the reason
    // it wrote into why.
    if (ExeToBitmap(exe, bmp, &why) != 1) return tool::fail(QStringLiteral("%1: %2").arg(exe, why));
    return 0;
}

int run(const QStringList& args)
{
    // Each subcommand is matched together with its exact argument count, so "trailer" with an
    // extra argument falls through to the usage text.
    if (args.size() == 2 && args[0] == QLatin1String("trailer")) return trailer(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("picture")) return picture(args[1], args[2]);
    return tool::usage(kUsage);
}

const ToolCommand command("exe", kUsage, run);
} // namespace
