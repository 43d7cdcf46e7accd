#pragma once

// HEIC and AVIF photos made by the tests themselves with libheif's encoders,
// as a phone writes them: four coloured quadrants, so that the colours, the
// orientation and any scaling can be checked on the decoded pixels. Tests
// that use it link libheif (PkgConfig::LIBHEIF).

#include <cstdlib>
#include <cstring>
#include <memory>

#include <QImage>
#include <QPainter>
#include <QString>

#include <libheif/heif.h>

#include <gtest/gtest.h>

namespace heif_fixture {

// The quadrants of FourQuadrants(), as stored.
constexpr QRgb kTopLeft = 0xFFE01010;     // red
constexpr QRgb kTopRight = 0xFF10C010;    // green
constexpr QRgb kBottomLeft = 0xFF1010E0;  // blue
constexpr QRgb kBottomRight = 0xFFF0F0F0; // near white

inline QImage FourQuadrants(QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, QColor::fromRgb(kTopLeft));
    painter.fillRect(w, 0, size.width() - w, h, QColor::fromRgb(kTopRight));
    painter.fillRect(0, h, w, size.height() - h, QColor::fromRgb(kBottomLeft));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor::fromRgb(kBottomRight));
    return image;
}

// The centre of each quadrant of an image of size, for sampling away from
// the seams that lossy coding and chroma subsampling blur.
inline QPoint TopLeftCentre(QSize size) { return {size.width() / 4, size.height() / 4}; }
inline QPoint TopRightCentre(QSize size) { return {size.width() * 3 / 4, size.height() / 4}; }
inline QPoint BottomLeftCentre(QSize size) { return {size.width() / 4, size.height() * 3 / 4}; }
inline QPoint BottomRightCentre(QSize size) { return {size.width() * 3 / 4, size.height() * 3 / 4}; }

inline bool HasEncoder(heif_compression_format compression)
{
    return heif_have_encoder_for_format(compression) != 0;
}

// Encodes image lossily at quality 90 into path; orientation is written as
// the file's irot/imir boxes, which a reader applies on decoding. Returns
// libheif's reason on failure, an empty string on success.
inline QString WriteHeif(const QImage &image, const QString &path,
                         heif_compression_format compression = heif_compression_HEVC,
                         heif_orientation orientation = heif_orientation_normal)
{
    // Set up once and left so, as the plugin does (see CHeifPlugin).
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    Q_UNUSED(initialised);
    auto fail = [](const heif_error &error) { return QString::fromUtf8(error.message ? error.message : "failed"); };

    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), &heif_context_free);
    heif_encoder *rawEncoder = nullptr;
    heif_error error = heif_context_get_encoder_for_format(context.get(), compression, &rawEncoder);
    if (error.code != heif_error_Ok)
        return fail(error);
    std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(rawEncoder, &heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 90);

    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_image *rawImage = nullptr;
    error = heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage);
    if (error.code != heif_error_Ok)
        return fail(error);
    std::unique_ptr<heif_image, decltype(&heif_image_release)> pixels(rawImage, &heif_image_release);
    error = heif_image_add_plane(pixels.get(), heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    if (error.code != heif_error_Ok)
        return fail(error);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(pixels.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);

    std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(
        heif_encoding_options_alloc(), &heif_encoding_options_free);
    options->image_orientation = orientation;
    error = heif_context_encode_image(context.get(), pixels.get(), encoder.get(), options.get(), nullptr);
    if (error.code != heif_error_Ok)
        return fail(error);
    error = heif_context_write_to_file(context.get(), path.toUtf8().constData());
    if (error.code != heif_error_Ok)
        return fail(error);
    return {};
}

// Whether a decoded colour is within tolerance of the one encoded (HEVC
// and AV1 are lossy).
inline ::testing::AssertionResult Near(QRgb actual, QRgb expected, int tolerance = 24)
{
    if (std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
}

} // namespace heif_fixture
