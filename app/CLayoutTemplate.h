#pragma once

// A named group of layouts in the configuration; the layout menu shows one
// submenu per template.

#include <memory>
#include <vector>

#include <QString>

#include "app/CElement.h"
#include "app/CLayout.h"

class CLayoutTemplate final : public CElement {
public:
    CLayoutTemplate();
    ~CLayoutTemplate() override;
    CLayoutTemplate(const CLayoutTemplate &) = delete;
    CLayoutTemplate &operator=(const CLayoutTemplate &) = delete;

    QString GetName() const override;
    // The template's name.
    QString Describe() override;
    // "name".
    void SetAttribute(const QString &name, const QString &value) override;
    // Takes a "Layout".
    bool AddChild(CElement *child) override;

    int LayoutCount() const { return int(m_layouts.size()); }
    CLayout *LayoutAt(int index) const;
    const std::vector<std::unique_ptr<CLayout>> &Layouts() const { return m_layouts; }
    const QString &Name() const { return m_name; }

private:
    std::vector<std::unique_ptr<CLayout>> m_layouts; // document order, owned
    QString m_name;
};
