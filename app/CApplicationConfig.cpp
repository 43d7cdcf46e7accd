#include "app/CApplicationConfig.h"

#include <vector>

#include "app/CDefaultSection.h"
#include "app/CInPlaceXmlReader.h"
#include "app/CLayout.h"
#include "app/CLayoutTemplates.h"
#include "app/CPanelGeometry.h"

namespace {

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
