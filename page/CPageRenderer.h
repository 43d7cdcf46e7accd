#pragma once

// Draws pages: on the page canvas (at the canvas size, reusing the cached
// rendering whenever it can), as placeholders for the thumbnail of a page
// not shown yet, as thumbnails for the page list, and at page size into the
// export bitmap and an image file for publishing. Screen and export share
// one drawing path (background, frame, panels, widgets); they differ only in
// the area size, where photos come from and the panel's draw variant.
//
// The canvas cache and the export bitmap are process-wide holders. Screen
// rendering, thumbnails and the canvas cache belong to the user-interface
// thread; PrepareExportBitmap and ExportPage run on the publish worker while
// the window waits.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class CBitmapHolder;
class CPageItem;
class QPainter;

class CPageRenderer {
public:
    // The active page's rendering at the canvas size: background, frame and
    // panels, never widgets or selection marks.
    static CBitmapHolder &CanvasCache();
    // One page at page size while publishing.
    static CBitmapHolder &ExportBitmap();

    // Paints page on device (the canvas window's double buffer) over client,
    // copying the canvas cache when nothing changed and redrawing (all
    // panels, or only the selected one while dropping, panning or erasing)
    // otherwise. A redraw rewrites the snapshot file and the thumbnail.
    static void RenderToCanvas(CPageItem &page, QPainter *device, const QRect &client);

    // The page's layout with every panel as an empty placeholder, drawn into
    // rect of device.
    static void RenderPlaceholders(const CPageItem &page, QPainter *device, const QRect &rect);
    // A placeholder thumbnail at the canvas size (400 x 400 without a
    // canvas). False when the bitmap cannot be made.
    static bool RenderNewPageThumbnail(CPageItem &page);
    // Fits bitmap into the page's thumbnail box, centred on grey
    // RGB(100, 100, 100), makes it the page's thumbnail and redraws the
    // page's item in the list.
    static void RefreshThumbnail(CPageItem &page, const QImage &bitmap);
    // The thumbnail image RefreshThumbnail makes, for a box of the size.
    static QImage MakeThumbnail(const QImage &bitmap, const QSize &box);

    // Makes the export bitmap page-sized (reused when it already is).
    static void PrepareExportBitmap(const CPageItem &page);
    // Renders page into the export bitmap and writes it as folder +
    // "Images/" + the page's 1-based list position + the extension of
    // format. False when nothing was written.
    static bool ExportPage(CPageItem &page, const QString &folder, int format);
    // The same into a given file with a given format code.
    static bool ExportPageTo(CPageItem &page, const QString &path, int format);
    // PrepareExportBitmap and ExportPage with a bitmap of the caller's and
    // the page's 1-based position given (the publish worker takes the page
    // order before it starts), so that several publish workers can render
    // pages of their own at once.
    static void PrepareExportBitmap(const CPageItem &page, CBitmapHolder &bitmap);
    static bool ExportPageAt(CPageItem &page, const QString &folder, int format, int position,
                             CBitmapHolder &bitmap);
    // The file ExportPageAt writes: folder (a '/' is added when it has none)
    // + "Images/" + position + ExtensionOf(format).
    static QString PageImagePath(const QString &folder, int position, int format);
    // Renders page at page size into image (which must be page-sized).
    static void RenderExport(CPageItem &page, QImage &image);

    // ".bmp", ".gif", ".png", ".tif", ".tga", and ".jpg" for any other code.
    static QString ExtensionOf(int format);
    // The format code a file is written in: the code itself when it is one
    // of the six, JPEG otherwise (matching ExtensionOf).
    static int WrittenFormatOf(int format);
};
