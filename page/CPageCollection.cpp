#include "page/CPageCollection.h"

#include "app/CKestrineProject.h"
#include "page/CPageItem.h"
#include "page/IPageOwner.h"
#include "page/IWidgetCanvas.h"

CPageCollection::CPageCollection(IPageOwner *owner)
    : m_owner(owner)
{
}

CPageCollection::~CPageCollection()
{
    DeleteAll(false);
}

CPageItem *CPageCollection::Find(const QString &key) const
{
    const auto it = m_pages.find(key);
    return it == m_pages.end() ? nullptr : it->second.get();
}

bool CPageCollection::Insert(std::unique_ptr<CPageItem> page)
{
    if (!page || page->Path().isEmpty() || m_pages.count(page->Path()))
        return false;
    const QString key = page->Path();
    m_pages.emplace(key, std::move(page));
    return true;
}

std::vector<CPageItem *> CPageCollection::PagesInListOrder() const
{
    std::vector<CPageItem *> pages;
    if (!m_owner)
        return pages;
    for (const QString &key : m_owner->Keys()) {
        if (CPageItem *page = Find(key))
            pages.push_back(page);
    }
    return pages;
}

void CPageCollection::DeleteAll(bool deleteFiles)
{
    for (auto &[key, page] : m_pages) {
        if (deleteFiles)
            page->RemoveFiles();
    }
    m_pages.clear();
}

void CPageCollection::RemovePage(const QString &key)
{
    const auto it = m_pages.find(key);
    if (it == m_pages.end())
        return;
    it->second->RemoveFiles();
    m_pages.erase(it);
}

void CPageCollection::ActivatePage(const QString &key)
{
    CPageItem *target = Find(key);
    for (auto &[k, page] : m_pages) {
        if (page.get() != target && page->IsActive())
            page->SetActive(false);
    }
    if (target)
        target->SetActive(true);
}

void CPageCollection::ApplyProjectSettings(const CKestrineProject &project)
{
    for (auto &[key, page] : m_pages)
        page->ApplyProjectSettings(project);
}

void CPageCollection::RescaleWidgets(const QSize &canvasSize)
{
    for (auto &[key, page] : m_pages) {
        if (page->Widgets().IsEmpty())
            continue;
        page->Widgets().RescaleAll(page->PageSize(), canvasSize);
        page->InvalidateCanvas();
    }
}

void CPageCollection::InvalidateItems() const
{
    for (const auto &[key, page] : m_pages)
        page->RefreshListItem();
}

void CPageCollection::SaveAll(pugi::xml_node pages, const CKestrineProject &project)
{
    (void)project; // each page keeps the project it belongs to
    if (!m_owner)
        return;
    for (const QString &key : m_owner->Keys()) {
        if (const CPageItem *page = Find(key))
            page->Save(pages.append_child("Page"));
    }
}

void CPageCollection::LoadAll(pugi::xml_node pages, CKestrineProject &project)
{
    if (!m_owner)
        return;
    for (pugi::xml_node node : pages.children("Page")) {
        auto page = std::make_unique<CPageItem>(m_owner, &project);
        page->Load(node);
        if (page->Path().isEmpty() || m_pages.count(page->Path()))
            page->TakeFreshPath();
        const QString key = page->Path();
        if (key.isEmpty() || !Insert(std::move(page)))
            continue;
        m_owner->AppendKey(key);
    }
}
