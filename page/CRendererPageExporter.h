#pragma once

// The publish worker's view of the album: the pages of a page collection in
// page-list order, exported one by one through the page renderer. The order
// is taken when the exporter is made (on the user-interface thread), so the
// worker never reads the page list itself.

#include <vector>

#include "publish/IPageExporter.h"

class CPageCollection;
class CPageItem;

class CRendererPageExporter final : public IPageExporter {
public:
    explicit CRendererPageExporter(const CPageCollection &pages);

    int PageCount() const override { return int(m_pages.size()); }
    // Prepares the export bitmap and writes page index + 1's image file.
    bool ExportPage(int index) override;
    void ReleaseExportBitmap() override;

private:
    std::vector<CPageItem *> m_pages; // not owned
};
