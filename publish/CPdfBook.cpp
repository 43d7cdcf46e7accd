#include "publish/CPdfBook.h"

#include <algorithm>
#include <cmath>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "page/CPageItem.h"
#include "page/CPageLayout.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "publish/files/CNewFile.h"

namespace {

// The writer's units: fonts given in points come out at the size they have
// on a 96-dpi page bitmap, where the page images draw them. The painter is
// scaled from page pixels to these units.
constexpr int kWriterUnitsPerInch = 96;
// Crop marks: where they start beyond the bleed, and how long they are.
constexpr double kMarkGapMm = 1.0;
constexpr double kMarkLengthMm = 5.0;
constexpr double kMarkWidthPoints = 0.25;

// Why the device refused the bytes; a file-size limit reaches Qt without a
// text of its own.
QString WriteErrorOf(const QFile &file)
{
    const QString text = file.errorString();
    return text.isEmpty() || text == QLatin1String("Unknown error")
               ? QStringLiteral("the data could not be written (no room on the disk?)")
               : text;
}

QColor Opaque(quint32 argb) { return QColor::fromRgb(QRgb(argb | 0xFF000000)); }

QPageLayout SheetLayout(const QSize &pagePixels, int dpi, double bleedMm)
{
    const QSizeF inches = CPdfBook::SheetInches(pagePixels, dpi, bleedMm);
    // Exactly the page's size, never the nearest standard sheet.
    const QPageSize size(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF());
}

// The photos that reach an edge of the page run on into the bleed, drawn
// under their exact drawing: on a side where the photo has more of itself
// beyond the part shown, that goes on over the bleed; on a side where it has
// not, its edge pixels are drawn out across the bleed, so the picture stays
// whole up to the cut either way. Photos turned by the panel itself keep to
// their panel.
void DrawBleedingPhotos(QPainter &painter, CPageItem &page, const PhotoSource &photos, double bleed)
{
    const QSize area = page.PageSize();
    for (const std::unique_ptr<CPhotoPanel> &slot : page.Layout().Panels()) {
        CPhotoPanel *panel = slot.get();
        if (!panel || panel->PhotoPath().isEmpty() || panel->Rotate() != 0)
            continue;
        const FloatRect r = panel->PanelRect(page.FrameSize(), page.PannelMargin(), area.width(), area.height());
        const bool left = r.x <= 0.5f;
        const bool top = r.y <= 0.5f;
        const bool right = r.x + r.width >= area.width() - 0.5f;
        const bool bottom = r.y + r.height >= area.height() - 0.5f;
        if (!(left || top || right || bottom) || r.width <= 0 || r.height <= 0)
            continue;
        const PanelPhoto photo = photos(*panel, r);
        if (photo.image.isNull() || photo.scale <= 0)
            continue;
        const double fullWidth = photo.image.width() / photo.scale;
        const double fullHeight = photo.image.height() / photo.scale;
        if (!panel->IsSourceCalced())
            panel->FitSource(r.width, r.height, int(std::lround(fullWidth)), int(std::lround(fullHeight)));
        const FloatRect part = panel->SourcePart();
        const double needX = bleed * part.width / r.width;
        const double needY = bleed * part.height / r.height;
        // Which sides have the photo's own pixels to run on with.
        const bool moreLeft = left && part.x >= needX;
        const bool moreTop = top && part.y >= needY;
        const bool moreRight = right && part.x + part.width + needX <= fullWidth;
        const bool moreBottom = bottom && part.y + part.height + needY <= fullHeight;

        const auto draw = [&](const QRectF &target, const QRectF &source) {
            panel->SetSourcePart(FloatRect{float(source.x()), float(source.y()), float(source.width()),
                                           float(source.height())});
            panel->DrawPhoto(painter, FloatRect{float(target.x()), float(target.y()), float(target.width()),
                                                float(target.height())},
                             photo.image, page.BackgroundColor(), page.PannelMargin(), PhotoDrawOptions{},
                             photo.scale);
        };
        // The photo grown by its own pixels where it has them.
        QRectF grown(r.x, r.y, r.width, r.height);
        QRectF source(part.x, part.y, part.width, part.height);
        if (moreLeft)
            grown.setLeft(grown.left() - bleed), source.setLeft(source.left() - needX);
        if (moreTop)
            grown.setTop(grown.top() - bleed), source.setTop(source.top() - needY);
        if (moreRight)
            grown.setRight(grown.right() + bleed), source.setRight(source.right() + needX);
        if (moreBottom)
            grown.setBottom(grown.bottom() + bleed), source.setBottom(source.bottom() + needY);
        if (grown != QRectF(r.x, r.y, r.width, r.height))
            draw(grown, source);
        // Elsewhere its outermost pixels (one of the decoded photo's, at
        // least) drawn out over the bleed, corners included.
        const double pixelX = std::max(1.0 / photo.scale, 1.0);
        const double pixelY = std::max(1.0 / photo.scale, 1.0);
        const double outerLeft = left ? grown.left() - (moreLeft ? 0 : bleed) : grown.left();
        const double outerRight = right ? grown.right() + (moreRight ? 0 : bleed) : grown.right();
        if (left && !moreLeft)
            draw(QRectF(grown.left() - bleed, grown.top(), bleed, grown.height()),
                 QRectF(source.left(), source.top(), pixelX, source.height()));
        if (right && !moreRight)
            draw(QRectF(grown.right(), grown.top(), bleed, grown.height()),
                 QRectF(source.right() - pixelX, source.top(), pixelX, source.height()));
        if (top && !moreTop)
            draw(QRectF(outerLeft, grown.top() - bleed, outerRight - outerLeft, bleed),
                 QRectF(source.left(), source.top(), source.width(), pixelY));
        if (bottom && !moreBottom)
            draw(QRectF(outerLeft, grown.bottom(), outerRight - outerLeft, bleed),
                 QRectF(source.left(), source.bottom() - pixelY, source.width(), pixelY));
        panel->SetSourcePart(part);
    }
}

void DrawCropMarks(QPainter &painter, const QSize &area, double bleed, int dpi)
{
    const double gap = bleed + CPdfBook::PixelsOfMm(kMarkGapMm, dpi);
    const double length = CPdfBook::PixelsOfMm(kMarkLengthMm, dpi);
    const double w = area.width(), h = area.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, kMarkWidthPoints / 72.0 * dpi));
    for (const double y : {0.0, h}) {
        painter.drawLine(QPointF(-gap - length, y), QPointF(-gap, y));
        painter.drawLine(QPointF(w + gap, y), QPointF(w + gap + length, y));
    }
    for (const double x : {0.0, w}) {
        painter.drawLine(QPointF(x, -gap - length), QPointF(x, -gap));
        painter.drawLine(QPointF(x, h + gap), QPointF(x, h + gap + length));
    }
    painter.restore();
}

