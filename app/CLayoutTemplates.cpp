/*
 * Owns the templates it takes through AddChild, and each template owns its layouts. A search by id
 * walks both levels and gives back a pointer that stays the template's property.
 */
#include "app/CLayoutTemplates.h"

CLayoutTemplates::CLayoutTemplates() = default;
CLayoutTemplates::~CLayoutTemplates() = default;

QString CLayoutTemplates::GetName() const
{
    return QStringLiteral("LayoutTemplates");
}

QString CLayoutTemplates::Describe()
{
    return QStringLiteral("LayoutTemplates");
}

void CLayoutTemplates::SetAttribute(const QString &, const QString &)
{
}

bool CLayoutTemplates::AddChild(CElement *child)
{
    // The same rule as in CLayoutTemplate::AddChild: both type and element name must fit, and a
    // refused child stays with the caller.
    auto *layoutTemplate = dynamic_cast<CLayoutTemplate *>(child);
    if (!layoutTemplate
        || child->GetName().compare(QLatin1String("LayoutTemplate"), Qt::CaseInsensitive) != 0)
        return false;
    m_templates.emplace_back(layoutTemplate);
    return true;
}

CLayoutTemplate *CLayoutTemplates::TemplateAt(int index) const
{
    if (index < 0 || index >= TemplateCount())
        return nullptr;
    return m_templates[size_t(index)].get();
}

// A linear walk on every call, with no index to keep up to date when children are added.
CLayout *CLayoutTemplates::FindLayoutById(quint32 id) const
{
    for (const std::unique_ptr<CLayoutTemplate> &layoutTemplate : m_templates) {
        for (const std::unique_ptr<CLayout> &layout : layoutTemplate->Layouts()) {
            if (layout->Id() == id)
                return layout.get();
        }
    }
    return nullptr;
}
