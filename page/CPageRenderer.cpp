#include "page/CPageRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

#include "page/CBitmapHolder.h"
#include "page/CExportPhotoOffer.h"
#include "page/CImageCache.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"
#include "page/IWidgetCanvas.h"
#include "photos/JpegCodec.h"
#include "publish/files/CNewFile.h"
#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"
#include "ui/lumbric/CRenderEngine.h"

namespace {

constexpr quint32 kPanelFill = 0xFFFFFFFF;
constexpr quint32 kPanelBorder = 0xFF808080;
constexpr quint32 kHintColour = 0xFF000000;
constexpr quint32 kMissingHintColour = 0xFF505050;
constexpr quint32 kSelectionRed = 0xFFFF0000;
constexpr QRgb kThumbnailGrey = 0xFF646464; // RGB(100, 100, 100)
const QSize kCanvasLessThumbnailArea(400, 400);

// The page's colours fill opaque bitmaps: alpha does not apply.
QColor Opaque(quint32 argb) { return QColor::fromRgb(QRgb(argb | 0xFF000000)); }

// The frame along the area's edges, FrameSize pixels wide, inside the area.
void DrawFrame(QPainter &painter, const QSize &area, const CPageItem &page)
{
    if (page.FrameSize() > 0)
        CRenderEngine::DrawRect(&painter, QRect(QPoint(0, 0), area), page.FrameSize(), page.FrameColor());
}

// A panel without a photo: white, the grey one-pixel border along the
// inside of R (one pixel narrower and lower), and a centred hint in black
// Arial 12 points. A hint wider than the panel wraps at its words, and one
// that does not fit even so is set smaller (down to 6 points): the next
// panel, drawn over it, would cut it.
void DrawEmptyPanel(QPainter &painter, const FloatRect &r, const QString &hint)
{
    const QRectF rect = r.ToRectF();
    painter.fillRect(rect, QColor::fromRgba(kPanelFill));
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(12);
    // Clear of the border lines on either side.
    const QRectF room = rect.adjusted(4, 4, -4, -4);
    int flags = Qt::AlignCenter;
    for (;;) {
        const QFontMetricsF metrics(font, painter.device());
        if (metrics.horizontalAdvance(hint) <= room.width())
            break;
        flags = Qt::AlignCenter | Qt::TextWordWrap;
        const QRectF needed = metrics.boundingRect(room, flags, hint);
        if ((needed.width() <= room.width() && needed.height() <= room.height()) || font.pointSizeF() <= 6)
            break;
        font.setPointSizeF(font.pointSizeF() - 1);
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(kHintColour));
    // A hint that fits is centred on the whole panel, as it always was.
    painter.drawText(flags == Qt::AlignCenter ? rect : room, flags, hint);
    painter.restore();
}

// A panel whose photo cannot be read: grey, with "Photo missing" and the
// file's name centred in dark grey.
void DrawMissingPanel(QPainter &painter, const FloatRect &r, const QString &fileName)
{
    const QRectF rect = r.ToRectF();
    painter.fillRect(rect, QColor::fromRgba(CPageRenderer::kMissingPhotoFill));
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(kMissingHintColour));
    painter.drawText(rect.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWrapAnywhere,
                     QStringLiteral("Photo missing\n") + fileName);
    painter.restore();
}

void DrawPanelBorder(QPainter &painter, const FloatRect &r)
{
    const int left = int(std::lround(r.x));
    const int top = int(std::lround(r.y));
    const int right = int(std::lround(r.x + r.width - 1));
    const int bottom = int(std::lround(r.y + r.height - 1));
    CRenderEngine::DrawRect(&painter, LumbricRect(left, top, right + 1, bottom + 1), 1, kPanelBorder);
}

