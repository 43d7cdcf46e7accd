/*
 * Turns a page index into image files, or into a page of the PDF book when the output names one.
 * Each slot draws into its own bitmap, so calls running at the same time must use different slots.
 * Releasing frees the bitmaps of all slots, so it must wait until no export is running.
 */
#include "publish/CRendererPageExporter.h"

#include <algorithm>
#include <thread>

#include "page/CBitmapHolder.h"
#include "page/CExportPhotoOffer.h"
#include "page/CPageCollection.h"
#include "page/CPageRenderer.h"
#include "publish/CPdfBook.h"

CRendererPageExporter::CRendererPageExporter(const CPageCollection &pages, int slotCount)
    : m_pages(pages.PagesInListOrder())
{
    if (slotCount <= 0)
        slotCount = std::max(1, int(std::thread::hardware_concurrency()));
    // Slot 0 borrows the renderer's bitmap, so 4 slots make 3 holders here, and slot 3 uses
    // m_bitmaps[2].
    for (int slot = 1; slot < slotCount; ++slot)
        m_bitmaps.push_back(std::make_unique<CBitmapHolder>());
}

CRendererPageExporter::~CRendererPageExporter() = default;

bool CRendererPageExporter::ExportPage(int index, const PageOutput &output)
{
    return ExportPageIn(index, 0, output);
}

bool CRendererPageExporter::ExportPageIn(int index, int slot, const PageOutput &output)
{
    if (output.pdf) {
        // Every page takes its turn in the book, even one that is not there.
        CPageItem *page = index >= 0 && index < PageCount() ? m_pages[size_t(index)] : nullptr;
        return output.pdf->AddPage(index, page);
    }
    if (index < 0 || index >= PageCount() || !m_pages[size_t(index)] || slot < 0 || slot >= ExportSlots())
        return false;
    CPageItem &page = *m_pages[size_t(index)];
    CBitmapHolder &bitmap = slot == 0 ? CPageRenderer::ExportBitmap() : *m_bitmaps[size_t(slot - 1)];
    CPageRenderer::PrepareExportBitmap(page, bitmap);
    const int position = index + 1;
    if (!CPageRenderer::ExportPageAt(page, output.folder, output.format, position, bitmap))
        return false;
    // Taken from the slot's bitmap, so it must run before that slot prepares its next page. A
    // failure here reports the page as failed although its main image is already written.
    if (output.thumbnails && !CPageRenderer::WritePageThumbnail(bitmap.Image(), output.folder, position))
        return false;
    return !output.largeImages
           || CPageRenderer::ExportLargePageAt(page, output.folder, output.format, position);
}

void CRendererPageExporter::ReleaseExportBitmap()
{
    CPageRenderer::ExportBitmap().Release();
    for (const std::unique_ptr<CBitmapHolder> &bitmap : m_bitmaps)
        bitmap->Release();
}

void CRendererPageExporter::HelpWhile(const std::function<bool()> &stillNeeded)
{
    CExportPhotoOffer::HelpWhile(stillNeeded);
}

void CRendererPageExporter::WakeHelpers() { CExportPhotoOffer::WakeHelpers(); }
