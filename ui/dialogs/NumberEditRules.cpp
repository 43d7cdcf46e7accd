/*
 * Reads, formats and restricts the text of a numeric edit without touching a widget. ReadNumber is
 * the base: the typing, leaving and pasting rules all judge a text by what it reads. Key presses
 * and typed characters are filtered separately, and complete texts are then clamped to the bounds
 * and formatted. No state is kept between calls.
 */
#include "ui/dialogs/NumberEditRules.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxTextLength = 15;

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

double Clamp(double value, double minimum, double maximum)
{
    // std::clamp is undefined when the upper bound is below the lower one; here bounds of 10 and 5
    // give 10.
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

} // namespace

NumberRead ReadNumber(const QString &text)
{
    NumberRead read;
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    int digits = 0;
    while (i < n && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        // Looks ahead with a second index, so that a point without digits on either side is left
        // unread.
        int j = i + 1;
        int fraction = 0;
        while (j < n && IsDigit(text[j])) {
            ++j;
            ++fraction;
        }
        // "5." reads as 5; a lone "." is no number.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return read;
    // The exponent counts only when a digit follows: "5e-3" is read whole, while "5e" reads as 5
    // with one character used.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            ++j;
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    read.used = i;
    if (!ok || std::isinf(value)) {
        // Only a value beyond double's range fails to convert here.
        read.overflow = true;
        read.value = text[start] == QLatin1Char('-') ? -HUGE_VAL : HUGE_VAL;
        return read;
    }
    read.value = value;
    return read;
}

bool IsEntireNumber(const QString &text)
{
    const NumberRead read = ReadNumber(text);
    // Leading blanks count as used, but a trailing one does not: "12 " uses 2 of 3 characters and
    // fails.
    return read.used > 0 && read.used == text.size() && !read.overflow;
}

QString FormatNumber(double value, int decimals)
{
    // The unrounded value decides: 12.001 with two decimals gives "12.00", not "12".
    const bool fractional = value != std::trunc(value);
    return QString::asprintf("%.*f", fractional ? std::max(decimals, 0) : 0, value);
}

bool NumberKeyPasses(int key, Qt::KeyboardModifiers modifiers, bool *selectAll)
{
    if (selectAll)
        *selectAll = false;
    const bool control = modifiers & Qt::ControlModifier;
    if (control) {
        switch (key) {
        case Qt::Key_A:
            if (selectAll)
                *selectAll = true;
            return true;
        // Cut, copy, paste (which goes through the paste rule), undo and redo.
        case Qt::Key_X:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_Z:
        case Qt::Key_Y:
        case Qt::Key_NumLock:
        case Qt::Key_Insert:
            return true;
        default:
            // Other Ctrl combinations fall through to the plain key rules, so Ctrl+5 passes and
            // Ctrl+B does not.
            break;
        }
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return true;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Period:
    case Qt::Key_Minus:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool NumberCharAllowed(const QString &text, int caret, QChar ch, int decimals)
{
    caret = std::clamp(caret, 0, int(text.size()));
    // An empty text reads 0, so the sign can only be added once a positive number is there.
    if (ch == QLatin1Char('-'))
        return caret == 0 && !text.startsWith(QLatin1Char('-')) && ReadNumber(text).value > 0;
    if (ch == QLatin1Char('.'))
        return !text.contains(QLatin1Char('.')) && caret == text.size();
    if (IsDigit(ch)) {
        // Tests the length before the insertion: a text of 15 characters still takes one more
        // digit.
        if (text.size() > kMaxTextLength)
            return false;
        const int point = int(text.indexOf(QLatin1Char('.')));
        // In "1.25" with two decimals, a caret at the end is 3 past the point, so the digit is
        // refused. Before the point the difference is not positive, so whole digits pass.
        if (point >= 0 && caret - point > decimals)
            return false;
        if (ch == QLatin1Char('0') && caret < text.size() && text[caret] == QLatin1Char('0'))
            return false;
        return true;
    }
    return false;
}

LeaveCorrection CorrectOnLeave(const QString &text, double minimum, double maximum)
{
    LeaveCorrection result;
    if (text.isEmpty()) {
        result.corrected = true;
        result.value = minimum;
        return result;
    }
    const NumberRead read = ReadNumber(text);
    result.value = read.value;
    // A partial number keeps what was read, then still has to meet the bounds: "12abc" with a
    // maximum of 10 ends as 10. An overflowing text reads as infinity and so ends at a bound.
    if (!IsEntireNumber(text))
        result.corrected = true;
    if (result.value < minimum || result.value > maximum) {
        result.value = Clamp(result.value, minimum, maximum);
        result.corrected = true;
    }
    return result;
}

QString NormalisedNumberText(const QString &text, double minimum, double maximum, int decimals)
{
    const NumberRead read = ReadNumber(text);
    // Overflow lands on the nearer bound here, unlike a paste, where it counts as 0.
    return FormatNumber(Clamp(read.value, minimum, maximum), decimals);
}

QString PastedNumberText(const QString &clipboard, double minimum, double maximum, int decimals)
{
    const NumberRead read = ReadNumber(clipboard);
    const double value = Clamp(read.overflow ? 0 : read.value, minimum, maximum);
    const QString pasted = QString::asprintf("%.*f", std::max(decimals, 0), value);
    // The second pass sees the rounded value: "7.999" with two decimals and bounds 0 to 10 becomes
    // "8.00", then "8".
    return NormalisedNumberText(pasted, minimum, maximum, decimals);
}
