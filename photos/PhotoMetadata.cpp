#include "photos/PhotoMetadata.h"

#include <memory>
#include <mutex>

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>

#include "publish/files/FileHelpers.h"

namespace PhotoMetadata {

namespace {

// A JPEG's EXIF, comment and colour segments come before the image data;
// this much of the file holds them for every camera we know.
constexpr qint64 kJpegHeaderBytes = 512 * 1024;
// Other formats may keep their metadata anywhere in the file.
constexpr qint64 kMaxPhotoBytes = qint64(512) << 20;

void PrepareExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The XMP toolkit must be set up before threads read metadata.
        Exiv2::XmpParser::initialize();
        // HEIC and AVIF are ISO media files; exiv2 reads them when asked.
        Exiv2::enableBMFF(true);
        // A damaged EXIF block is the photo's business, not the console's.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

bool IsJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

using ImagePtr = std::unique_ptr<Exiv2::Image>;

// The image in bytes, not yet read.
ImagePtr Wrap(const QByteArray &bytes)
{
    PrepareExiv2();
    return ImagePtr(Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()),
                                              long(bytes.size()))
                        .release());
}

// The image in bytes with its metadata read.
ImagePtr Open(const QByteArray &bytes)
{
    ImagePtr image = Wrap(bytes);
    if (image)
        image->readMetadata();
    return image;
}

QDateTime ParseExifTime(const std::string &text)
{
    // "YYYY:MM:DD HH:MM:SS"; cameras without a clock write blanks or zeros.
    const QDateTime time = QDateTime::fromString(QString::fromStdString(text).trimmed(),
                                                 QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return time.isValid() ? time : QDateTime();
}

CFacts FactsOf(const Exiv2::ExifData &exif, bool withThumbnail)
{
    CFacts facts;
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && orientation->count() > 0) {
        const long value = orientation->toLong();
        if (value >= 1 && value <= 8)
            facts.orientation = int(value);
    }
    const auto taken = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    if (taken != exif.end())
        facts.taken = ParseExifTime(taken->toString());
    if (withThumbnail) {
        const Exiv2::ExifThumbC thumb(exif);
        const Exiv2::DataBuf data = thumb.copy();
        if (data.size_ > 0)
            facts.thumbnail = QImage::fromData(data.pData_, int(data.size_));
    }
    return facts;
}

} // namespace

CFacts ReadBytes(const QByteArray &bytes, bool withThumbnail)
{
    try {
        const ImagePtr image = Open(bytes);
        if (image)
            return FactsOf(image->exifData(), withThumbnail);
    } catch (const std::exception &) {
        // Not a photo exiv2 knows, or its metadata is damaged: no facts.
    }
    return CFacts();
}

CFacts Read(const QString &path, bool withThumbnail)
{
    QFile file;
    if (!OpenRegularFile(file, path, kMaxPhotoBytes))
        return CFacts();
    QByteArray bytes = file.read(kJpegHeaderBytes);
    if (!IsJpeg(bytes) || bytes.size() < kJpegHeaderBytes)
        return ReadBytes(bytes + file.readAll(), withThumbnail);
    // A JPEG's header ends where its image data starts; the rest of the file
    // is only needed when the header is longer than usual.
    try {
        const ImagePtr image = Open(bytes);
        if (image)
            return FactsOf(image->exifData(), withThumbnail);
    } catch (const std::exception &) {
    }
    return ReadBytes(bytes + file.readAll(), withThumbnail);
}

QDateTime CaptureTime(const QString &path)
{
    const CFacts facts = Read(path);
    if (facts.taken.isValid())
        return facts.taken;
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

QByteArray WithUprightExif(const QByteArray &jpeg, const QByteArray &from)
{
    try {
        const ImagePtr source = Open(from);
        if (!source || source->exifData().empty())
            return jpeg;
        Exiv2::ExifData exif = source->exifData();
        Exiv2::ExifThumb(exif).erase();
        exif["Exif.Image.Orientation"] = uint16_t(1);
        const ImagePtr target = Open(jpeg);
        if (!target)
            return QByteArray();
        target->setExifData(exif);
        target->writeMetadata();
        Exiv2::BasicIo &io = target->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(long(io.size()));
        return QByteArray(reinterpret_cast<const char *>(written.pData_), qsizetype(written.size_));
    } catch (const std::exception &) {
        return QByteArray();
    }
}

} // namespace PhotoMetadata
