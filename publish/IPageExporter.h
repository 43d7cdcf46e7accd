#pragma once

// What the publish worker renders: the pages of the open album in page-list
// order, each written as an image file below the output folder of the run.
// The renderer's adapter (publish/CRendererPageExporter) implements it for
// the real page collection. Called on publish worker threads only.
//
// An exporter that can render several pages at once says how many through
// ExportSlots(); the worker then calls ExportPageIn from that many threads,
// each with its own slot (its own export bitmap). One slot keeps every call
// on one thread, through ExportPage.

#include <functional>

#include <QString>

class CPdfBook;

// Where one run writes its pages: page n (1-based) goes to folder +
// "Images/" + n + the extension of format (an image format code: 1 BMP,
// 2 GIF, 3 JPEG, 4 PNG, 6 TIFF, 7 TGA; any other code is written as JPEG).
// A value handed to the worker, so that a publish never changes the project.
//
// With thumbnails, page n also gets folder + "Images/thumbs/" + n + ".jpg", a
// small copy for a viewer's strip of pages; with largeImages, folder +
// "Images/2x/" + n + the extension: the page drawn at twice its size, when
// its photos have the pixels to show more than the page does (otherwise an
// earlier run's file of that name is removed).
//
// With pdf, page n is drawn as page n of that book instead, and no image
// file is written.
struct PageOutput {
    QString folder;
    int format = 3;
    bool thumbnails = false;
    bool largeImages = false;
    CPdfBook *pdf = nullptr; // not owned
};

class IPageExporter {
public:
    virtual ~IPageExporter() = default;

    virtual int PageCount() const = 0;
    // Prepares the export bitmap for page index (0-based, collection order)
    // and writes the page's image file below output. False when no image was
    // written.
    virtual bool ExportPage(int index, const PageOutput &output) = 0;
    // Frees the export bitmaps after the last page, if any were made.
    virtual void ReleaseExportBitmap() = 0;

    // How many pages may be exported at the same time.
    virtual int ExportSlots() const { return 1; }
    // ExportPage with the export bitmap of slot (0 <= slot < ExportSlots());
    // calls with different slots may run at the same time.
    virtual bool ExportPageIn(int index, int slot, const PageOutput &output)
    {
        (void)slot;
        return ExportPage(index, output);
    }
    // For a thread with no page left: helps the pages other threads are
    // still exporting while stillNeeded() holds, which is checked again
    // whenever WakeHelpers() is called. Returns at once by default.
    virtual void HelpWhile(const std::function<bool()> &stillNeeded) { (void)stillNeeded; }
    virtual void WakeHelpers() {}
};
