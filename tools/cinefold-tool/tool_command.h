#pragma once

#include <QStringList>

// One command of cinefold-tool. Each command lives in its own cmd_<name>.cpp and registers itself
// with a static ToolCommand object; main() finds it by name.
//
// run() receives the arguments after the command name and returns the exit status:
// 0 success, 1 input refused or operation failed (one line on stderr saying why), 2 usage error.
struct ToolCommand
{
    using Runner = int (*)(const QStringList& args);

    ToolCommand(const char* name, const char* usage, Runner run);

    const char* name;
    const char* usage;
    Runner run;

    static const QList<const ToolCommand*>& all();
};

// Helpers for command implementations.
namespace tool {
// Writes "cinefold-tool: <text>" to stderr and returns 1.
int fail(const QString& text);
// Writes the usage line of the command to stderr and returns 2.
int usage(const char* commandUsage);
// Writes a line to stdout.
void out(const QString& line);
} // namespace tool
