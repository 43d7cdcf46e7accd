/*
 * Keeps decoded images by name and font descriptions by index, both behind one mutex. Files,
 * archives and ready images all end in the AddImage overload that takes a QImage, where
 * MakeImageInfo normalises the pixels and the record enters the map. Decoding and conversion run
 * before the lock is taken, so other threads wait only for the map update. Lookups hand out
 * pointers to records the map owns, whereas fonts are built as new QFont values on request.
 */
#include "ui/lumbric/CPaintManager.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "ui/lumbric/CZipMemoryReader.h"

CPaintManager thePaintManager;

namespace {

void *g_resourceInstance = nullptr;

// With an empty format QImageReader detects the type from the content. Auto-transform is off, so
// orientation metadata does not turn or mirror the pixels. A failed read gives a null image, which
// AddImage rejects.
QImage DecodeImage(QIODevice *device, const QByteArray &format = QByteArray())
{
    QImageReader reader(device, format);
    reader.setAutoTransform(false);
    return reader.read();
}

} // namespace

TImageInfo MakeImageInfo(const QImage &image)
{
    TImageInfo info;
    if (image.isNull())
        return info;
    info.bitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    info.width = info.bitmap.width();
    info.height = info.bitmap.height();
    // The test looks at the source image because the converted bitmap has an alpha channel in
    // every case. Formats without alpha skip the pixel scan, and the scan ends at the first pixel
    // that is not opaque.
    if (image.hasAlphaChannel()) {
        for (int y = 0; y < info.height && !info.hasAlpha; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(info.bitmap.constScanLine(y));
            for (int x = 0; x < info.width; ++x) {
                if (qAlpha(row[x]) != 255) {
                    info.hasAlpha = true;
                    break;
                }
            }
        }
    }
    return info;
}

CPaintManager::CPaintManager() = default;

CPaintManager::~CPaintManager() = default;

void CPaintManager::SetResourceInstance(void *module) { g_resourceInstance = module; }

void *CPaintManager::GetResourceInstance() { return g_resourceInstance; }

const TImageInfo *CPaintManager::AddImage(const QString &path, const char *, quint32)
{
    if (path.isEmpty())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return AddImage(path, DecodeImage(&file));
}

const TImageInfo *CPaintManager::AddImage(const QString &name, const QImage &image)
{
    if (name.isEmpty() || image.isNull())
        return nullptr;
    TImageInfo info = MakeImageInfo(image);
    std::lock_guard lock(m_mutex);
    // For a new name operator[] creates a null pointer, which is how the code below tells a new
    // entry from an existing one.
    auto &slot = m_images[name];
    // An entry of the same name is updated in place so that a record handed
    // out earlier keeps pointing at live data.
    if (slot)
        *slot = std::move(info);
    else
        slot = std::make_unique<TImageInfo>(std::move(info));
    return slot.get();
}

int CPaintManager::AddImageFromZIP(const void *data, int kind, qint64 size)
{
    QByteArray fileData;
    const char *bytes = nullptr;
    qint64 length = 0;
    if (kind == kZipFromMemory) {
        bytes = static_cast<const char *>(data);
        length = size;
    } else if (kind == kZipFromFile && data) {
        QFile file(QString::fromUtf8(static_cast<const char *>(data)));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        // The buffer is declared outside this branch because bytes points into it until
        // ForEachEntry has returned.
        fileData = file.readAll();
        bytes = fileData.constData();
        length = fileData.size();
    } else {
        return 0;
    }
    int added = 0;
    CZipMemoryReader::ForEachEntry(
        bytes, length,
        [](const QString &name) { return name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive); },
        [&](const QString &name, const QByteArray &content) {
            QBuffer buffer;
            buffer.setData(content);
            buffer.open(QIODevice::ReadOnly);
            // AddImage locks m_mutex for each entry, so this method must not hold it: std::mutex
            // is not recursive. Two entries of one name both count, and the later one replaces the
            // earlier.
            if (AddImage(name, DecodeImage(&buffer, "png")))
                ++added;
        });
    return added;
}

const TImageInfo *CPaintManager::GetImage(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_images.find(name);
    return it == m_images.end() ? nullptr : it->second.get();
}

bool CPaintManager::RemoveImage(const QString &name)
{
    std::lock_guard lock(m_mutex);
    return m_images.erase(name) > 0;
}

void CPaintManager::RemoveAllImages()
{
    std::lock_guard lock(m_mutex);
    m_images.clear();
}

int CPaintManager::ImageCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_images.size());
}

int CPaintManager::AddFont(const QString &family, int pixelSize, bool bold, bool underline, bool italic)
{
    std::lock_guard lock(m_mutex);
    // A size of zero or less becomes 12, since QFont takes only positive pixel sizes. The returned
    // index is the position in the vector, so the first font gets 0.
    m_fonts.push_back(FontDescription{family, pixelSize > 0 ? pixelSize : 12, bold, underline, italic});
    return int(m_fonts.size()) - 1;
}

QFont CPaintManager::GetFont(int index) const
{
    std::lock_guard lock(m_mutex);
    // The reference points into the vector or at the default font, so it may be used only while
    // the lock is held.
    const FontDescription &wanted = index < 0 || index >= int(m_fonts.size()) ? m_defaultFont : m_fonts[size_t(index)];
    QFont font(wanted.family);
    font.setPixelSize(wanted.pixelSize);
    font.setBold(wanted.bold);
    font.setUnderline(wanted.underline);
    font.setItalic(wanted.italic);
    return font;
}

// Index -1 is outside the table, so GetFont picks the default description under its own lock.
QFont CPaintManager::GetDefaultFont() const { return GetFont(-1); }

void CPaintManager::SetDefaultFont(const QString &family, int pixelSize, bool bold, bool underline,
                                   bool italic)
{
    std::lock_guard lock(m_mutex);
    m_defaultFont = FontDescription{family, pixelSize > 0 ? pixelSize : 12, bold, underline, italic};
}

int CPaintManager::FontCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_fonts.size());
}

void CPaintManager::RemoveAllFonts()
{
    std::lock_guard lock(m_mutex);
    m_fonts.clear();
}
