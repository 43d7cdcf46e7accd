#pragma once

// Photos as cameras and phones write them, made by the tests: an upright
// picture with four coloured quadrants (red top left, green top right, blue
// bottom left, yellow bottom right) stored in any of the eight EXIF
// orientations, with a capture time and an embedded preview, as JPEG or PNG.
// The stored pixels are laid out from the orientation's own definition
// (where the stored first row and first column are in the upright picture),
// independently of the code under test. Needs exiv2 (PkgConfig::EXIV2).
//
//   const QByteArray jpeg = OrientedPhoto(6, QSize(64, 48), "jpeg");
//   EXPECT_TRUE(HasQuadrants(uprightImage));

#include <memory>

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

namespace photofixtures {

inline const QColor kTopLeft = Qt::red;
inline const QColor kTopRight = Qt::green;
inline const QColor kBottomLeft = Qt::blue;
inline const QColor kBottomRight = Qt::yellow;

// The picture as it is meant to be seen.
inline QImage UprightPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool right = x >= size.width() / 2;
            const bool bottom = y >= size.height() / 2;
            const QColor colour = bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
            image.setPixel(x, y, colour.rgb());
        }
    }
    return image;
}

// The pixels a camera stores for upright under EXIF orientation: stored
// pixel (sx, sy) shows upright pixel (ux, uy).
inline QImage StoredPixels(const QImage &upright, int orientation)
{
    const int w = upright.width();
    const int h = upright.height();
    const bool sideways = orientation >= 5;
    QImage stored(sideways ? QSize(h, w) : QSize(w, h), QImage::Format_RGB32);
    for (int sy = 0; sy < stored.height(); ++sy) {
        for (int sx = 0; sx < stored.width(); ++sx) {
            int ux = sx;
            int uy = sy;
            switch (orientation) {
            case 2: ux = w - 1 - sx; break;                   // first column is the right side
            case 3: ux = w - 1 - sx; uy = h - 1 - sy; break;  // first row is the bottom
            case 4: uy = h - 1 - sy; break;                   // first row is the bottom
            case 5: ux = sy; uy = sx; break;                  // first row is the left side
            case 6: ux = w - 1 - sy; uy = sx; break;          // first row is the right side
            case 7: ux = w - 1 - sy; uy = h - 1 - sx; break;  // right side, from the bottom
            case 8: ux = sy; uy = h - 1 - sx; break;          // left side, from the bottom
            default: break;
            }
            stored.setPixel(sx, sy, upright.pixel(ux, uy));
        }
    }
    return stored;
}

// Encoded image bytes with EXIF: orientation, DateTimeOriginal (when
// taken is valid) and, for JPEG, preview as the embedded thumbnail (when
// not null).
inline QByteArray WithExif(const QByteArray &encoded, const QImage &preview, int orientation,
                           const QDateTime &taken)
{
    std::unique_ptr<Exiv2::Image> image(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(encoded.constData()), long(encoded.size()))
            .release());
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Image.Make"] = "Pagora test camera";
    if (taken.isValid())
        exif["Exif.Photo.DateTimeOriginal"] = taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
    if (image->mimeType() == "image/jpeg" && !preview.isNull()) {
        QBuffer thumbnail;
        thumbnail.open(QIODevice::WriteOnly);
        preview.save(&thumbnail, "JPEG", 90);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumbnail.data().constData()),
                                                long(thumbnail.data().size()));
    }
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo &io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf bytes = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char *>(bytes.pData_), qsizetype(bytes.size_));
}

// The quadrant picture of upright size stored under orientation in format
// ("jpeg" at quality 95, or "png").
inline QByteArray OrientedPhoto(int orientation, const QSize &size, const char *format,
                                const QDateTime &taken = QDateTime(QDate(2024, 7, 14), QTime(10, 30, 0)))
{
    const QImage stored = StoredPixels(UprightPicture(size), orientation);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(stored);
    // Cameras embed a preview of the stored pixels, 160 pixels wide.
    return WithExif(buffer.data(), stored.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                    orientation, taken);
}

inline bool Near(QRgb a, const QColor &b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
           && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Whether image shows the quadrants upright, looked at a quarter of the
// way into each (so JPEG's blur at the borders does not count).
inline ::testing::AssertionResult HasQuadrants(const QImage &image, int tolerance = 40)
{
    if (image.isNull())
        return ::testing::AssertionFailure() << "no image";
    const int w = image.width();
    const int h = image.height();
    const struct {
        QPoint at;
        QColor colour;
        const char *name;
    } checks[] = {{{w / 4, h / 4}, kTopLeft, "red top left"},
                  {{3 * w / 4, h / 4}, kTopRight, "green top right"},
                  {{w / 4, 3 * h / 4}, kBottomLeft, "blue bottom left"},
                  {{3 * w / 4, 3 * h / 4}, kBottomRight, "yellow bottom right"}};
    for (const auto &check : checks) {
        const QRgb pixel = image.pixel(check.at);
        if (!Near(pixel, check.colour, tolerance))
            return ::testing::AssertionFailure()
                   << "expected " << check.name << ", found " << qPrintable(QColor(pixel).name()) << " at "
                   << check.at.x() << "," << check.at.y() << " of " << w << "x" << h;
    }
    return ::testing::AssertionSuccess();
}

} // namespace photofixtures
