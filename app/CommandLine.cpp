/*
 * Maps a command's name to the function that runs it through a fixed table, and passes the
 * windowed start on unchanged.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

int RunInfoCommand(const QStringList &args);
int RunPublishCommand(const QStringList &args);
// The windowed program (ui/main/RunWindow.h), linked into pagora only.
int RunWindowProgram(int argc, char *argv[]);

namespace {

const CommandLineEntry theCommands[] = {
    {"info", RunInfoCommand},
    {"publish", RunPublishCommand},
};

} // namespace

const CommandLineEntry *FindCommand(const QString &name)
{
    // Exact, case-sensitive match; the pointer returned refers to the static table, so it stays
    // valid.
    for (const CommandLineEntry &entry : theCommands) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

int RunWindow(int argc, char *argv[])
{
    return RunWindowProgram(argc, argv);
}
