/*
 * Turns configuration text into numbers by scanning characters itself, so no locale has a say. The
 * integer and colour readers gather digits in 64 bits and stop at the 32-bit maximum, while the
 * float reader first collects plausible characters and leaves the grammar to std::from_chars.
 */
#include "app/ConfigValues.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include <QByteArray>

namespace {

bool IsLeadingBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

qsizetype SkipLeadingBlanks(QStringView value)
{
    qsizetype i = 0;
    while (i < value.size() && IsLeadingBlank(value[i]))
        ++i;
    return i;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

quint32 ReadConfigUnsigned(QStringView value)
{
    quint64 number = 0;
    for (qsizetype i = SkipLeadingBlanks(value); i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c - u'0');
        // Tested after each digit, so number is at most 0xFFFFFFFF before the next multiplication
        // and 64 bits cannot overflow.
        if (number > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return quint32(number);
}

float ReadConfigFloat(QStringView value)
{
    qsizetype i = SkipLeadingBlanks(value);
    if (i < value.size() && value[i] == u'+') {
        // from_chars takes no plus sign; a second sign ends the number.
        ++i;
        // Without this test "+-5" would reach from_chars as "-5" and read as -5.
        if (i < value.size() && (value[i] == u'+' || value[i] == u'-'))
            return 0;
    }
    // Only the characters a decimal number can be made of; anything else
    // (including "inf" and "nan") ends it.
    QByteArray digits;
    // Order is not checked here: "1.5-2" is collected whole, and from_chars reads 1.5 and stops at
    // the minus.
    for (; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        const bool part = (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E'
                          || c == u'+' || c == u'-';
        if (!part)
            break;
        digits.append(char(c));
    }
    float number = 0;
    const auto [end, error] = std::from_chars(digits.constData(),
                                              digits.constData() + digits.size(), number,
                                              std::chars_format::general);
    (void)end;
    // No digits and out-of-range values both come back as an error.
    if (error != std::errc() || !std::isfinite(number))
        return 0;
    return number;
}

bool ReadConfigColour(QStringView value, quint32 &colour)
{
    if (value.isEmpty() || value[0] != u'#')
        return false;
    quint64 number = 0;
    // The 1 + turns the offset within mid(1) back into an index into value.
    for (qsizetype i = 1 + SkipLeadingBlanks(value.mid(1)); i < value.size(); ++i) {
        const int digit = HexDigit(value[i].unicode());
        if (digit < 0)
            break;
        number = number * 16 + quint64(digit);
        if (number > 0xFFFFFFFFu) {
            number = 0xFFFFFFFFu;
            break;
        }
    }
    // A lone "#" arrives here with 0 and still counts as a colour; "#FF" gives 0x000000FF.
    colour = quint32(number);
    return true;
}
