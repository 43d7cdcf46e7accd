#pragma once

// Dialog units: positions in the dialog templates are given in units of the
// dialog font, a quarter of its average character width across and an
// eighth of its height down, so a dialog keeps its proportions at any font
// size. The arithmetic is kept apart from the widgets so it can be checked.

#include <QFont>
#include <QRect>

struct DialogUnitScale {
    int averageCharWidth = 0;   // pixels
    int charHeight = 0;         // pixels
};

// The scale of a font (Qt's average character width and its height).
DialogUnitScale DialogUnitScaleOf(const QFont &font);

// Rounded as Windows' MapDialogRect does: (value * base + half) / divisor.
int DialogUnitsToPixelsX(int units, const DialogUnitScale &scale);
int DialogUnitsToPixelsY(int units, const DialogUnitScale &scale);
// A rectangle of left, top, width and height in dialog units, in pixels.
QRect DialogRectToPixels(const QRect &units, const DialogUnitScale &scale);