// One sheet: the painter draws in page pixels from the cut page's top left.
void DrawSheet(QPainter &painter, CPageItem &page, const PhotoSource &photos, double bleed, int dpi)
{
    const QSize area = page.PageSize();
    if (bleed > 0) {
        const QRectF sheet(-bleed, -bleed, area.width() + 2 * bleed, area.height() + 2 * bleed);
        painter.fillRect(sheet, Opaque(page.BackgroundColor()));
        if (page.FrameSize() > 0) {
            // The frame is the page's edge: it runs on as well.
            const QColor frame = Opaque(page.FrameColor());
            painter.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), bleed), frame);
            painter.fillRect(QRectF(sheet.left(), area.height(), sheet.width(), bleed), frame);
            painter.fillRect(QRectF(sheet.left(), 0, bleed, area.height()), frame);
            painter.fillRect(QRectF(area.width(), 0, bleed, area.height()), frame);
        }
        DrawBleedingPhotos(painter, page, photos, bleed);
        DrawCropMarks(painter, area, bleed, dpi);
    }
    CPageRenderer::DrawPage(painter, page, area, photos, DrawTarget::Export);
}

} // namespace

CPdfBook::CPdfBook(const QString &path, const Options &options)
    : m_path(path)
    , m_options(options)
{
    m_options.dpi = std::clamp(m_options.dpi, 1, 100000);
    if (!(m_options.bleedMm > 0) || !std::isfinite(m_options.bleedMm))
        m_options.bleedMm = 0;
}

CPdfBook::~CPdfBook() { Abandon(); }

double CPdfBook::PixelsOfMm(double mm, int dpi) { return mm / 25.4 * dpi; }

double CPdfBook::MarginMm(double bleedMm)
{
    return bleedMm > 0 ? bleedMm + kMarkGapMm + kMarkLengthMm : 0.0;
}

QSizeF CPdfBook::SheetInches(const QSize &pagePixels, int dpi, double bleedMm)
{
    const double margin = 2 * MarginMm(bleedMm) / 25.4;
    return QSizeF(double(pagePixels.width()) / dpi + margin, double(pagePixels.height()) / dpi + margin);
}

bool CPdfBook::Fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    m_failed = true;
    return false;
}