void DrawSelectionMarks(QPainter &painter, const CPageItem &page, const QSize &area)
{
    const CPhotoPanel *panel = page.SelectedPanel();
    if (!panel)
        return;
    const FloatRect r = panel->PanelRect(page.FrameSize(), page.PannelMargin(), area.width(), area.height());
    const int left = int(r.x), top = int(r.y);
    const int right = int(std::ceil(r.x + r.width)), bottom = int(std::ceil(r.y + r.height));
    const QRect outline = LumbricRect(left, top, right, bottom);
    CRenderEngine::DrawRect(&painter, outline, 2, kSelectionRed);
    if (panel->PhotoPath().isEmpty())
        return;
    // Two squares show which way the photo can be panned.
    const QRect topLeft(left, top, 8, 8);
    const QRect topRight(right - 8, top, 8, 8);
    const QRect bottomRight(right - 8, bottom - 8, 8, 8);
    if (panel->DragFlag()) {
        CRenderEngine::DrawColor(&painter, topLeft, kSelectionRed);
        CRenderEngine::DrawColor(&painter, topRight, kSelectionRed);
    } else {
        CRenderEngine::DrawColor(&painter, topRight, kSelectionRed);
        CRenderEngine::DrawColor(&painter, bottomRight, kSelectionRed);
    }
}

// The canvas draws photos from the image cache, which belongs to the
// user-interface thread.
PanelPhoto CanvasPhoto(CPhotoPanel &panel, const FloatRect &)
{
    const QImage *photo = CImageCache::Instance().Get(panel.PhotoPath());
    return {photo ? *photo : QImage(), 1.0};
}

// How much of its photo a panel drawn for export needs: what the panel
// shows (a page image), or the whole photo (a PDF page runs it on into the
// bleed).
enum class PhotoExtent { Shown, Whole };

// The export decodes its photo from the file (not the image cache, which
// belongs to the user-interface thread) and says how far it is reduced from
// the file's pixels.
//
// A JPEG much larger than its panel is decoded at the smallest of the
// decoder's 1/2, 1/4 and 1/8 scales that still has at least the panel's
// pixels across the source part: a fraction of the cost of a full decode and
// of smoothing down from it, with the same crop and the same look. Of a
// photo cropped to its panel (an upright photo in a wide panel) only the
// rows the panel shows are decoded, with a margin for the smoothing.
// deviceScale: how many pixels of the written image one page pixel covers.
PanelPhoto ExportPhotoAt(CPhotoPanel &panel, const FloatRect &r, double deviceScale, PhotoExtent extent)
{
    const QString path = panel.PhotoPath();
    QFile file(path);
    if (!OpenRegularFile(file, path))
        return {QImage(), 1.0}; // no regular file: drawn as a missing photo
    // A JPEG is read whole and its size taken from its header, straight
    // into libjpeg-turbo; Qt's reader for what it cannot take (CMYK), for
    // other formats, and for a JPEG far larger than its pixels could need,
    // which the reader reads as it goes. (Read, not mapped: a photo cut
    // short by another program while it is decoded must not bring the
    // publish down.)
    QByteArray jpeg;
    QSize full;
    if (file.peek(3) == QByteArrayLiteral("\xFF\xD8\xFF") && file.size() <= (qint64(256) << 20)) {
        jpeg = file.readAll();
        full = JpegCodec::StoredSize(jpeg);
    } else {
        QImageReader reader(&file);
        reader.setAutoTransform(false);
        if (reader.format() == QByteArrayLiteral("jpeg"))
            full = reader.size();
    }
    if (full.isValid() && CImageCache::IsDecodableSize(full)) {
        if (!panel.IsSourceCalced())
            panel.FitSource(r.width, r.height, full.width(), full.height());
        const FloatRect part = panel.SourcePart();
        const double need = deviceScale * std::max(part.width > 0 ? r.width / part.width : 1.0,
                                                   part.height > 0 ? r.height / part.height : 1.0);
        int denominator = 1;
        while (denominator < 8 && need * denominator * 2 <= 1.0)
            denominator *= 2;
        if (denominator > 1) {
            const QSize scaled((full.width() + denominator - 1) / denominator,
                               (full.height() + denominator - 1) / denominator);
            const double scale = double(scaled.width()) / full.width();
            // The drawing copies the part with a pixel around it and
            // smooths from that; two more rows each way cover rounding.
            JpegCodec::Rows rows;
            if (extent == PhotoExtent::Shown && part.height > 0) {
                rows.first = int(std::floor(part.y * scale)) - 3;
                rows.end = int(std::ceil((double(part.y) + part.height) * scale)) + 3;
            }
            QImage image;
            if (!jpeg.isEmpty())
                image = JpegCodec::DecodeReduced(jpeg, denominator, nullptr, qint64(1) << 28, rows);
            if (image.size() != scaled && file.seek(0)) {
                QImageReader fallback(&file);
                fallback.setAutoTransform(false);
                fallback.setScaledSize(scaled);
                if (!fallback.read(&image))
                    image = QImage();
            }
            if (image.size() == scaled) {
                const QImage::Format drawable =
                    image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
                if (image.format() != drawable)
                    image = image.convertToFormat(drawable);
                return {image, scale};
            }
        }
    }
    return {CImageCache::LoadPhoto(path), 1.0};
}

