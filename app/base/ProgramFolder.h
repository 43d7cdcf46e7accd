#pragma once

// Where the running program lies. Files that ship with it (Config/, the
// libraries it loads) are found from its folder, never from the current one.

#include <QString>

// The program file's full path: the running application's file when a
// QCoreApplication exists, otherwise the executable of this process.
QString ProgramFilePath();
// The folder of the program file, ending with '/'.
QString ProgramFolder();