bool CPdfBook::Open()
{
    m_file = std::make_unique<CNewFile>(QFile::encodeName(m_path).toStdString());
    if (!m_file->Open() || !m_file->Close())
        return Fail(QStringLiteral("%1 could not be written: %2")
                        .arg(m_path, QString::fromStdString(m_file->Error())));
    m_output.setFileName(QFile::decodeName(QByteArray::fromStdString(m_file->TemporaryPath())));
    if (!m_output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(QStringLiteral("%1 could not be written: %2").arg(m_path, m_output.errorString()));
    m_writer = std::make_unique<QPdfWriter>(&m_output);
    m_writer->setResolution(kWriterUnitsPerInch);
    m_writer->setCreator(QStringLiteral("Pagora"));
    m_writer->setTitle(m_options.title);
    m_drawing = std::thread([this] { DrawPages(); });
    return true;
}

bool CPdfBook::AddPage(int index, CPageItem *page)
{
    Pending pending;
    if (page && !m_failed.load()) {
        // The slow part, decoding the photos, runs alongside the other workers.
        const PhotoSource photos = CPageRenderer::DecodeExportPhotos(*page);
        const int dpi = m_options.dpi;
        const double bleed = PixelsOfMm(m_options.bleedMm, dpi);
        pending.pageSize = page->PageSize();
        pending.draw = [page, photos, bleed, dpi](QPainter &painter) {
            DrawSheet(painter, *page, photos, bleed, dpi);
        };
    }
    std::unique_lock lock(m_turnMutex);
    if (!m_drawing.joinable() || m_closing || m_drawn.count(index) || m_pending.count(index) || index < m_next)
        return false;
    m_pending.emplace(index, std::move(pending));
    m_turn.notify_all();
    m_turn.wait(lock, [&] { return m_next > index; });
    return m_drawn.count(index) > 0;
}

void CPdfBook::DrawPages()
{
    std::unique_lock lock(m_turnMutex);
    for (;;) {
        m_turn.wait(lock, [&] { return m_closing || m_pending.count(m_next); });
        const auto it = m_pending.find(m_next);
        if (it == m_pending.end())
            break; // closing, and the next page never came
        const Pending page = std::move(it->second);
        m_pending.erase(it);
        lock.unlock();
        const bool drawn = DrawOne(page);
        lock.lock();
        if (drawn)
            m_drawn.insert(m_next);
        ++m_next;
        m_turn.notify_all();
    }
    lock.unlock();
    // The file's end (fonts, cross references) is written here, where the
    // text was drawn.
    m_ended = m_painter && m_painter->end();
    m_painter.reset();
}

bool CPdfBook::DrawOne(const Pending &page)
{
    if (!page.draw || m_failed.load())
        return false;
    const QPageLayout layout = SheetLayout(page.pageSize, m_options.dpi, m_options.bleedMm);
    bool ready;
    if (!m_painter) {
        ready = m_writer->setPageLayout(layout);
        m_painter = std::make_unique<QPainter>();
        ready = m_painter->begin(m_writer.get()) && ready;
    } else {
        ready = m_writer->setPageLayout(layout) && m_writer->newPage();
    }
    if (!ready)
        return Fail(QStringLiteral("%1 could not be written: the page could not be started").arg(m_path));
    QPainter &painter = *m_painter;
    painter.save();
    const double scale = double(kWriterUnitsPerInch) / m_options.dpi;
    const double margin = PixelsOfMm(MarginMm(m_options.bleedMm), m_options.dpi);
    painter.scale(scale, scale);
    painter.translate(margin, margin);
    page.draw(painter);
    painter.restore();
    // A full disk shows on the device as the pages stream out.
    if (m_output.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("%1 could not be written: %2").arg(m_path, WriteErrorOf(m_output)));
    m_pagesDrawn.fetch_add(1);
    return true;
}

void CPdfBook::Close()
{
    if (!m_drawing.joinable())
        return;
    {
        std::lock_guard lock(m_turnMutex);
        m_closing = true;
    }
    m_turn.notify_all();
    m_drawing.join();
}

bool CPdfBook::Finish()
{
    if (!m_file)
        return Fail(QStringLiteral("%1 was not started").arg(m_path));
    Close();
    if (m_pagesDrawn.load() == 0)
        Fail(QStringLiteral("the album has no pages to write to %1").arg(m_path));
    m_writer.reset();
    const bool flushed = m_output.isOpen() && m_output.flush() && m_output.error() == QFileDevice::NoError;
    const QString outputError = WriteErrorOf(m_output);
    m_output.close();
    if (!m_failed.load() && (!m_ended || !flushed))
        Fail(QStringLiteral("%1 could not be written: %2").arg(m_path, outputError));
    if (!m_failed.load() && !m_file->Commit())
        Fail(QStringLiteral("%1 could not be written: %2").arg(m_path, QString::fromStdString(m_file->Error())));
    const bool whole = !m_failed.load();
    if (!whole)
        m_file->Discard();
    m_file.reset();
    return whole;
}

void CPdfBook::Abandon()
{
    Close();
    m_writer.reset();
    if (m_output.isOpen())
        m_output.close();
    if (m_file) {
        m_file->Discard();
        m_file.reset();
    }
}
