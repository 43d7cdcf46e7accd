#pragma once

// A page's own arrangement of photo panels: made from one layout of the
// configuration (app/CLayout), whose id and name it keeps, with a photo panel
// for each of the layout's panel geometries. From then on the panels belong
// to the page and carry its photos; the configuration's layout is untouched.

#include <memory>
#include <vector>

#include <QString>

#include "page/CPhotoPanel.h"

class CLayout;

class CPageLayout {
public:
    CPageLayout() = default;
    // Empty photo panels on layout's geometries, in order; its name and id.
    explicit CPageLayout(const CLayout &layout);
    // Full copies of the panels (a copy that shows a photo counts as one
    // more user of it).
    CPageLayout(const CPageLayout &other);
    CPageLayout &operator=(const CPageLayout &other);
    CPageLayout(CPageLayout &&) = default;
    CPageLayout &operator=(CPageLayout &&) = default;

    int PanelCount() const { return int(m_panels.size()); }
    CPhotoPanel *PanelAt(int index) const;
    const std::vector<std::unique_ptr<CPhotoPanel>> &Panels() const { return m_panels; }
    void AppendPanel(std::unique_ptr<CPhotoPanel> panel);
    void ClearPanels();

    const QString &Name() const { return m_name; }
    quint32 Id() const { return m_id; }
    void SetId(quint32 id) { m_id = id; }

private:
    // In document order, which is also their drawing and hit-testing order.
    std::vector<std::unique_ptr<CPhotoPanel>> m_panels;
    QString m_name;
    quint32 m_id = 0;
};
