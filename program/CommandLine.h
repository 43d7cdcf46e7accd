#pragma once

// The commands pagora runs without a window, listed in CommandLine.cpp; the
// window program itself is ui/main/RunWindow.h.

#include <QString>
#include <QStringList>

struct CommandLineEntry {
    const char *name;
    int (*run)(const QStringList &args); // arguments after the command name
};

// The command named name, or nullptr when name is not a command.
const CommandLineEntry *FindCommand(const QString &name);
