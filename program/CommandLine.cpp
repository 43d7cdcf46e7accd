/*
 * Maps a command word to the function that runs it by a case-sensitive search; a word not in the
 * table yields nullptr, and main then opens the window.
 */
#include "program/CommandLine.h"

#include "program/InfoCommand.h"
#include "program/NewCommand.h"
#include "program/PublishCommand.h"

namespace {

const CommandLineEntry theCommands[] = {
    {"info", RunInfoCommand},
    {"new", RunNewCommand},
    {"publish", RunPublishCommand},
};

} // namespace

const CommandLineEntry *FindCommand(const QString &name)
{
    for (const CommandLineEntry &entry : theCommands) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}
