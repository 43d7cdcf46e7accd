#pragma once

// Shows a system cursor over a window and puts the earlier one back on the
// next call, so a tool can switch cursors freely (the page canvas uses it).

#include <Qt>

class QWidget;

void ShowSystemCursor(QWidget *window, Qt::CursorShape shape);
// Puts back the cursor the first ShowSystemCursor replaced.
void RestoreSystemCursor();
