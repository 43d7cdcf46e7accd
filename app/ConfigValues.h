#pragma once

// Number reading of the configuration's attribute values: leading blanks
// (space, tab, line feed, vertical tab, form feed, carriage return) are
// skipped and reading stops at the first character that cannot continue the
// number; no digits give 0. Never depends on the process's locale.

#include <QStringView>
#include <QtGlobal>

// Decimal digits only (no sign); saturates at 0xFFFFFFFF.
quint32 ReadConfigUnsigned(QStringView value);
// A decimal floating-point number with optional sign, fraction and
// exponent. Values that do not fit a finite float read as 0.
float ReadConfigFloat(QStringView value);
// "#AARRGGBB": true with the colour when value begins with '#' (the rest is
// read as a hexadecimal number, saturating at 0xFFFFFFFF); false otherwise,
// and colour is left alone.
bool ReadConfigColour(QStringView value, quint32 &colour);
