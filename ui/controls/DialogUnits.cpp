/*
 * Converts dialog units to whole pixels with integer arithmetic, using a scale taken from the
 * font's metrics.
 */
#include "ui/controls/DialogUnits.h"

#include <QFontMetrics>

DialogUnitScale DialogUnitScaleOf(const QFont &font)
{
    const QFontMetrics metrics(font);
    return {metrics.averageCharWidth(), metrics.height()};
}

int DialogUnitsToPixelsX(int units, const DialogUnitScale &scale)
{
    // Adding half the divisor rounds to nearest for units of 0 or more: 7 units at width 6 give 44
    // / 4 = 11.
    return (units * scale.averageCharWidth + 2) / 4;
}

int DialogUnitsToPixelsY(int units, const DialogUnitScale &scale)
{
    return (units * scale.charHeight + 4) / 8;
}

QRect DialogRectToPixels(const QRect &units, const DialogUnitScale &scale)
{
    // Edges are mapped, not sizes, so neighbouring controls stay flush.
    const int left = DialogUnitsToPixelsX(units.x(), scale);
    const int top = DialogUnitsToPixelsY(units.y(), scale);
    // At character width 6, x 3 and width 3 give edges 5 and 9, so 4 pixels; converting the width
    // alone would give 5.
    const int right = DialogUnitsToPixelsX(units.x() + units.width(), scale);
    const int bottom = DialogUnitsToPixelsY(units.y() + units.height(), scale);
    return QRect(left, top, right - left, bottom - top);
}
