#pragma once

// Objects that write themselves into one element of the project file and
// read themselves back from it: pages ("Page") and widgets ("Widget"). The
// caller creates the element and names it; Save and Load do nothing unless
// the element carries the name the object expects.
//
// Values follow the project file's conventions: integers "%d", unsigned
// values (colours) "%u", floating point "%g", booleans "true"/"false"; a
// boolean reads true when its first character is 1, t, T, y or Y, and absent
// attributes read as 0, empty or false. XmlValue below does exactly that.

#include <QString>

#include <pugixml.hpp>

class CXMLSerializable {
public:
    virtual ~CXMLSerializable() = default;
    virtual void Save(pugi::xml_node element) const = 0;
    virtual void Load(pugi::xml_node element) = 0;

protected:
    CXMLSerializable() = default;
    CXMLSerializable(const CXMLSerializable &) = default;
    CXMLSerializable &operator=(const CXMLSerializable &) = default;
};

// Reading and writing single attribute values the way the project file
// spells them. Decimal only (no hexadecimal or octal prefixes), leading
// blanks skipped, reading stops at the first unusable character, no digits
// give 0; independent of the C locale.
namespace XmlValue {

int ToInt(const pugi::xml_attribute &attribute);
// A length or position in pixels: ToInt held within ±kLengthLimit, so that
// sums, doubles and scalings of it stay within an int whatever a file says.
constexpr int kLengthLimit = 1 << 24;
int ToLength(const pugi::xml_attribute &attribute);
quint32 ToUInt(const pugi::xml_attribute &attribute);
double ToDouble(const pugi::xml_attribute &attribute);
bool ToBool(const pugi::xml_attribute &attribute);
QString ToString(const pugi::xml_attribute &attribute);

void Append(pugi::xml_node element, const char *name, int value);
void Append(pugi::xml_node element, const char *name, quint32 value);
// "%g": six significant digits, shortest form.
void Append(pugi::xml_node element, const char *name, double value);
// While one lives on a thread, Append writes doubles there in the shortest
// form that reads back as the same number instead of "%g": the undo
// history keeps pages that way, so that a page taken back is the page that
// was, to the last bit.
class CExactNumbers {
public:
    CExactNumbers();
    ~CExactNumbers();
    CExactNumbers(const CExactNumbers &) = delete;
    CExactNumbers &operator=(const CExactNumbers &) = delete;
};
void Append(pugi::xml_node element, const char *name, bool value);
void Append(pugi::xml_node element, const char *name, const QString &value);

} // namespace XmlValue
