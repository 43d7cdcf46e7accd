#include <cstdio>

#include <QStringList>

// Replaced by the project summary.
int RunInfoCommand(const QStringList &)
{
    std::fprintf(stderr, "pagora info: not available in this build\n");
    return 2;
}
