#pragma once

// The project's pages as the project file sees them: the "Pages" element is
// handed to the page collection, which writes or reads one "Page" child per
// page in page order. The page collection implements it.

#include <pugixml.hpp>

class IPageList {
public:
    virtual ~IPageList() = default;
    // Appends one "Page" element per page to pages, in page order.
    virtual void SaveAll(pugi::xml_node pages) = 0;
    // Reads the "Page" children of pages and adds one page for each.
    virtual void LoadAll(pugi::xml_node pages) = 0;
};
