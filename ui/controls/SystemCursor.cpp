/*
 * Keeps a single record of a window and the cursor it had, so one window at a time shows a
 * replaced cursor.
 */
#include "ui/controls/SystemCursor.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

namespace {

struct ReplacedCursor {
    QPointer<QWidget> window;
    bool hadCursor = false;
    QCursor cursor;
};

ReplacedCursor &Replaced()
{
    static ReplacedCursor replaced;
    return replaced;
}

} // namespace

void RestoreSystemCursor()
{
    ReplacedCursor &replaced = Replaced();
    if (replaced.window) {
        // A window that had no cursor of its own goes back to inheriting its parent's.
        if (replaced.hadCursor)
            replaced.window->setCursor(replaced.cursor);
        else
            replaced.window->unsetCursor();
    }
    replaced = ReplacedCursor();
}

void ShowSystemCursor(QWidget *window, Qt::CursorShape shape)
{
    // Must come first: on a second call for the same window, the cursor saved below would
    // otherwise be the replacement.
    RestoreSystemCursor();
    if (!window)
        return;
    ReplacedCursor &replaced = Replaced();
    replaced.window = window;
    replaced.hadCursor = window->testAttribute(Qt::WA_SetCursor);
    replaced.cursor = window->cursor();
    window->setCursor(shape);
}
