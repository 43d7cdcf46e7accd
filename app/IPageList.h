#pragma once

// The project's pages as the project file sees them: the "Pages" element is
// handed to the page collection, which writes or reads one "Page" child per
// page in page order. The page collection implements it.
//
// The project is passed in so that pages store their paths relative to the
// project folder (CKestrineProject::ToStoredPath / FromStoredPath) and can
// ask it for a fresh snapshot path (NewPagePath) when a stored one is gone.

#include <QJsonObject>

#include <pugixml.hpp>

class CKestrineProject;

class IPageList {
public:
    virtual ~IPageList() = default;
    // Appends one "Page" element per page to pages, in page order.
    virtual void SaveAll(pugi::xml_node pages, const CKestrineProject &project) = 0;
    // Reads the "Page" children of pages and adds one page for each.
    virtual void LoadAll(pugi::xml_node pages, CKestrineProject &project) = 0;
    // Adds the pages to the project summary of `pagora info` (a "pages"
    // key); a list that has nothing to say adds nothing.
    virtual void AddToSummary(QJsonObject &summary) const { (void)summary; }
};
