#pragma once

// The publish worker's view of the album: the pages of a page collection in
// page-list order, exported through the page renderer into the run's output. The order is taken
// when the exporter is made (on the user-interface thread), so the workers
// never read the page list itself. Slot 0 renders into the renderer's export
// bitmap, every further slot into a bitmap of its own, so that pages can be
// exported on several threads at once.

#include <memory>
#include <vector>

#include "publish/IPageExporter.h"

class CBitmapHolder;
class CPageCollection;
class CPageItem;

class CRendererPageExporter final : public IPageExporter {
public:
    // slotCount 0 means one per core.
    explicit CRendererPageExporter(const CPageCollection &pages, int slotCount = 0);
    ~CRendererPageExporter() override;

    int PageCount() const override { return int(m_pages.size()); }
    // Prepares the export bitmap and writes page index + 1's image file.
    bool ExportPage(int index, const PageOutput &output) override;
    void ReleaseExportBitmap() override;
    int ExportSlots() const override { return int(m_bitmaps.size()) + 1; }
    bool ExportPageIn(int index, int slot, const PageOutput &output) override;
    // Decodes photos of the pages other threads draw (page/CExportPhotoOffer).
    void HelpWhile(const std::function<bool()> &stillNeeded) override;
    void WakeHelpers() override;

private:
    std::vector<CPageItem *> m_pages; // not owned
    std::vector<std::unique_ptr<CBitmapHolder>> m_bitmaps; // slotCount 1 and up
};
