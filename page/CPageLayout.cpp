/*
 * Builds and deep-copies a page's list of photo panels, which the layout alone owns; callers only
 * borrow raw pointers to them.
 */
#include "page/CPageLayout.h"

#include "app/CLayout.h"
#include "app/CPanelGeometry.h"

CPageLayout::CPageLayout(const CLayout &layout)
    : m_name(layout.Name())
    , m_id(layout.Id())
{
    m_panels.reserve(layout.Panels().size());
    for (const std::unique_ptr<CPanelGeometry> &geometry : layout.Panels())
        m_panels.push_back(std::make_unique<CPhotoPanel>(*geometry));
}

CPageLayout::CPageLayout(const CPageLayout &other)
    : m_name(other.m_name)
    , m_id(other.m_id)
{
    m_panels.reserve(other.m_panels.size());
    for (const std::unique_ptr<CPhotoPanel> &panel : other.m_panels)
        m_panels.push_back(std::make_unique<CPhotoPanel>(*panel));
}

CPageLayout &CPageLayout::operator=(const CPageLayout &other)
{
    if (this != &other) {
        // Copying first means an exception while cloning panels leaves this layout as it was.
        CPageLayout copy(other);
        m_panels = std::move(copy.m_panels);
        m_name = other.m_name;
        m_id = other.m_id;
    }
    return *this;
}

CPhotoPanel *CPageLayout::PanelAt(int index) const
{
    // With three panels, indexes 0 to 2 are valid; -1 and 3 give null.
    if (index < 0 || index >= PanelCount())
        return nullptr;
    return m_panels[size_t(index)].get();
}

void CPageLayout::AppendPanel(std::unique_ptr<CPhotoPanel> panel)
{
    if (panel)
        m_panels.push_back(std::move(panel));
}

void CPageLayout::ClearPanels()
{
    // Destroys the panels, so pointers from PanelAt dangle afterwards; name and id stay.
    m_panels.clear();
}
