#pragma once

// The windowed program, started by `pagora [PROJECT.kst]`.
//
//   pagora --has-window   exits with 0 when a window can be opened on this
//                         display, 1 otherwise (tools/run.sh asks first)

// Runs the window program with the process's arguments; the exit code.
int RunWindowProgram(int argc, char *argv[]);

// A real display can be opened: tried in a child process, so that a failed
// connection, which ends a Qt program, ends only the child.
bool CanOpenWindow();
