#pragma once

// The commands pagora runs without a window. Each command lives with its
// module and is listed in CommandLine.cpp.

#include <QString>
#include <QStringList>

struct CommandLineEntry {
    const char *name;
    int (*run)(const QStringList &args); // arguments after the command name
};

// The command named name, or nullptr when name is not a command.
const CommandLineEntry *FindCommand(const QString &name);

// Starts the windowed program (ui/main/RunWindow.h); "--has-window" only
// tells whether a display can be opened (exit code 0).
int RunWindow(int argc, char *argv[]);
