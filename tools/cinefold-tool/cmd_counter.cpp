// cinefold-tool counter next image|video|movie: the next name of a series, advancing its counter file.
#include "tool_command.h"

#include "app_paths.h"
#include "counter_names.h"

namespace {
constexpr char kUsage[] = "counter next image|video|movie";

int run(const QStringList& args)
{
    if (args.size() != 2 || args[0] != QLatin1String("next")) return tool::usage(kUsage);
    // Each kind names its counter file and a printf-style pattern; I%05d with 42 gives I00042.
    struct Series
    {
        const char* kind;
        const char* file;
        const char* format;
    };
    static constexpr Series series[] = {
        {"image", "image.dat", "I%05d"}, {"video", "video.dat", "V%05d"}, {"movie", "Movie.dat", "M%05d"}};
    for (const Series& s : series) {
        if (args[1] != QLatin1String(s.kind)) continue;
        const QString file = QString::fromLatin1(s.file);
        bool fromCounter = false;
        const QString name = NextCounterName(file, s.format, &fromCounter);
        // When no name comes from the counter, none is printed; the failure names the full path
        // from ModulePath.
        if (!fromCounter)
            return tool::fail(
                QStringLiteral("the counter file %1 cannot be used (wrong signature or version, "
                               "damaged, or not writable); it is left as it was")
                    .arg(ModulePath(file)));
        tool::out(name);
        return 0;
    }
    // An unknown kind falls through to usage.
    return tool::usage(kUsage);
}

const ToolCommand command("counter", kUsage, run);
} // namespace
