#pragma once

// One arrangement of photo panels from the layout templates of the
// configuration: the geometry of each panel, in order. A page makes its own
// photo panels from it (page/CPageLayout) and keeps its id, which pages save
// and the layout menu looks up. A copy (CopyFrom) keeps the parent pointer of
// the layout it was copied from.
//
// The last specified layout is the configuration layout that "add page" gives
// new pages. It always points into the configuration, never at a page's copy.

#include <memory>
#include <vector>

#include <QString>

#include "app/CElement.h"

#include "app/CPanelGeometry.h"

class CLayout final : public CElement {
public:
    CLayout();
    ~CLayout() override;
    // A full copy, as CopyFrom.
    CLayout(const CLayout &other);
    CLayout &operator=(const CLayout &other);

    QString GetName() const override;
    // The layout's name.
    QString Describe() override;
    // "name", and "id" read as an unsigned decimal number.
    void SetAttribute(const QString &name, const QString &value) override;
    // Takes a "Panel" (a CPanelGeometry).
    bool AddChild(CElement *child) override;

    // Replaces this layout's panels by copies of source's panels, in order,
    // and takes its name, parent and id.
    void CopyFrom(const CLayout &source);

    int PanelCount() const { return int(m_panels.size()); }
    CPanelGeometry *PanelAt(int index) const;
    const std::vector<std::unique_ptr<CPanelGeometry>> &Panels() const { return m_panels; }
    void AppendPanel(std::unique_ptr<CPanelGeometry> panel);
    void ClearPanels();

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    quint32 Id() const { return m_id; }
    void SetId(quint32 id) { m_id = id; }

private:
    // In document order, which is also their drawing and hit-testing order.
    std::vector<std::unique_ptr<CPanelGeometry>> m_panels;
    QString m_name;
    quint32 m_id = 0;
};

// The process-wide last specified layout (not owned; none before start-up
// chose one and after the configuration was freed).
void SetLastSpecifiedLayout(CLayout *layout);
CLayout *LastSpecifiedLayout();
