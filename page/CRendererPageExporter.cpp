/*
 * Turns a zero-based index into one page prepared and written by CPageRenderer, whose export
 * bitmap stays in use between pages until ReleaseExportBitmap gives it back.
 */
#include "page/CRendererPageExporter.h"

#include "page/CBitmapHolder.h"
#include "page/CPageCollection.h"
#include "page/CPageRenderer.h"

CRendererPageExporter::CRendererPageExporter(const CPageCollection &pages) : m_pages(pages.PagesInListOrder()) {}

bool CRendererPageExporter::ExportPage(int index)
{
    // An empty slot fails like an index out of range.
    if (index < 0 || index >= PageCount() || !m_pages[size_t(index)])
        return false;
    CPageItem &page = *m_pages[size_t(index)];
    CPageRenderer::PrepareExportBitmap(page);
    return CPageRenderer::ExportPageAt(page, index + 1);
}

void CRendererPageExporter::ReleaseExportBitmap() { CPageRenderer::ExportBitmap().Release(); }
