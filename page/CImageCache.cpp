#include "page/CImageCache.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "page/CTgaReader.h"
#include "publish/files/FileHelpers.h"

namespace {

// Qt's readers refuse images above 128 MB by default, a 34-megapixel photo.
// The limit is raised once, before main() and so before any thread reads an
// image, to room for the largest photo at 8 bytes a pixel (16-bit PNG) plus
// slack; IsDecodableSize() is the check that binds.
[[maybe_unused]] const bool kReaderLimitRaised = [] {
    QImageReader::setAllocationLimit(int(CImageCache::kMaxPhotoPixels * 8 / (1024 * 1024)) + 64);
    return true;
}();

QImage ReadWith(QImageReader &reader)
{
    reader.setAutoTransform(false);
    if (!CImageCache::PrepareReader(reader))
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    // Some files only tell their size while decoding (a GIF whose frames
    // reach past its declared screen): the decode is refused as the header
    // would have been.
    if (!CImageCache::IsDecodableSize(image.size()))
        return QImage();
    return image;
}

// Formats QPainter draws without converting on every paint.
QImage ToDrawable(const QImage &image)
{
    const QImage::Format wanted =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == wanted ? image : image.convertToFormat(wanted);
}

// The fallback path keeps only colour: every pixel becomes opaque with its
// own red, green and blue, as the second reader's plain bitmap copy does.
QImage ToOpaqueRgb(const QImage &image)
{
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    argb.reinterpretAsFormat(QImage::Format_RGB32);
    return argb;
}

} // namespace

CImageCache &CImageCache::Instance()
{
    static CImageCache cache;
    return cache;
}

bool CImageCache::IsDecodableSize(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && qint64(size.width()) * size.height() <= kMaxPhotoPixels;
}

bool CImageCache::PrepareReader(QImageReader &reader)
{
    const QSize size = reader.size();
    return !size.isValid() || IsDecodableSize(size);
}

QImage CImageCache::LoadPhoto(const QString &path)
{
    // Only a regular file is read, opened once: a FIFO would block the
    // reader and a device never end it.
    QFile file(path);
    if (path.isEmpty() || !OpenRegularFile(file, path))
        return QImage();

    // First reader: the name's extension, then the content.
    {
        QImageReader reader(&file);
        const QImage image = ReadWith(reader);
        if (!image.isNull())
            return ToDrawable(image);
    }

    // Second reader: the content alone, whatever the name says; then TGA,
    // whose header has no signature and which Qt reads only in one variant.
    {
        file.seek(0);
        QImageReader reader(&file);
        reader.setDecideFormatFromContent(true);
        const QImage image = ReadWith(reader);
        if (!image.isNull())
            return ToOpaqueRgb(image);
    }
    if (file.seek(0)) {
        const QImage image = CTgaReader::Read(file.readAll());
        if (!image.isNull())
            return image;
    }
    return QImage();
}

const QImage *CImageCache::Get(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    if (auto it = m_images.find(path); it != m_images.end())
        return &it->second;
    QImage image = LoadPhoto(path);
    if (image.isNull())
        return nullptr;
    ++m_decodes;
    return &m_images.emplace(path, std::move(image)).first->second;
}

void CImageCache::Put(const QString &path, const QImage &image)
{
    if (path.isEmpty() || image.isNull())
        return;
    m_images.try_emplace(path, image);
}

void CImageCache::Replace(const QString &path, const QImage &image)
{
    if (path.isEmpty())
        return;
    if (image.isNull())
        m_images.erase(path);
    else
        m_images.insert_or_assign(path, image);
}

void CImageCache::Remove(const QString &path)
{
    m_images.erase(path);
}

void CImageCache::Clear()
{
    m_images.clear();
}

void CImageCache::Prune(const QStringList &inUse)
{
    if (inUse.isEmpty()) {
        Clear();
        return;
    }
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (inUse.contains(it->first))
            ++it;
        else
            it = m_images.erase(it);
    }
}

bool CImageCache::Contains(const QString &path) const
{
    return m_images.find(path) != m_images.end();
}
