#pragma once

// The pages of the open project, by key (the full path of each page's
// snapshot file). The page list owns the collection and keeps the keys as
// its items, whose order is the page order; the collection only maps them
// to their pages, which it owns. The project file's "Pages" element is
// written and read through it (IPageList).

#include <map>
#include <memory>
#include <vector>

#include <QSize>
#include <QString>

#include "app/IPageList.h"

class CKestrineProject;
class CPageItem;
class IPageOwner;

class CPageCollection : public IPageList {
public:
    // owner is the page list whose items are the keys (not owned); pages
    // read from the project file are appended to it.
    explicit CPageCollection(IPageOwner *owner);
    // Destroys the pages without deleting their files.
    ~CPageCollection() override;
    CPageCollection(const CPageCollection &) = delete;
    CPageCollection &operator=(const CPageCollection &) = delete;

    IPageOwner *Owner() const { return m_owner; }

    // The page of key, or none.
    CPageItem *Find(const QString &key) const;
    // Stores page under its path; false (and the page is destroyed) when the
    // path is empty or already taken.
    bool Insert(std::unique_ptr<CPageItem> page);
    int Count() const { return int(m_pages.size()); }
    // The pages in the owner's item order; keys without a page are skipped.
    std::vector<CPageItem *> PagesInListOrder() const;

    // Destroys every page, first deleting its files when asked.
    void DeleteAll(bool deleteFiles);
    // Hands the page of key over without deleting its files; none when
    // there is no such page.
    std::unique_ptr<CPageItem> Take(const QString &key);
    // Deletes the files of the page of key and destroys it.
    void RemovePage(const QString &key);
    // Deactivates every other active page, then activates the page of key.
    void ActivatePage(const QString &key);
    void ApplyProjectSettings(const CKestrineProject &project);
    // Rescales the widgets of every page that has any to the canvas size.
    void RescaleWidgets(const QSize &canvasSize);
    // Redraws every page's item in the list.
    void InvalidateItems() const;

    // IPageList: one "Page" child per list item that has a page, in list
    // order; and back, appending each page read to the owner's items.
    void SaveAll(pugi::xml_node pages, const CKestrineProject &project) override;
    void LoadAll(pugi::xml_node pages, CKestrineProject &project) override;
    // `pagora info`: a "pages" array in list order, each page with its
    // settings, panels and widgets (keys in README.md).
    void AddToSummary(QJsonObject &summary) const override;

private:
    // Saving drops the thumbnails kept with the project that no page shows
    // any more (CPageThumbnailCache).
    void PruneKeptThumbnails(const CKestrineProject &project) const;

    std::map<QString, std::unique_ptr<CPageItem>> m_pages;
    IPageOwner *m_owner; // not owned
};
