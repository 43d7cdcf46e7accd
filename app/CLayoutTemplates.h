#pragma once

// The "LayoutTemplates" section of the configuration: every layout a page
// can take, grouped into named templates, in configuration order.

#include <memory>
#include <vector>

#include <QString>

#include "app/CElement.h"
#include "app/CLayoutTemplate.h"

class CLayoutTemplates final : public CElement {
public:
    CLayoutTemplates();
    ~CLayoutTemplates() override;
    CLayoutTemplates(const CLayoutTemplates &) = delete;
    CLayoutTemplates &operator=(const CLayoutTemplates &) = delete;

    QString GetName() const override;
    QString Describe() override;
    void SetAttribute(const QString &name, const QString &value) override;
    // Takes a "LayoutTemplate".
    bool AddChild(CElement *child) override;

    int TemplateCount() const { return int(m_templates.size()); }
    CLayoutTemplate *TemplateAt(int index) const;
    const std::vector<std::unique_ptr<CLayoutTemplate>> &Templates() const { return m_templates; }

    // The first layout, in configuration order, whose id is id; none if no
    // layout has it.
    CLayout *FindLayoutById(quint32 id) const;

private:
    std::vector<std::unique_ptr<CLayoutTemplate>> m_templates; // document order, owned
};