PanelPhoto ExportPhoto(CPhotoPanel &panel, const FloatRect &r)
{
    return ExportPhotoAt(panel, r, 1.0, PhotoExtent::Shown);
}

PanelPhoto ExportWholePhoto(CPhotoPanel &panel, const FloatRect &r)
{
    return ExportPhotoAt(panel, r, 1.0, PhotoExtent::Whole);
}

// What follows a redraw of the canvas cache, once the paint is done: the
// cache becomes the page's snapshot file (the cache is used directly from
// then on only when that was written) and its thumbnail, and the image cache
// lets go of photos no panel of the page shows.
void StoreCanvasSnapshot(CPageItem &page, CBitmapHolder &cache)
{
    if (cache.IsValid())
        page.SetUseCanvasDirectly(page.WriteSnapshot(cache));
    // The notes are drawn over the cache on the window; the page list shows
    // them too, without selection marks.
    QImage shown = cache.Image();
    if (page.Widgets().Count() > 0 && !shown.isNull()) {
        QPainter painter(&shown);
        for (const std::unique_ptr<CWidget> &widget : page.Widgets().CloneAll()) {
            widget->SetSelected(false);
            widget->Draw(&painter);
        }
    }
    CPageRenderer::RefreshThumbnail(page, shown);
    QStringList inUse;
    for (const std::unique_ptr<CPhotoPanel> &panel : page.Layout().Panels())
        if (panel && !panel->PhotoPath().isEmpty())
            inUse.append(panel->PhotoPath());
    CImageCache::Instance().Prune(inUse);
}

// The device pixel ratio a painter draws at (1 without a device).
qreal DeviceRatioOf(const QPainter *painter)
{
    const QPaintDevice *device = painter ? painter->device() : nullptr;
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

QSize DevicePixels(const QSize &area, qreal ratio)
{
    return QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
}

QSize CanvasClientSize(const CPageItem &page)
{
    const IWidgetCanvas *canvas = page.Canvas();
    return canvas ? canvas->ClientSize() : QSize();
}

} // namespace

CBitmapHolder &CPageRenderer::CanvasCache()
{
    static CBitmapHolder holder;
    return holder;
}

namespace {
bool thePagesInUse = false;
} // namespace

void CPageRenderer::SetPagesInUse(bool inUse) { thePagesInUse = inUse; }

bool CPageRenderer::PagesInUse() { return thePagesInUse; }

CBitmapHolder &CPageRenderer::ExportBitmap()
{
    static CBitmapHolder holder;
    return holder;
}

