#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

int RunInfoCommand(const QStringList &args);
int RunPublishCommand(const QStringList &args);

namespace {

const CommandLineEntry theCommands[] = {
    {"info", RunInfoCommand},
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

int RunWindow(int argc, char *argv[])
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr,
                 "usage: pagora info PROJECT.kst\n"
                 "This build of pagora has no window.\n");
    return 2;
}
