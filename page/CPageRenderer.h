#pragma once

// Draws pages: on the page canvas (at the canvas size, reusing the cached
// rendering whenever it can), as placeholders for the thumbnail of a page
// not shown yet, as thumbnails for the page list, and at page size into the
// export bitmap and an image file for publishing. Screen and export share
// one drawing function, DrawPage (background, frame, panels, widgets); they
// differ only in the area size, where photos come from and the target. The
// canvas and the export wrap it: the canvas with its cache, and with the
// snapshot file, thumbnail and image-cache pruning once the paint is done;
// the export with the image file it writes. DrawPage itself writes nothing.
//
// The canvas cache and the export bitmap are process-wide holders. Screen
// rendering, thumbnails and the canvas cache belong to the user-interface
// thread; PrepareExportBitmap and ExportPage run on the publish worker while
// the window waits.

#include <functional>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class CBitmapHolder;
class CPageItem;
class CPhotoPanel;
class QPainter;
struct FloatRect;

// What a page is drawn for. The canvas shows empty panels as drop targets
// and every panel's border, and keeps the page's widgets out of the drawing
// (the window draws them live over it); the export draws photos only and
// the widgets at page scale.
enum class DrawTarget { Canvas, Export };

// A panel's photo as DrawPage gets it: the pixels and how far they are
// reduced from the file's (1 for the full photo). A null image means the
// photo cannot be read; the panel then lets it go.
struct PanelPhoto {
    QImage image;
    double scale = 1.0;
};
// Where DrawPage takes the photo of a panel drawn into rect from.
using PhotoSource = std::function<PanelPhoto(CPhotoPanel &panel, const FloatRect &rect)>;

// How much of the page one DrawPage call draws. The canvas cache keeps its
// earlier drawing where nothing changed: the background only after a change
// of layout or settings, and only the selected panel while a photo is
// dropped, panned or erased.
struct DrawScope {
    bool background = true;
    const CPhotoPanel *onlyPanel = nullptr; // null: every panel
};

class CPageRenderer {
public:
    // The canvas fills a panel whose photo is missing with this grey.
    static constexpr quint32 kMissingPhotoFill = 0xFFC8C8C8;

    // The active page's rendering at the canvas size: background, frame and
    // panels, never widgets or selection marks.
    static CBitmapHolder &CanvasCache();
    // One page at page size while publishing.
    static CBitmapHolder &ExportBitmap();

    // A publish's workers are reading the pages (the window's publish runs
    // its event loop meanwhile): the interface thread leaves the pages as
    // they are until it ends, and a canvas resized meanwhile rescales its
    // notes afterwards. Interface thread only.
    static void SetPagesInUse(bool inUse);
    static bool PagesInUse();

    // Draws page into the area (at the painter's origin) for target, taking
    // photos from photos. A panel whose photo cannot be read keeps it: the
    // canvas shows the missing photo's placeholder there, the export the
    // background. The export target runs on publish workers, each with a
    // page of its own.
    static void DrawPage(QPainter &painter, CPageItem &page, const QSize &area, const PhotoSource &photos,
                         DrawTarget target, const DrawScope &scope = {});

    // Paints page on device (the canvas window's double buffer) over client,
    // copying the canvas cache when nothing changed and redrawing (all
    // panels, or only the selected one while dropping, panning or erasing)
    // otherwise. After the paint, a redraw rewrites the snapshot file and the
    // thumbnail and lets the image cache drop photos no panel shows.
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
    // The page's thumbnail drawn from photos (reduced ones, decoded for
    // it): the page as the canvas shows it, with its notes. False when it
    // cannot be made.
    static bool RenderPhotoThumbnail(CPageItem &page, const PhotoSource &photos);
    // The page's widgets drawn from copies at page scale, without selection.
    static void DrawWidgetsAtPageScale(QPainter &painter, const CPageItem &page);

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
    // Decodes every photo of page now, as the export draws it at page size
    // (fitting the panels that are not yet) but whole, not only the part
    // its panel shows, since a PDF runs photos on into the bleed; returns
    // the source that hands them to DrawPage: a publish worker decodes while
    // another one draws. Runs on publish workers, each with a page of its
    // own.
    static PhotoSource DecodeExportPhotos(CPageItem &page);

    // The long side of a page's thumbnail file.
    static constexpr int kPageThumbnailSide = 200;
    // The most pixels a page drawn at twice its size may have.
    static constexpr qint64 kLargestLargePage = qint64(4096) * 4096;
    // folder + "Images/thumbs/" + position + ".jpg".
    static QString ThumbnailPath(const QString &folder, int position);
    // folder + "Images/2x/" + position + ExtensionOf(format).
    static QString LargePagePath(const QString &folder, int position, int format);
    // Writes the page's image, reduced to kPageThumbnailSide on its long side,
    // as ThumbnailPath (a JPEG), whole or not at all.
    static bool WritePageThumbnail(const QImage &pageImage, const QString &folder, int position);
    // True when a photo of page (as the export fitted it) has clearly more
    // pixels than its panel shows at page size, and the page at twice its
    // size stays within kLargestLargePage.
    static bool HasPixelsForLargerPage(CPageItem &page);
    // Draws page at twice its size into LargePagePath when it has the pixels
    // for it; otherwise removes a file of that name left by an earlier run.
    // Call after the page's own export (which fits its photos). False when a
    // file was due but could not be written.
    static bool ExportLargePageAt(CPageItem &page, const QString &folder, int format, int position);

    // ".bmp", ".gif", ".png", ".tif", ".tga", and ".jpg" for any other code.
    static QString ExtensionOf(int format);
    // The format code a file is written in: the code itself when it is one
    // of the six, JPEG otherwise (matching ExtensionOf).
    static int WrittenFormatOf(int format);
};