void CPageRenderer::DrawPage(QPainter &painter, CPageItem &page, const QSize &area, const PhotoSource &photos,
                             DrawTarget target, const DrawScope &scope)
{
    const bool canvas = target == DrawTarget::Canvas;
    // The canvas redraws single panels over its cache (panning, dropping)
    // and pans from a reduced copy; the export draws each page once.
    const PhotoDrawOptions photoOptions =
        canvas ? PhotoDrawOptions{.repaintsOver = true, .cachesReducedPhoto = true, .smoothsAdjustedEdges = false}
               : PhotoDrawOptions{};
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (canvas)
        painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (scope.background)
        painter.fillRect(QRect(QPoint(0, 0), area), Opaque(page.BackgroundColor()));
    DrawFrame(painter, area, page);

    for (const std::unique_ptr<CPhotoPanel> &slot : page.Layout().Panels()) {
        CPhotoPanel *panel = slot.get();
        if (!panel || (scope.onlyPanel && panel != scope.onlyPanel))
            continue;
        if (!canvas && panel->PhotoPath().isEmpty())
            continue;
        const FloatRect r = panel->PanelRect(page.FrameSize(), page.PannelMargin(), area.width(), area.height());
        if (!panel->PhotoPath().isEmpty()) {
            const PanelPhoto photo = photos(*panel, r);
            if (!photo.image.isNull()) {
                panel->DrawPhoto(painter, r, photo.image, page.BackgroundColor(), page.PannelMargin(),
                                 photoOptions, photo.scale);
            } else if (canvas) {
                // Missing or unreadable now: the panel keeps the photo, which
                // may come back, and the canvas says which one is missing.
                // The export leaves the background in its place.
                DrawMissingPanel(painter, r, GetFileNameOf(panel->PhotoPath()));
            }
        }
        if (!canvas)
            continue;
        if (panel->PhotoPath().isEmpty())
            DrawEmptyPanel(painter, r, QStringLiteral("Drag and Drop photo here"));
        DrawPanelBorder(painter, r);
    }

    if (!canvas)
        DrawWidgetsAtPageScale(painter, page);
}

void CPageRenderer::DrawWidgetsAtPageScale(QPainter &painter, const CPageItem &page)
{
    // Widgets are drawn at page scale from copies, so the page's own widgets
    // keep their canvas geometry exactly and the canvas is not touched from
    // the publish worker.
    const std::vector<std::unique_ptr<CWidget>> widgets = page.Widgets().CloneAll();
    for (const std::unique_ptr<CWidget> &widget : widgets) {
        widget->Rescale(page.PageSize(), page.PageSize());
        widget->SetHideSelection(true);
        widget->Draw(&painter);
    }
}

bool CPageRenderer::RenderPhotoThumbnail(CPageItem &page, const PhotoSource &photos)
{
    const QSize box = page.ThumbnailSize();
    if (box.isEmpty() || page.PageSize().isEmpty())
        return false;
    const QSize fitted = page.PageSize().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    CBitmapHolder holder;
    if (!holder.CreateSolid(fitted.width(), fitted.height(), page.BackgroundColor()))
        return false;
    {
        // The page as the canvas shows it (empty panels as drop targets),
        // with its notes, drawn at page scale onto the thumbnail's pixels.
        QPainter painter(&holder.Image());
        painter.scale(double(fitted.width()) / page.PageWidth(), double(fitted.height()) / page.PageHeight());
        DrawPage(painter, page, page.PageSize(), photos, DrawTarget::Canvas);
        DrawWidgetsAtPageScale(painter, page);
    }
    RefreshThumbnail(page, holder.Image());
    return true;
}

