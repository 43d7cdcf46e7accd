/*
 * Converts between XML attributes and C++ values. The readers never report an error: text without
 * a usable number reads as 0, and integers too large for their type stop at its limit. The Append
 * overloads write one attribute each, in a form the matching reader takes back. For doubles, the
 * precision written depends on a per-thread counter that living CExactNumbers objects raise.
 */
#include "app/CXMLSerializable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const char *SkipBlanks(const char *text)
{
    // The terminating zero is no blank, so the loop ends within the text.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    return text;
}

// Sign and decimal digits as far as they go; the magnitude saturates.
bool ReadDecimal(const char *text, bool &negative, quint64 &magnitude)
{
    text = SkipBlanks(text);
    negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    magnitude = 0;
    bool any = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        any = true;
        // Once the magnitude reaches 2^40, further digits are passed over. The last step taken
        // gives at most about 1.1e13, so 64 bits cannot overflow, and the result is still beyond
        // any 32-bit range, which the callers test for.
        if (magnitude < (quint64(1) << 40))
            magnitude = magnitude * 10 + quint64(*text - '0');
    }
    return any;
}

} // namespace

namespace XmlValue {

int ToInt(const pugi::xml_attribute &attribute)
{
    bool negative = false;
    quint64 magnitude = 0;
    if (!ReadDecimal(attribute.value(), negative, magnitude))
        return 0;
    // The negative side reaches one further: "-2147483648" has a magnitude of exactly max + 1,
    // passes the test and is negated in 64 bits, where it fits. "-2147483649" is held to the
    // minimum.
    if (negative)
        return magnitude > quint64(std::numeric_limits<int>::max()) + 1 ? std::numeric_limits<int>::min()
                                                                         : int(-qint64(magnitude));
    return magnitude > quint64(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                : int(magnitude);
}

int ToLength(const pugi::xml_attribute &attribute)
{
    return std::clamp(ToInt(attribute), -kLengthLimit, kLengthLimit);
}

quint32 ToUInt(const pugi::xml_attribute &attribute)
{
    bool negative = false;
    quint64 magnitude = 0;
    if (!ReadDecimal(attribute.value(), negative, magnitude))
        return 0;
    // Tested before the sign, so a magnitude beyond 32 bits gives the maximum even with a minus in
    // front.
    if (magnitude > std::numeric_limits<quint32>::max())
        return std::numeric_limits<quint32>::max();
    // As the C library's unsigned conversion does, "-1" wraps around.
    return negative ? quint32(0u - quint32(magnitude)) : quint32(magnitude);
}

double ToDouble(const pugi::xml_attribute &attribute)
{
    const char *text = SkipBlanks(attribute.value());
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Only plain decimal numbers: "inf", "nan" and hexadecimal floats read
    // as 0 like any other text without digits.
    if (!((*text >= '0' && *text <= '9') || (*text == '.' && text[1] >= '0' && text[1] <= '9')))
        return 0;
    double value = 0;
    // std::from_chars takes no leading '+', hence the sign handled by hand above. It stops at the
    // first character that does not fit, so "2.5cm" reads as 2.5, while "1e999" is out of range
    // and gives 0.
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    if (error != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

bool ToBool(const pugi::xml_attribute &attribute)
{
    // The first character decides: "yes", "True" and "1" are true; "on", a leading blank and an
    // empty value are false.
    const char first = attribute.value()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

QString ToString(const pugi::xml_attribute &attribute)
{
    return QString::fromUtf8(attribute.value());
}

void Append(pugi::xml_node element, const char *name, int value)
{
    element.append_attribute(name).set_value(QByteArray::number(value).constData());
}

void Append(pugi::xml_node element, const char *name, quint32 value)
{
    element.append_attribute(name).set_value(QByteArray::number(value).constData());
}

namespace {
// A counter rather than a flag, so that nested CExactNumbers objects work: exact writing ends when
// the outermost goes. Each object must be destroyed on the thread that made it.
thread_local int exactNumbers = 0;
} // namespace

CExactNumbers::CExactNumbers()
{
    ++exactNumbers;
}

CExactNumbers::~CExactNumbers()
{
    --exactNumbers;
}

void Append(pugi::xml_node element, const char *name, double value)
{
    if (exactNumbers > 0) {
        char text[32];
        // Without a precision, std::to_chars writes the shortest text that reads back as the same
        // double: 1234567 stays "1234567", where "%g" below keeps six digits and gives
        // "1.23457e+06". The last byte of the buffer is held back for the terminating zero.
        const auto [end, error] = std::to_chars(text, text + sizeof text - 1, value);
        if (error == std::errc()) {
            *end = '\0';
            element.append_attribute(name).set_value(text);
            return;
        }
    }
    // QString::asprintf formats with '.', whatever the C locale is.
    element.append_attribute(name).set_value(QString::asprintf("%g", value).toUtf8().constData());
}

void Append(pugi::xml_node element, const char *name, bool value)
{
    element.append_attribute(name).set_value(value ? "true" : "false");
}

void Append(pugi::xml_node element, const char *name, const QString &value)
{
    element.append_attribute(name).set_value(value.toUtf8().constData());
}

} // namespace XmlValue
