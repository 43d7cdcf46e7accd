/*
 * Holds a layout as a named, numbered list of panels that it owns. SetAttribute and AddChild fill
 * it one piece at a time, while both copy operations go through CopyFrom, which duplicates the
 * panels but shares the parent pointer. The last specified layout is a bare pointer kept outside
 * the class.
 */
#include "app/CLayout.h"

#include "app/ConfigValues.h"

namespace {

CLayout *theLastSpecifiedLayout = nullptr;

} // namespace

CLayout::CLayout() = default;
CLayout::~CLayout() = default;

CLayout::CLayout(const CLayout &other)
    : CElement()
{
    CopyFrom(other);
}

CLayout &CLayout::operator=(const CLayout &other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

QString CLayout::GetName() const
{
    return QStringLiteral("Layout");
}

QString CLayout::Describe()
{
    return m_name;
}

void CLayout::SetAttribute(const QString &name, const QString &value)
{
    if (name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
        m_name = value;
    else if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
        m_id = ReadConfigUnsigned(value);
}

// Ownership passes to the layout only when this returns true; a refused child stays with the
// caller.
bool CLayout::AddChild(CElement *child)
{
    auto *panel = dynamic_cast<CPanelGeometry *>(child);
    if (!panel || child->GetName().compare(QLatin1String("Panel"), Qt::CaseInsensitive) != 0)
        return false;
    m_panels.emplace_back(panel);
    return true;
}

void CLayout::CopyFrom(const CLayout &source)
{
    // Without this check a self-copy would clear the very panels it is about to read.
    if (&source == this)
        return;
    m_panels.clear();
    m_name = source.m_name;
    SetParent(source.Parent());
    m_id = source.m_id;
    m_panels.reserve(source.m_panels.size());
    for (const std::unique_ptr<CPanelGeometry> &panel : source.m_panels)
        m_panels.push_back(std::make_unique<CPanelGeometry>(*panel));
}

CPanelGeometry *CLayout::PanelAt(int index) const
{
    // With three panels, 0 to 2 are valid, while -1 and 3 give null.
    if (index < 0 || index >= PanelCount())
        return nullptr;
    return m_panels[size_t(index)].get();
}

void CLayout::AppendPanel(std::unique_ptr<CPanelGeometry> panel)
{
    if (panel)
        m_panels.push_back(std::move(panel));
}

void CLayout::ClearPanels()
{
    m_panels.clear();
}

void SetLastSpecifiedLayout(CLayout *layout)
{
    theLastSpecifiedLayout = layout;
}

CLayout *LastSpecifiedLayout()
{
    return theLastSpecifiedLayout;
}
