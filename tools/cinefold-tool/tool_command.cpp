/*
 * Registers each ToolCommand in one list on construction and gives commands helpers that print a
 * line and return their exit status.
 */
#include "tool_command.h"

#include <cstdio>

namespace {
QList<const ToolCommand*>& registry()
{
    // Built on first use, so commands registering from other files' statics find it ready.
    static QList<const ToolCommand*> commands;
    return commands;
}
} // namespace

ToolCommand::ToolCommand(const char* n, const char* u, Runner r) : name(n), usage(u), run(r)
{
    registry().append(this);
}

const QList<const ToolCommand*>& ToolCommand::all()
{
    return registry();
}

namespace tool {
int fail(const QString& text)
{
    std::fprintf(stderr, "cinefold-tool: %s\n", text.toLocal8Bit().constData());
    return 1;
}

int usage(const char* commandUsage)
{
    std::fprintf(stderr, "usage: cinefold-tool [--home DIR] %s\n", commandUsage);
    return 2;
}

void out(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}
} // namespace tool
