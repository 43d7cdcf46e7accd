/*
 * Collects the layouts handed over through AddChild and owns them from then on. The only attribute
 * it keeps is "name", which Describe() returns; until that is set the name is empty.
 */
#include "app/CLayoutTemplate.h"

CLayoutTemplate::CLayoutTemplate() = default;
CLayoutTemplate::~CLayoutTemplate() = default;

QString CLayoutTemplate::GetName() const
{
    return QStringLiteral("LayoutTemplate");
}

QString CLayoutTemplate::Describe()
{
    return m_name;
}

void CLayoutTemplate::SetAttribute(const QString &name, const QString &value)
{
    if (name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
        m_name = value;
}

bool CLayoutTemplate::AddChild(CElement *child)
{
    // A null child casts to null and is refused before GetName() is called. Only a true result
    // passes ownership on; after false the child is still the caller's.
    auto *layout = dynamic_cast<CLayout *>(child);
    if (!layout || child->GetName().compare(QLatin1String("Layout"), Qt::CaseInsensitive) != 0)
        return false;
    m_layouts.emplace_back(layout);
    return true;
}

CLayout *CLayoutTemplate::LayoutAt(int index) const
{
    if (index < 0 || index >= LayoutCount())
        return nullptr;
    return m_layouts[size_t(index)].get();
}