void CPageRenderer::RenderToCanvas(CPageItem &page, QPainter *device, const QRect &client)
{
    if (!device)
        return;
    const QSize area = client.size();
    if (page.IsDropping() || page.IsPanning() || page.IsEraseArmed() || page.LayoutChanged()
        || page.ContentChanged()) {
        page.SetUseCanvasDirectly(false);
        page.SetContentChanged(false);
    }

    // The cache has the device's pixels (twice the area's on a screen of
    // ratio 2) and draws in the area's units; the page's own pixels, its
    // export, do not depend on it.
    const qreal ratio = DeviceRatioOf(device);
    const QSize pixels = DevicePixels(area, ratio);
    CBitmapHolder &cache = CanvasCache();
    const bool fits = cache.IsValid() && cache.Size() == pixels;
    if (fits && cache.Image().devicePixelRatio() != ratio)
        cache.Image().setDevicePixelRatio(ratio); // read back from a snapshot file
    const bool redraw = !fits || !page.UseCanvasDirectly();
    if (redraw) {
        page.SetUseCanvasDirectly(false);
        bool everyPanel = false;
        if (!fits) {
            if (!cache.CreateSolid(pixels.width(), pixels.height(), page.BackgroundColor()))
                return; // the next paint tries again
            cache.Image().setDevicePixelRatio(ratio);
            everyPanel = true;
            page.Widgets().RescaleAll(page.PageSize(), area);
        }

        DrawScope scope;
        scope.background = page.LayoutChanged() || page.SettingsChanged();
        page.SetLayoutChanged(false);
        page.SetSettingsChanged(false);
        // While a photo is dropped, panned or erased only its panel changes;
        // the cache keeps the others.
        const CPhotoPanel *selected = page.SelectedPanel();
        if (selected && !everyPanel && (page.IsDropping() || page.IsPanning() || page.IsEraseArmed()))
            scope.onlyPanel = selected;
        QPainter painter(&cache.Image());
        DrawPage(painter, page, area, CanvasPhoto, DrawTarget::Canvas, scope);
    }
    device->drawImage(client.topLeft(), cache.Image());

    device->save();
    device->translate(client.topLeft());
    DrawSelectionMarks(*device, page, area);
    page.Widgets().DrawAll(device);
    device->restore();

    if (redraw)
        StoreCanvasSnapshot(page, cache);
}

void CPageRenderer::RenderPlaceholders(const CPageItem &page, QPainter *device, const QRect &rect)
{
    if (!device)
        return;
    const QSize area = rect.size();
    device->save();
    device->translate(rect.topLeft());
    device->setRenderHint(QPainter::TextAntialiasing, true);
    device->fillRect(QRect(QPoint(0, 0), area), Opaque(page.BackgroundColor()));
    DrawFrame(*device, area, page);
    for (const std::unique_ptr<CPhotoPanel> &panel : page.Layout().Panels()) {
        if (!panel)
            continue;
        const FloatRect r = panel->PanelRect(page.FrameSize(), page.PannelMargin(), area.width(), area.height());
        DrawEmptyPanel(*device, r, QStringLiteral("Drag photo to here"));
        DrawPanelBorder(*device, r);
    }
    device->restore();
}

bool CPageRenderer::RenderNewPageThumbnail(CPageItem &page)
{
    // A canvas that has no size yet (its window not laid out) counts as no
    // canvas, so that making a page never fails on it.
    QSize area = CanvasClientSize(page);
    if (area.isEmpty())
        area = kCanvasLessThumbnailArea;
    CBitmapHolder holder;
    if (!holder.CreateSolid(area.width(), area.height(), page.BackgroundColor()))
        return false;
    {
        QPainter painter(&holder.Image());
        RenderPlaceholders(page, &painter, QRect(QPoint(0, 0), area));
    }
    RefreshThumbnail(page, holder.Image());
    holder.Release();
    return true;
}

QImage CPageRenderer::MakeThumbnail(const QImage &bitmap, const QSize &box)
{
    if (bitmap.isNull() || box.isEmpty())
        return {};
    QImage thumbnail(box, QImage::Format_RGB32);
    thumbnail.fill(kThumbnailGrey);
    // Every pixel of the bitmap counts, whatever screen it was drawn for.
    QImage source = bitmap;
    source.setDevicePixelRatio(1.0);
    const QSize fitted = source.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage scaled = source.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(1.0);
    QPainter painter(&thumbnail);
    painter.drawImage(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), scaled);
    return thumbnail;
}

void CPageRenderer::RefreshThumbnail(CPageItem &page, const QImage &bitmap)
{
    page.SetThumbnail(MakeThumbnail(bitmap, page.ThumbnailSize()));
    page.RefreshListItem();
}

void CPageRenderer::PrepareExportBitmap(const CPageItem &page) { PrepareExportBitmap(page, ExportBitmap()); }

void CPageRenderer::PrepareExportBitmap(const CPageItem &page, CBitmapHolder &bitmap)
{
    if (bitmap.IsValid() && bitmap.Size() == page.PageSize())
        return;
    bitmap.CreateSolid(page.PageWidth(), page.PageHeight(), page.BackgroundColor());
}

