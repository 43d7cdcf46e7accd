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

// Starts the windowed program; without a window build it says so and fails.
int RunWindow(int argc, char *argv[]);
