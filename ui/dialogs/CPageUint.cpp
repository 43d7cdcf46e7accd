/*
 * Fills a combo box with page units, storing each unit's code as item data so that reading it does
 * not depend on row order.
 */
#include "ui/dialogs/CPageUint.h"

#include "ui/dialogs/PageUnits.h"

CPageUint::CPageUint(QWidget *parent) : QComboBox(parent)
{
    addItem(QStringLiteral("pixels"), int(kUnitPixels));
    addItem(QStringLiteral("inchs"), int(kUnitInches));
    addItem(QStringLiteral("cm"), int(kUnitCentimetres));
    addItem(QStringLiteral("points"), int(kUnitPoints));
}

int CPageUint::CurrentUnit() const
{
    return currentIndex() < 0 ? int(kUnitPixels) : currentData().toInt();
}