namespace {

// Calls visit(panel, rect) for each panel of page that shows a photo, in
// order, with the panel's rectangle on a page drawn at area.
template <typename Visit>
void ForEachPhotoPanel(CPageItem &page, const QSize &area, const Visit &visit)
{
    for (const std::unique_ptr<CPhotoPanel> &slot : page.Layout().Panels()) {
        CPhotoPanel *panel = slot.get();
        if (panel && !panel->PhotoPath().isEmpty())
            visit(panel, panel->PanelRect(page.FrameSize(), page.PannelMargin(), area.width(), area.height()));
    }
}

} // namespace

void CPageRenderer::RenderExport(CPageItem &page, QImage &image)
{
    // The photos are offered to publish threads that have no page left.
    std::vector<std::pair<const CPhotoPanel *, CExportPhotoOffer::Decode>> decodes;
    const QSize area = image.size();
    ForEachPhotoPanel(page, area, [&](CPhotoPanel *panel, const FloatRect &r) {
        decodes.emplace_back(panel, [panel, r] { return ExportPhoto(*panel, r); });
    });
    CExportPhotoOffer offer(std::move(decodes));
    QPainter painter(&image);
    DrawPage(painter, page, area,
             [&offer](CPhotoPanel &panel, const FloatRect &r) {
                 PanelPhoto photo;
                 return offer.Take(&panel, &photo) ? photo : ExportPhoto(panel, r);
             },
             DrawTarget::Export);
}

PhotoSource CPageRenderer::DecodeExportPhotos(CPageItem &page)
{
    auto decoded = std::make_shared<std::vector<std::pair<const CPhotoPanel *, PanelPhoto>>>();
    ForEachPhotoPanel(page, page.PageSize(), [&](CPhotoPanel *panel, const FloatRect &r) {
        decoded->emplace_back(panel, ExportWholePhoto(*panel, r));
    });
    return [decoded](CPhotoPanel &panel, const FloatRect &r) {
        for (const auto &[known, photo] : *decoded)
            if (known == &panel)
                return photo;
        return ExportWholePhoto(panel, r);
    };
}

QString CPageRenderer::ExtensionOf(int format)
{
    switch (format) {
    case CBitmapHolder::kBmp: return QStringLiteral(".bmp");
    case CBitmapHolder::kGif: return QStringLiteral(".gif");
    case CBitmapHolder::kPng: return QStringLiteral(".png");
    case CBitmapHolder::kTiff: return QStringLiteral(".tif");
    case CBitmapHolder::kTga: return QStringLiteral(".tga");
    default: return QStringLiteral(".jpg");
    }
}

int CPageRenderer::WrittenFormatOf(int format)
{
    switch (format) {
    case CBitmapHolder::kBmp:
    case CBitmapHolder::kGif:
    case CBitmapHolder::kPng:
    case CBitmapHolder::kTiff:
    case CBitmapHolder::kTga:
        return format;
    default:
        return CBitmapHolder::kJpeg;
    }
}

namespace {

// Writes image as path in format, whole or not at all.
bool WriteWhole(const QImage &image, const QString &path, int format)
{
    if (!EnsureFolder(GetFolderOf(path)) || IsExistingFolder(path))
        return false;
    // The image is written under a fresh name of its own and renamed over
    // the page's name once whole: a link placed there is replaced, never
    // written through, and a half-written file never passes for a page.
    CNewFile file(QFile::encodeName(path).toStdString());
    if (!file.Open() || !file.Close())
        return false;
    const QString temporary = QFile::decodeName(QByteArray::fromStdString(file.TemporaryPath()));
    return CBitmapHolder::WriteImage(image, temporary, format) && file.Commit();
}

bool ExportPageInto(CPageItem &page, const QString &path, int format, CBitmapHolder &bitmap)
{
    if (!bitmap.IsValid() || path.isEmpty())
        return false;
    CPageRenderer::RenderExport(page, bitmap.Image());
    return WriteWhole(bitmap.Image(), path, CPageRenderer::WrittenFormatOf(format));
}

// Removes a file of ours (or a link in its place) that this run does not
// write again; never what a link points at.
void RemoveOwnFile(const QString &path)
{
    if (IsSymbolicLink(path) || IsExistingFile(path))
        QFile::remove(path);
}

} // namespace

