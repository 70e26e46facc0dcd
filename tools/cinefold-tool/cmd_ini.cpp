// cinefold-tool ini get|set: reads and writes profile files exactly as the program does.
#include "tool_command.h"

#include "profile.h"

#include <QFileInfo>

namespace {
constexpr char kUsage[] = "ini get FILE SECTION KEY [DEFAULT] | ini set FILE SECTION KEY VALUE";

int run(const QStringList& args)
{
    // get takes four or five arguments. When a DEFAULT is given, the stored value or the default
    // is printed without checking the key, so a missing key is not an error there.
    if (args.size() >= 4 && args[0] == QLatin1String("get") && args.size() <= 5) {
        const Profile profile(QFileInfo(args[1]).absoluteFilePath());
        if (args.size() == 5) {
            tool::out(profile.GetProfileString(args[2], args[3], args[4]));
            return 0;
        }
        // Without a default, a missing key fails instead of printing an empty line, so an empty
        // stored value and an absent key are told apart.
        if (!profile.Find(args[2], args[3]))
            return tool::fail(
                QStringLiteral("no key \"%1\" in section \"%2\" of %3").arg(args[3], args[2], args[1]));
        tool::out(profile.GetProfileString(args[2], args[3], u""));
        return 0;
    }
    if (args.size() == 5 && args[0] == QLatin1String("set")) {
        const Profile profile(QFileInfo(args[1]).absoluteFilePath());
        // A false return covers both an unwritable file and a name or value the format cannot
        // hold, so the message names both causes.
        if (!profile.WriteProfileString(args[2], args[3], args[4]))
            return tool::fail(
                QStringLiteral("cannot write \"%1\" in section \"%2\" of %3: the file is not writable "
                               "or the name or value cannot be held in a profile line")
                    .arg(args[3], args[2], args[1]));
        return 0;
    }
    return tool::usage(kUsage);
}

const ToolCommand command("ini", kUsage, run);
} // namespace
