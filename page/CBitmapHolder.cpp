#include "page/CBitmapHolder.h"

#include <QFile>
#include <QImageWriter>

#include "page/CGifWriter.h"
#include "page/CTgaWriter.h"
#include "ui/lumbric/CPaintManager.h"

CBitmapHolder::~CBitmapHolder()
{
    if (m_owns)
        Release();
}

bool CBitmapHolder::CreateSolid(int width, int height, quint32 colour)
{
    Release();
    if (width <= 0 || height <= 0)
        return false;
    m_bitmap = QImage(width, height, QImage::Format_RGB32);
    if (m_bitmap.isNull())
        return false;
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

bool CBitmapHolder::LoadFromImageStore(const QString &path)
{
    Release();
    const TImageInfo *info = thePaintManager.AddImage(path);
    if (!info || info->bitmap.isNull())
        return false;
    m_bitmap = info->bitmap;
    m_hasAlpha = info->hasAlpha;
    m_name = path;
    return true;
}

void CBitmapHolder::Release()
{
    if (IsValid() && !m_name.isEmpty())
        thePaintManager.RemoveImage(m_name);
    m_bitmap = QImage();
    m_hasAlpha = false;
    m_name.clear();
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
    auto write = [&path](const QImage &pixels, const char *kind, int quality = -1) {
        // A writer that opens the file itself drops the error of its last,
        // buffered bytes (a full disk) and reports a stump as written; the
        // file is ours, and its flush is checked.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QImageWriter writer(&file, kind);
        if (quality >= 0)
            writer.setQuality(quality);
        return writer.write(pixels) && file.flush() && file.error() == QFileDevice::NoError;
    };
    switch (format) {
    case kBmp:
        return write(image, "bmp");
    case kGif:
        return CGifWriter::Write(image, path);
    case kJpeg: {
        // 24 bits per pixel unless every pixel is grey; best quality.
        const QImage pixels = image.isGrayscale() ? image.convertToFormat(QImage::Format_Grayscale8)
                                                  : image.convertToFormat(QImage::Format_RGB888);
        return write(pixels, "jpeg", 100);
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