bool CPageRenderer::ExportPageTo(CPageItem &page, const QString &path, int format)
{
    return ExportPageInto(page, path, format, ExportBitmap());
}

bool CPageRenderer::ExportPage(CPageItem &page, const QString &folder, int format)
{
    return ExportPageAt(page, folder, format, page.ListIndex() + 1, ExportBitmap());
}

QString CPageRenderer::PageImagePath(const QString &folder, int position, int format)
{
    QString path = folder;
    EnsureTrailingSeparator(path);
    return path + QStringLiteral("Images/") + QString::number(position) + ExtensionOf(format);
}

QString CPageRenderer::ThumbnailPath(const QString &folder, int position)
{
    QString path = folder;
    EnsureTrailingSeparator(path);
    return path + QStringLiteral("Images/thumbs/") + QString::number(position) + QStringLiteral(".jpg");
}

QString CPageRenderer::LargePagePath(const QString &folder, int position, int format)
{
    QString path = folder;
    EnsureTrailingSeparator(path);
    return path + QStringLiteral("Images/2x/") + QString::number(position) + ExtensionOf(format);
}

bool CPageRenderer::WritePageThumbnail(const QImage &pageImage, const QString &folder, int position)
{
    if (pageImage.isNull() || folder.isEmpty() || position < 1)
        return false;
    const QImage small = pageImage.width() <= kPageThumbnailSide && pageImage.height() <= kPageThumbnailSide
                             ? pageImage
                             : pageImage.scaled(kPageThumbnailSide, kPageThumbnailSide, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation);
    return WriteWhole(small, ThumbnailPath(folder, position), CBitmapHolder::kJpeg);
}

bool CPageRenderer::HasPixelsForLargerPage(CPageItem &page)
{
    const QSize size = page.PageSize();
    if (size.isEmpty() || qint64(size.width()) * size.height() * 4 > kLargestLargePage)
        return false;
    for (const std::unique_ptr<CPhotoPanel> &slot : page.Layout().Panels()) {
        CPhotoPanel *panel = slot.get();
        if (!panel || panel->PhotoPath().isEmpty() || !panel->IsSourceCalced())
            continue;
        const FloatRect r = panel->PanelRect(page.FrameSize(), page.PannelMargin(), size.width(), size.height());
        const FloatRect part = panel->SourcePart();
        // By area, so that a photo turned by a quarter compares alike: a
        // quarter more photo pixels on each side than the page shows.
        if (r.width > 0 && r.height > 0
            && double(part.width) * part.height >= 1.25 * 1.25 * double(r.width) * r.height)
            return true;
    }
    return false;
}

bool CPageRenderer::ExportLargePageAt(CPageItem &page, const QString &folder, int format, int position)
{
    const QString path = LargePagePath(folder, position, format);
    if (!HasPixelsForLargerPage(page)) {
        RemoveOwnFile(path);
        return true;
    }
    CBitmapHolder large;
    if (!large.CreateSolid(page.PageWidth() * 2, page.PageHeight() * 2, page.BackgroundColor()))
        return false;
    {
        QPainter painter(&large.Image());
        painter.scale(2.0, 2.0);
        DrawPage(painter, page, page.PageSize(),
                 [](CPhotoPanel &panel, const FloatRect &r) { return ExportPhotoAt(panel, r, 2.0, PhotoExtent::Shown); },
                 DrawTarget::Export);
    }
    return WriteWhole(large.Image(), path, WrittenFormatOf(format));
}

bool CPageRenderer::ExportPageAt(CPageItem &page, const QString &folder, int format, int position,
                                 CBitmapHolder &bitmap)
{
    if (folder.isEmpty() || position < 1)
        return false;
    return ExportPageInto(page, PageImagePath(folder, position, format), format, bitmap);
}
