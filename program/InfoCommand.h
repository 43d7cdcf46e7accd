#pragma once

// `pagora info PROJECT.kst`: opens a project without a window and prints a
// JSON summary of it on stdout (keys in README.md). A file that is not a
// project gives one line on stderr and exit code 1; a wrong number of
// arguments gives exit code 2.

#include <QStringList>

int RunInfoCommand(const QStringList &args);
