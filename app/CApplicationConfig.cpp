#include "app/CApplicationConfig.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include <QByteArray>

#include "app/CDefaultSection.h"
#include "app/CInPlaceXmlReader.h"
#include "app/CLayout.h"
#include "app/CLayoutTemplates.h"
#include "app/CPanelGeometry.h"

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

bool Is(const QString &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

CApplicationConfig::CApplicationConfig() = default;
CApplicationConfig::~CApplicationConfig() = default;

QString CApplicationConfig::GetName() const
{
    return QStringLiteral("ApplicationConfig");
}

QString CApplicationConfig::Describe()
{
    return QStringLiteral("ApplicationConfig");
}

void CApplicationConfig::SetAttribute(const QString &, const QString &)
{
}

bool CApplicationConfig::AddChild(CElement *child)
{
    if (!child)
        return false;
    const QString name = child->GetName();
    if (Is(name, "LayoutTemplates")) {
        if (auto *templates = dynamic_cast<CLayoutTemplates *>(child)) {
            m_layoutTemplates.reset(templates);
            return true;
        }
    } else if (Is(name, "DefaultSection")) {
        if (auto *section = dynamic_cast<CDefaultSection *>(child)) {
            m_defaultSection.reset(section);
            return true;
        }
    }
    return false;
}

void CApplicationConfig::Clear()
{
    m_layoutTemplates.reset();
    m_defaultSection.reset();
}

quint32 ReadConfigUnsigned(QStringView value)
{
    quint64 number = 0;
    for (qsizetype i = SkipLeadingBlanks(value); i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c - u'0');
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
        if (i < value.size() && (value[i] == u'+' || value[i] == u'-'))
            return 0;
    }
    // Only the characters a decimal number can be made of; anything else
    // (including "inf" and "nan") ends it.
    QByteArray digits;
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
    if (error != std::errc() || !std::isfinite(number))
        return 0;
    return number;
}

bool ReadConfigColour(QStringView value, quint32 &colour)
{
    if (value.isEmpty() || value[0] != u'#')
        return false;
    quint64 number = 0;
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
    colour = quint32(number);
    return true;
}

namespace {

// Held through a pointer and never destroyed by the runtime: the
// configuration is freed by FreeApplicationConfig at shut-down, while every
// object its children may still reach is alive.
CApplicationConfig *const theApplicationConfig = new CApplicationConfig;
bool theConfigLoaded = false;

// A new object for a configuration element's name, or none for a name the
// configuration does not know.
std::unique_ptr<CElement> CreateElement(QStringView name)
{
    const auto is = [name](const char *wanted) {
        return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
    };
    if (is("LayoutTemplates"))
        return std::make_unique<CLayoutTemplates>();
    if (is("LayoutTemplate"))
        return std::make_unique<CLayoutTemplate>();
    if (is("Layout"))
        return std::make_unique<CLayout>();
    if (is("Panel"))
        return std::make_unique<CPanelGeometry>();
    if (is("DefaultSection"))
        return std::make_unique<CDefaultSection>();
    return nullptr;
}

// Builds the objects of the children of element below parent and returns how
// many objects were created directly below it. Each object gets its own
// children first, then its attributes, and is then offered to its parent;
// an object the parent does not take is freed. The walk keeps its own stack,
// so a deeply nested file cannot exhaust the call stack.
int BuildChildren(const CInPlaceXmlReader &reader, int element, CElement *parent)
{
    struct Frame {
        int element;
        std::unique_ptr<CElement> object;
        int resumeAt; // the element's next sibling, visited after its subtree
    };
    std::vector<Frame> stack;
    int created = 0;
    int next = reader.FirstChild(element);
    for (;;) {
        if (next != 0) {
            const int current = next;
            next = reader.NextSibling(current);
            std::unique_ptr<CElement> object = CreateElement(reader.Name(current));
            if (!object)
                continue; // skipped with everything inside it
            if (stack.empty())
                ++created;
            stack.push_back({current, std::move(object), next});
            next = reader.FirstChild(current);
            continue;
        }
        if (stack.empty())
            return created;

        // Every child of the innermost object is done: finish it.
        Frame done = std::move(stack.back());
        stack.pop_back();
        for (const XmlAttribute &attribute : reader.ReadAttributes(done.element))
            done.object->SetAttribute(attribute.name.toString(), attribute.value.toString());
        CElement *owner = stack.empty() ? parent : stack.back().object.get();
        if (owner->CanHaveChildren() && owner->AddChild(done.object.get())) {
            done.object->SetParent(owner);
            done.object.release(); // now owned by owner
        }
        next = done.resumeAt;
    }
}

} // namespace

CApplicationConfig &ApplicationConfig()
{
    return *theApplicationConfig;
}

bool LoadApplicationConfig(const QString &path, QString *reason)
{
    if (theConfigLoaded) {
        if (reason)
            *reason = QStringLiteral("The application configuration is already loaded");
        return false;
    }
    // Once per process, whatever the outcome.
    theConfigLoaded = true;
    CInPlaceXmlReader reader;
    if (!reader.LoadFile(path)) {
        if (reason)
            *reason = reader.ErrorMessage();
        return false;
    }
    if (reader.DocumentElement() == 0) {
        if (reason)
            *reason = QStringLiteral("The file has no element");
        return false;
    }
    if (!BuildApplicationConfig(reader, *theApplicationConfig)) {
        if (reason)
            *reason = QStringLiteral("The file holds no configuration element");
        return false;
    }
    return true;
}

bool BuildApplicationConfig(const CInPlaceXmlReader &reader, CApplicationConfig &config)
{
    const int document = reader.DocumentElement();
    return document != 0 && BuildChildren(reader, document, &config) > 0;
}

void FreeApplicationConfig()
{
    SetLastSpecifiedLayout(nullptr);
    theApplicationConfig->Clear();
    theConfigLoaded = false;
}
