#include "page/CBitmapHolder.h"

#include <functional>

#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include "page/CGifWriter.h"
#include "page/CTgaWriter.h"
#include "photos/JpegCodec.h"
#include "publish/files/FileHelpers.h"

namespace {

bool HasTranslucentPixel(const QImage &argb)
{
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return true;
        }
    }
    return false;
}

} // namespace

CBitmapHolder::~CBitmapHolder()
{
    if (m_owns)
        Release();
}

void CBitmapHolder::HoldPageResolution(QImage &image)
{
    image.setDotsPerMeterX(kPageDotsPerMetre);
    image.setDotsPerMeterY(kPageDotsPerMetre);
}

bool CBitmapHolder::CreateSolid(int width, int height, quint32 colour)
{
    Release();
    if (width <= 0 || height <= 0)
        return false;
    m_bitmap = QImage(width, height, QImage::Format_RGB32);
    if (m_bitmap.isNull())
        return false;
    HoldPageResolution(m_bitmap);
    m_bitmap.fill(QColor::fromRgb(QRgb(colour | 0xFF000000)));
    return true;
}

bool CBitmapHolder::Attach(const QImage &image)
{
    Release();
    if (image.isNull())
        return false;
    m_bitmap = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_hasAlpha = m_bitmap.hasAlphaChannel();
    return !m_bitmap.isNull();
}

bool CBitmapHolder::HasImageHeader(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!OpenRegularFile(file, path))
        return false;
    QImageReader reader(&file);
    return reader.canRead() && reader.size().isValid() && !reader.size().isEmpty();
}

bool CBitmapHolder::LoadFromFile(const QString &path)
{
    Release();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!OpenRegularFile(file, path))
        return false;
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    m_bitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    HoldPageResolution(m_bitmap);
    m_hasAlpha = image.hasAlphaChannel() && HasTranslucentPixel(m_bitmap);
    return !m_bitmap.isNull();
}

void CBitmapHolder::Release()
{
    m_bitmap = QImage();
    m_hasAlpha = false;
}

bool CBitmapHolder::SaveToFile(const QString &path, int format) const
{
    if (!IsValid() || path.isEmpty())
        return false;
    return WriteImage(m_bitmap, path, format);
}

bool CBitmapHolder::WriteImage(const QImage &image, const QString &path, int format)
{
    if (image.isNull() || path.isEmpty())
        return false;
    // A writer that opens the file itself drops the error of its last,
    // buffered bytes (a full disk) and reports a stump as written; the file
    // is ours, and its flush is checked before the commit (which does not
    // see an error of those bytes either). It is written under a temporary
    // name and renamed over path only when complete, so a failed write
    // leaves the earlier file (a page snapshot, say) as it was.
    auto writeFile = [&path](const std::function<bool(QIODevice &)> &fill) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (!fill(file) || !file.flush() || file.error() != QFileDevice::NoError) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    };
    auto write = [&writeFile](const QImage &pixels, const char *kind, int quality = -1) {
        return writeFile([&](QIODevice &file) {
            QImageWriter writer(&file, kind);
            if (quality >= 0)
                writer.setQuality(quality);
            return writer.write(pixels);
        });
    };
    switch (format) {
    case kBmp:
        return write(image, "bmp");
    case kGif:
        return CGifWriter::Write(image, path);
    case kJpeg: {
        // Grey levels when every pixel is grey; else 24 bits per pixel with
        // the colour at full resolution, encoded straight from the page's
        // pixels. Best quality.
        if (image.isGrayscale())
            return write(image.convertToFormat(QImage::Format_Grayscale8), "jpeg", 100);
        const QByteArray bytes = JpegCodec::EncodeBest(image, 100);
        return !bytes.isEmpty()
               && writeFile([&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); });
    }
    case kPng:
        return write(image, "png");
    case kTiff:
        return write(image, "tiff");
    case kTga:
        return CTgaWriter::Write(image, path);
    default:
        return false;
    }
}
