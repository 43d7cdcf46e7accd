#include "page/CPhotoPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <stdio.h>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTransform>

#include "app/CKestrineProject.h"
#include "app/CPhotoReferenceCount.h"
#include "app/CXMLSerializable.h"
#include "page/CBitmapHolder.h"
#include "page/CColourMatrix.h"
#include "page/CImageCache.h"
#include "page/CPageItem.h"
#include "page/PanelZoom.h"
#include "photos/JpegCodec.h"
#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"

namespace {

// The largest JPEG turned without decoding; a larger one is decoded (and
// then refused by the image cache's size limit anyway).
constexpr qint64 kMaxJpegBytes = qint64(256) << 20;

// The photo file's format, from its content.
QByteArray FormatOfFile(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return QByteArray();
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() ? reader.format() : QByteArray();
}

// A quarter turn of a JPEG without decoding it: possible without loss only
// when the photo is made of whole blocks; empty otherwise. The markers
// (EXIF included) are kept.
QByteArray TurnJpegLosslessly(const QString &path, bool clockwise)
{
    QFile file;
    if (!OpenRegularFile(file, path, kMaxJpegBytes))
        return QByteArray();
    return JpegCodec::TransformLosslessly(file.readAll(), clockwise ? JpegCodec::Transform::Rotate90
                                                                    : JpegCodec::Transform::Rotate270);
}

bool WriteBytes(const QByteArray &bytes, const QString &path)
{
    // The flush is checked: the commit does not see an error of buffered
    // bytes (a full disk).
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Writes turned over path in format (as read from the file): through a
// temporary file renamed over path, so a failed write leaves the old file.
// JPEG is turned without loss where it can be (source is the file before
// the turn), else encoded at quality 95.
bool WriteTurned(const QImage &turned, const QString &source, const QString &path,
                 const QByteArray &format, bool clockwise)
{
    if (format == "jpeg") {
        const QByteArray lossless = TurnJpegLosslessly(source, clockwise);
        if (!lossless.isEmpty())
            return WriteBytes(lossless, path);
    }
    if (format == "gif" || format == "tga") {
        // Our own writers write by name: into a fresh name beside path.
        QTemporaryFile temporary(GetFolderOf(path) + QStringLiteral(".turn-XXXXXX"));
        temporary.setAutoRemove(false);
        if (!temporary.open())
            return false;
        const QString name = temporary.fileName();
        temporary.close();
        const bool written = CBitmapHolder::WriteImage(
            turned, name, format == "gif" ? CBitmapHolder::kGif : CBitmapHolder::kTga);
        if (!written || ::rename(QFile::encodeName(name).constData(), QFile::encodeName(path).constData()) != 0) {
            QFile::remove(name);
            return false;
        }
        return true;
    }
    if (!QImageWriter::supportedImageFormats().contains(format))
        return false; // a format Qt cannot write stays as it is
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (format == "jpeg")
        writer.setQuality(95);
    if (!writer.write(format == "jpeg" ? turned.convertToFormat(QImage::Format_RGB888) : turned)
        || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// "<milliseconds of the monotonic clock><suffix>" in folder. A name that
// is taken (a second turn within the same millisecond, or an unrelated
// file) moves on to the next number instead of overwriting it.
QString FreeTurnedCopyPath(const QString &folder, const QString &suffix)
{
    using namespace std::chrono;
    const auto ticks = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    int number = int(ticks % 0x7FFFFFFF);
    for (;;) {
        const QString path = folder + QString::number(number) + suffix;
        const QFileInfo taken(path);
        if (!taken.exists() && !taken.isSymLink())
            return path;
        number = number == 0x7FFFFFFE ? 0 : number + 1;
    }
}

} // namespace

CPhotoPanel::CPhotoPanel(const CPhotoPanel &other)
    : m_geometry(other.m_geometry)
    , m_rotate(other.m_rotate)
    , m_contrast(other.m_contrast)
    , m_brightness(other.m_brightness)
    , m_saturation(other.m_saturation)
    , m_hue(other.m_hue)
    , m_adjusted(other.m_adjusted)
    , m_sourcePart(other.m_sourcePart)
    , m_sourceCalced(other.m_sourceCalced)
    , m_dragFlag(other.m_dragFlag)
    , m_photoWidth(other.m_photoWidth)
    , m_photoHeight(other.m_photoHeight)
{
    // Through SetPhoto, so the copy counts itself in and its destruction
    // does not take away a use that belongs to the original.
    SetPhoto(other.m_photoPath);
}

CPhotoPanel &CPhotoPanel::operator=(const CPhotoPanel &other)
{
    if (this == &other)
        return *this;
    SetPhoto(other.m_photoPath);
    m_geometry = other.m_geometry;
    m_rotate = other.m_rotate;
    m_contrast = other.m_contrast;
    m_brightness = other.m_brightness;
    m_saturation = other.m_saturation;
    m_hue = other.m_hue;
    m_adjusted = other.m_adjusted;
    m_sourcePart = other.m_sourcePart;
    m_sourceCalced = other.m_sourceCalced;
    m_dragFlag = other.m_dragFlag;
    m_photoWidth = other.m_photoWidth;
    m_photoHeight = other.m_photoHeight;
    m_screenCache = ScreenCache();
    return *this;
}

CPhotoPanel::~CPhotoPanel()
{
    Reset();
}

void CPhotoPanel::SetPhoto(const QString &path)
{
    const QString old = m_photoPath;
    m_photoPath = path;
    if (path != old)
        m_screenCache = ScreenCache();
    if (!path.isEmpty())
        CPhotoReferenceCount::AddRef(path);
    if (!old.isEmpty())
        CPhotoReferenceCount::Release(old);
}

void CPhotoPanel::Reset()
{
    SetPhoto(QString());
    m_sourcePart = FloatRect();
    m_photoWidth = 0;
    m_photoHeight = 0;
    m_sourceCalced = false;
    m_dragFlag = false;
    ResetAdjustments();
    m_screenCache = ScreenCache();
}

void CPhotoPanel::SetContrast(float value)
{
    m_contrast = std::clamp(value, 4.0f, 80.0f);
    m_adjusted = true;
}

void CPhotoPanel::SetBrightness(float value)
{
    m_brightness = std::clamp(value, -20.0f, 20.0f);
    m_adjusted = true;
}

void CPhotoPanel::SetSaturation(float value)
{
    m_saturation = std::clamp(value, 0.0f, 60.0f);
    m_adjusted = true;
}

void CPhotoPanel::SetHue(float value)
{
    m_hue = std::clamp(value, -45.0f, 45.0f);
    m_adjusted = true;
}

void CPhotoPanel::SetRotate(float value)
{
    m_rotate = std::clamp(value, 0.0f, 360.0f);
}

void CPhotoPanel::ResetAdjustments()
{
    m_adjusted = false;
    m_contrast = kNeutralContrast;
    m_brightness = kNeutralBrightness;
    m_hue = kNeutralHue;
    m_rotate = 0;
    m_saturation = kNeutralSaturation;
}

void CPhotoPanel::TakePhotoOf(const CPhotoPanel &other, float panelWidth, float panelHeight)
{
    if (this == &other)
        return;
    const CPanelGeometry geometry = m_geometry;
    *this = other;
    m_geometry = geometry;
    if (!m_sourceCalced)
        return; // fitted when first drawn, as always
    const int pw = int(panelWidth);
    const int ph = int(panelHeight);
    if (pw <= 0 || ph <= 0 || m_photoWidth <= 0 || m_photoHeight <= 0 || m_sourcePart.width <= 0
        || m_sourcePart.height <= 0) {
        m_sourceCalced = false;
        return;
    }
    // Panel sizes are truncated to whole pixels when a photo is fitted, at
    // whatever scale it is drawn: a small difference is the same shape.
    constexpr float kSameShape = 0.01f;
    const float wanted = float(pw) / float(ph);
    if (std::abs(m_sourcePart.width / m_sourcePart.height - wanted) <= kSameShape * wanted)
        return;
    const float centreX = m_sourcePart.x + m_sourcePart.width / 2;
    const float centreY = m_sourcePart.y + m_sourcePart.height / 2;
    FitSource(panelWidth, panelHeight, m_photoWidth, m_photoHeight);
    m_sourcePart.x = std::clamp(centreX - m_sourcePart.width / 2, 0.0f,
                                std::max(0.0f, float(m_photoWidth) - m_sourcePart.width));
    m_sourcePart.y = std::clamp(centreY - m_sourcePart.height / 2, 0.0f,
                                std::max(0.0f, float(m_photoHeight) - m_sourcePart.height));
}

void CPhotoPanel::FitSource(float panelWidth, float panelHeight, int photoWidth, int photoHeight)
{
    const int pw = int(panelWidth);
    const int ph = int(panelHeight);
    m_photoWidth = photoWidth;
    m_photoHeight = photoHeight;
    m_sourceCalced = true;
    if (pw <= 0 || ph <= 0 || photoWidth <= 0 || photoHeight <= 0) {
        // No aspect to fit to (a panel squeezed to nothing by its margins):
        // show the whole photo rather than store a division by zero.
        m_sourcePart = FloatRect{0, 0, float(photoWidth), float(photoHeight)};
        m_dragFlag = false;
        return;
    }
    const float a = float(pw) / float(ph);
    const float b = float(photoWidth) / float(photoHeight);
    if (b > a) {
        m_sourcePart.height = float(photoHeight);
        m_sourcePart.width = a * float(photoHeight);
        m_sourcePart.y = 0;
        m_sourcePart.x = (float(photoWidth) - m_sourcePart.width) * 0.5f;
        m_dragFlag = true;
    } else {
        m_sourcePart.width = float(photoWidth);
        m_sourcePart.height = float(photoWidth) / a;
        m_sourcePart.x = 0;
        m_sourcePart.y = (float(photoHeight) - m_sourcePart.height) * 0.5f;
        m_dragFlag = false;
    }
}

bool CPhotoPanel::Pan(int dx, int dy)
{
    if (m_sourcePart.width < m_photoWidth - 0.5f && m_sourcePart.height < m_photoHeight - 0.5f) {
        // Zoomed in: there is photo to every side.
        const FloatRect moved =
            panelzoom::Pan(m_sourcePart, dx, dy, QSize(m_photoWidth, m_photoHeight));
        const bool changed = !(moved == m_sourcePart);
        m_sourcePart = moved;
        return changed;
    }
    const float oldX = m_sourcePart.x;
    const float oldY = m_sourcePart.y;
    if (m_dragFlag)
        m_sourcePart.x -= float(dx);
    else
        m_sourcePart.y -= float(dy);

    if (m_sourcePart.x < 0)
        m_sourcePart.x = 0;
    else if (m_sourcePart.x + m_sourcePart.width > float(m_photoWidth))
        m_sourcePart.x = float(m_photoWidth) - m_sourcePart.width;
    if (m_sourcePart.y < 0)
        m_sourcePart.y = 0;
    else if (m_sourcePart.y + m_sourcePart.height > float(m_photoHeight))
        m_sourcePart.y = float(m_photoHeight) - m_sourcePart.height;

    return m_sourcePart.x != oldX || m_sourcePart.y != oldY;
}

bool CPhotoPanel::Zoom(double factor, const QPointF &anchor, const QSizeF &panel)
{
    if (!HasPhoto() || !m_sourceCalced)
        return false; // fitted when first drawn; nothing to zoom yet
    const QSize photo(m_photoWidth, m_photoHeight);
    if (factor <= 1 && panelzoom::ZoomOf(m_sourcePart, panel, photo) <= 1.0 + 1e-4)
        return false; // at the fill already (as fitted on the canvas)
    const FloatRect zoomed =
        panelzoom::Zoom(m_sourcePart, factor, anchor, panel, photo);
    if (zoomed == m_sourcePart)
        return false;
    m_sourcePart = zoomed;
    return true;
}

bool CPhotoPanel::ResetZoom(const QSizeF &panel)
{
    if (!HasPhoto() || !m_sourceCalced || m_photoWidth <= 0 || m_photoHeight <= 0)
        return false;
    const FloatRect before = m_sourcePart;
    FitSource(float(panel.width()), float(panel.height()), m_photoWidth, m_photoHeight);
    return !(before == m_sourcePart);
}

QImage CPhotoPanel::PrepareSource(const QImage &photo, const QRectF &target, bool cacheReduced,
                                  QRectF *source, double photoScale, double deviceScale)
{
    const QRectF stored = m_sourcePart.ToRectF();
    const QRectF part(stored.x() * photoScale, stored.y() * photoScale, stored.width() * photoScale,
                      stored.height() * photoScale);
    // Reduced to the pixels the device shows, not the painter's units.
    const double scaleX = part.width() > 0 ? target.width() * deviceScale / part.width() : 1.0;
    const double scaleY = part.height() > 0 ? target.height() * deviceScale / part.height() : 1.0;
    const bool reduce = scaleX < 1.0 || scaleY < 1.0;
    const CColourMatrix matrix =
        CColourMatrix::FromAdjustments(m_contrast, m_brightness, m_saturation, m_hue);

    if (reduce && cacheReduced) {
        // The whole photo at the drawn scale: panning only moves the source
        // part, so every pan step after the first draws from this copy.
        const QSize size(std::max(1, int(std::ceil(photo.width() * std::min(scaleX, 1.0)))),
                         std::max(1, int(std::ceil(photo.height() * std::min(scaleY, 1.0)))));
        ScreenCache &c = m_screenCache;
        const bool fresh = c.photoKey == photo.cacheKey() && c.size == size &&
                           c.adjusted == m_adjusted &&
                           (!m_adjusted || (c.contrast == m_contrast && c.brightness == m_brightness &&
                                            c.saturation == m_saturation && c.hue == m_hue));
        if (!fresh) {
            QImage reduced = photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            c = ScreenCache{photo.cacheKey(), size, m_adjusted, m_contrast, m_brightness,
                            m_saturation, m_hue,
                            m_adjusted ? matrix.Apply(reduced) : std::move(reduced)};
        }
        const double fx = double(size.width()) / photo.width();
        const double fy = double(size.height()) / photo.height();
        *source = QRectF(part.x() * fx, part.y() * fy, part.width() * fx, part.height() * fy);
        return c.image;
    }

    // The source part with a pixel of its surroundings, so interpolation at
    // its edges sees the photo's own neighbouring pixels.
    const QRect around = part.toAlignedRect().adjusted(-1, -1, 1, 1) & photo.rect();
    if (around.isEmpty()) {
        *source = part;
        return photo;
    }
    QImage piece = photo.copy(around);
    QRectF inPiece = part.translated(-around.topLeft());
    if (reduce) {
        const QSize size(std::max(1, int(std::ceil(piece.width() * std::min(scaleX, 1.0)))),
                         std::max(1, int(std::ceil(piece.height() * std::min(scaleY, 1.0)))));
        const double fx = double(size.width()) / piece.width();
        const double fy = double(size.height()) / piece.height();
        piece = piece.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        inPiece = QRectF(inPiece.x() * fx, inPiece.y() * fy, inPiece.width() * fx,
                         inPiece.height() * fy);
    }
    *source = inPiece;
    return m_adjusted ? matrix.Apply(piece) : piece;
}

void CPhotoPanel::DrawPhoto(QPainter &painter, const FloatRect &rect, const QImage &photo,
                            quint32 background, int pageMargin, const PhotoDrawOptions &options,
                            double photoScale)
{
    if (photo.isNull() || photoScale <= 0)
        return;
    const QRectF target = rect.ToRectF();
    if (!m_sourceCalced)
        FitSource(rect.width, rect.height, int(std::lround(photo.width() / photoScale)),
                  int(std::lround(photo.height() / photoScale)));
    // The imaging library mirrors edge pixels only for unturned photos or
    // photos without margin; Qt's smooth sampling always repeats the edge,
    // which is the same for every photo drawn edge to edge.
    (void)pageMargin;

    // A painter scaled up (a page drawn at twice its size, a high-DPI
    // screen) shows more of the photo's pixels than the panel has units.
    const QTransform device = painter.deviceTransform();
    const double deviceScale = std::max(1.0, std::sqrt(std::abs(device.determinant())));

    painter.save();
    const bool turned = m_rotate != 0;
    if (options.repaintsOver || turned)
        painter.setClipRect(target, Qt::ReplaceClip);
    if (options.repaintsOver)
        painter.fillRect(target, QColor::fromRgba(background));
    if (turned) {
        const QPointF centre = target.center();
        painter.translate(centre);
        painter.rotate(m_rotate);
        painter.translate(-centre);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, !m_adjusted || options.smoothsAdjustedEdges);

    QRectF source;
    const QImage image =
        PrepareSource(photo, target, options.cachesReducedPhoto, &source, photoScale, deviceScale);
    painter.drawImage(target, image, source);
    painter.restore();
}

QString CPhotoPanel::PrepareTurn(CKestrineProject &project)
{
    if (m_photoPath.isEmpty())
        return QString();
    if (project.IsOwnPhotoFile(m_photoPath))
        return m_photoPath;
    // A photo outside the project's Photos folder (named so by the project
    // file, or a link from there) is never written: the project's own copy
    // turns, and this panel shows it from now on.
    const QString copy = project.CopyPhotoIn(m_photoPath);
    if (!copy.isEmpty())
        SetPhoto(copy);
    return copy;
}

bool CPhotoPanel::TurnPhotoFile(bool clockwise, CKestrineProject &project)
{
    const QString path = PrepareTurn(project);
    if (path.isEmpty())
        return false; // missing, unreadable or not to be copied: kept as it is
    CImageCache &cache = CImageCache::Instance();
    const QImage *cached = cache.Get(path);
    if (!cached)
        return false; // undecodable: kept, it may come back
    const QImage turned = cached->transformed(QTransform().rotate(clockwise ? 90 : 270));
    const QByteArray format = FormatOfFile(path);

    if (CPhotoReferenceCount::UseCount(path) < 2) {
        // Only this panel shows the file: it is turned in place. The cache
        // holds decoded pixels, not the file, so the file can be replaced;
        // the cache entry becomes the turned photo at once so that the next
        // paint shows it without reading the file again.
        if (!WriteTurned(turned, path, path, format, clockwise))
            return false;
        cache.Replace(path, turned);
    } else {
        const QString suffix = QFileInfo(path).suffix();
        const QString copy =
            FreeTurnedCopyPath(GetFolderOf(path), suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        if (!WriteTurned(turned, path, copy, format, clockwise))
            return false;
        cache.Put(copy, turned);
        SetPhoto(copy);
    }
    m_sourceCalced = false;
    m_screenCache = ScreenCache();
    return true;
}

void CPhotoPanel::RotatePhotoFile(CPageItem &page, bool clockwise)
{
    if (!HasPhoto())
        return;
    if (page.Project())
        TurnPhotoFile(clockwise, *page.Project()); // an unreadable photo stays as it is
    m_sourceCalced = false;
    page.SetUseCanvasDirectly(false);
    page.RedrawNowWithSelection(this);
}

void CPhotoPanel::Save(pugi::xml_node panel, const CKestrineProject &project) const
{
    using XmlValue::Append;
    Append(panel, "l", double(m_geometry.Left()));
    Append(panel, "t", double(m_geometry.Top()));
    Append(panel, "r", double(m_geometry.Width()));
    Append(panel, "b", double(m_geometry.Height()));
    Append(panel, "lm", double(m_geometry.LM()));
    Append(panel, "tm", double(m_geometry.TM()));
    Append(panel, "rm", double(m_geometry.RM()));
    Append(panel, "bm", double(m_geometry.BM()));
    Append(panel, "SourcePartX", double(m_sourcePart.x));
    Append(panel, "SourcePartY", double(m_sourcePart.y));
    Append(panel, "SourcePartWidth", double(m_sourcePart.width));
    Append(panel, "SourcePartHeight", double(m_sourcePart.height));
    Append(panel, "SourceCalced", m_sourceCalced);
    Append(panel, "PhotoFile", project.ToStoredPath(m_photoPath));
    Append(panel, "PhotoWidth", m_photoWidth);
    Append(panel, "PhotoHeight", m_photoHeight);
    Append(panel, "DragFlag", m_dragFlag);
    if (m_adjusted) {
        Append(panel, "Contrast", double(m_contrast));
        Append(panel, "Brightness", double(m_brightness));
        Append(panel, "Saturation", double(m_saturation));
        Append(panel, "Hue", double(m_hue));
        Append(panel, "Rotate", double(m_rotate));
    }
}

void CPhotoPanel::Load(pugi::xml_node panel, const CKestrineProject &project)
{
    // A value beyond float's range reads as 0, like any other unusable one.
    const auto real = [&](const char *name) {
        const float value = float(XmlValue::ToDouble(panel.attribute(name)));
        return std::isfinite(value) ? value : 0.0f;
    };
    m_geometry.SetEdges(real("l"), real("t"), real("r"), real("b"));
    m_geometry.SetMargins(real("lm"), real("tm"), real("rm"), real("bm"));
    m_sourcePart = FloatRect{real("SourcePartX"), real("SourcePartY"), real("SourcePartWidth"),
                             real("SourcePartHeight")};
    m_sourceCalced = XmlValue::ToBool(panel.attribute("SourceCalced"));
    SetPhoto(project.FromStoredPath(XmlValue::ToString(panel.attribute("PhotoFile"))));
    m_photoWidth = XmlValue::ToInt(panel.attribute("PhotoWidth"));
    m_photoHeight = XmlValue::ToInt(panel.attribute("PhotoHeight"));
    m_dragFlag = XmlValue::ToBool(panel.attribute("DragFlag"));

    ResetAdjustments();
    const char *const adjustments[] = {"Contrast", "Brightness", "Saturation", "Hue", "Rotate"};
    bool complete = true;
    for (const char *name : adjustments)
        complete = complete && panel.attribute(name);
    if (complete) {
        SetContrast(real("Contrast"));
        SetBrightness(real("Brightness"));
        SetSaturation(real("Saturation"));
        SetHue(real("Hue"));
        SetRotate(real("Rotate"));
    }
    m_screenCache = ScreenCache();
}
