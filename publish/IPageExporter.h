#pragma once

// What the publish worker renders: the pages of the open album in page-list
// order, each written as an image file below the project's publish location.
// The renderer's adapter (page/CRendererPageExporter) implements it for the real
// page collection. Called on the worker thread only.

class IPageExporter {
public:
    virtual ~IPageExporter() = default;

    virtual int PageCount() const = 0;
    // Prepares the export bitmap for page index (0-based, collection order)
    // and writes the page's image file. False when no image was written.
    virtual bool ExportPage(int index) = 0;
    // Frees the export bitmap after the last page, if one was made.
    virtual void ReleaseExportBitmap() = 0;
};
