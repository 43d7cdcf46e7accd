#pragma once

// The rules of the numeric edit box (CNumberEdit), apart from the widget so
// they can be checked case by case:
//
//  - reading: leading blanks are skipped, then an optional sign, digits, an
//    optional decimal point with digits and an optional exponent; reading
//    stops at the first character that does not fit, and no digits read 0;
//  - formatting: with `decimals` places when the value has a fractional
//    part, with none otherwise (800 -> "800", 12.5 -> "12.50");
//  - keys: only the keys that can edit a number pass;
//  - typed characters: '-' only in front of a positive value, one '.' at
//    the end, a digit only while the text is at most 15 characters long,
//    not beyond `decimals` places and not a '0' straight before a '0';
//  - leaving the edit and pasting: see below.

#include <QString>
#include <Qt>

struct NumberRead {
    double value = 0;
    int used = 0;          // characters read, blanks included; 0 without digits
    bool overflow = false; // the digits name a value beyond double's range
};

NumberRead ReadNumber(const QString &text);
// The whole text is one number (and nothing else).
bool IsEntireNumber(const QString &text);

QString FormatNumber(double value, int decimals);

// A key-down of key with modifiers passes to the edit. selectAll is set for
// Ctrl+A, which selects the whole text and passes.
bool NumberKeyPasses(int key, Qt::KeyboardModifiers modifiers, bool *selectAll = nullptr);

// Typing ch with the caret at caret in text (the text without any selected
// part, which the character replaces) is allowed.
bool NumberCharAllowed(const QString &text, int caret, QChar ch, int decimals);

// What leaving the edit does to its text: empty becomes the minimum, a text
// that is not entirely a number becomes the number its beginning reads,
// and a value outside the bounds becomes that bound. corrected tells
// whether any of this happened (the edit then complains).
struct LeaveCorrection {
    bool corrected = false;
    double value = 0;
};
LeaveCorrection CorrectOnLeave(const QString &text, double minimum, double maximum);

// The text a paste of clipboard text leaves in the edit: the clipboard read
// as a number (an overflowing value counts as 0), clamped, formatted with
// the decimals, then shown as any text set into the edit is.
QString PastedNumberText(const QString &clipboard, double minimum, double maximum, int decimals);

// Any text set into the edit: read, clamped and formatted.
QString NormalisedNumberText(const QString &text, double minimum, double maximum, int decimals);
