#include "photos/JpegCodec.h"

#include <QTransform>

#include <turbojpeg.h>

namespace JpegCodec {

namespace {

// Frees a libjpeg-turbo handle on every way out.
struct CHandle {
    explicit CHandle(tjhandle h) : handle(h) {}
    ~CHandle()
    {
        if (handle)
            tjDestroy(handle);
    }
    CHandle(const CHandle &) = delete;
    CHandle &operator=(const CHandle &) = delete;
    tjhandle handle;
};

int TransformOperation(Transform transform)
{
    switch (transform) {
    case Transform::None: return TJXOP_NONE;
    case Transform::MirrorHorizontal: return TJXOP_HFLIP;
    case Transform::Rotate180: return TJXOP_ROT180;
    case Transform::MirrorVertical: return TJXOP_VFLIP;
    case Transform::Transpose: return TJXOP_TRANSPOSE;
    case Transform::Rotate90: return TJXOP_ROT90;
    case Transform::Transverse: return TJXOP_TRANSVERSE;
    case Transform::Rotate270: return TJXOP_ROT270;
    }
    return TJXOP_NONE;
}

const unsigned char *Bytes(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

} // namespace

Transform UprightingOf(int orientation)
{
    switch (orientation) {
    case 2: return Transform::MirrorHorizontal;
    case 3: return Transform::Rotate180;
    case 4: return Transform::MirrorVertical;
    case 5: return Transform::Transpose;
    case 6: return Transform::Rotate90;
    case 7: return Transform::Transverse;
    case 8: return Transform::Rotate270;
    default: return Transform::None;
    }
}

bool SwapsSides(Transform transform)
{
    return transform == Transform::Transpose || transform == Transform::Rotate90
           || transform == Transform::Transverse || transform == Transform::Rotate270;
}

QImage Apply(const QImage &image, Transform transform)
{
    // The diagonal mirrors are a quarter turn followed by a mirror.
    switch (transform) {
    case Transform::None: return image;
    case Transform::MirrorHorizontal: return image.mirrored(true, false);
    case Transform::Rotate180: return image.mirrored(true, true);
    case Transform::MirrorVertical: return image.mirrored(false, true);
    case Transform::Transpose: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case Transform::Rotate90: return image.transformed(QTransform().rotate(90));
    case Transform::Transverse: return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case Transform::Rotate270: return image.transformed(QTransform().rotate(270));
    }
    return image;
}

QByteArray TransformLosslessly(const QByteArray &jpeg, Transform transform)
{
    CHandle transformer(tjInitTransform());
    if (!transformer.handle || jpeg.isEmpty())
        return QByteArray();
    tjtransform operation {};
    operation.op = TransformOperation(transform);
    // Refused rather than trimmed when partial blocks would move.
    operation.options = TJXOPT_PERFECT;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    QByteArray result;
    if (tjTransform(transformer.handle, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), 1, &out,
                    &outSize, &operation, 0) == 0)
        result = QByteArray(reinterpret_cast<const char *>(out), qsizetype(outSize));
    tjFree(out);
    return result;
}

namespace {

// The photo's stored size and whether libjpeg-turbo can give it as RGB
// (not CMYK: the caller's general reader can).
bool ReadHeader(tjhandle decoder, const QByteArray &jpeg, QSize *size)
{
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourSpace = 0;
    if (jpeg.isEmpty()
        || tjDecompressHeader3(decoder, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), &width, &height,
                               &subsampling, &colourSpace)
               != 0
        || width <= 0 || height <= 0)
        return false;
    *size = QSize(width, height);
    return colourSpace != TJCS_CMYK && colourSpace != TJCS_YCCK;
}

// RGB32 is 0xffRRGGBB in native order: B, G, R, X bytes on little-endian
// machines.
int Rgb32PixelFormat()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
}

// The same bytes with the fourth as alpha: the decoder fills it with 0xFF,
// which RGB32 wants there.
int OpaqueRgb32PixelFormat()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRA : TJPF_ARGB;
}

// Decodes jpeg at decoded (one of its scaling factors' sizes) straight into
// an RGB32 image; flags as tjDecompress2 takes them.
QImage DecodeInto(tjhandle decoder, const QByteArray &jpeg, const QSize &decoded, qint64 maxPixels, int flags)
{
    if (qint64(decoded.width()) * decoded.height() > maxPixels)
        return QImage();
    QImage image(decoded, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    if (tjDecompress2(decoder, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), image.bits(),
                      decoded.width(), int(image.bytesPerLine()), decoded.height(), OpaqueRgb32PixelFormat(),
                      flags)
            != 0
        && tjGetErrorCode(decoder) == TJERR_FATAL)
        return QImage();
    return image;
}

} // namespace

QImage DecodeScaled(const QByteArray &jpeg, const QSize &box, QSize *fullSize, qint64 maxPixels)
{
    CHandle decoder(tjInitDecompress());
    QSize full;
    const bool rgb = decoder.handle && ReadHeader(decoder.handle, jpeg, &full);
    if (fullSize && full.isValid())
        *fullSize = full;
    if (!rgb)
        return QImage();

    const QSize wanted = box.isEmpty() ? full : full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    int factorCount = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&factorCount);
    QSize decoded = full;
    for (int i = 0; factors && i < factorCount; ++i) {
        const QSize scaled(TJSCALED(full.width(), factors[i]), TJSCALED(full.height(), factors[i]));
        if (scaled.width() >= wanted.width() && scaled.height() >= wanted.height()
            && qint64(scaled.width()) * scaled.height() < qint64(decoded.width()) * decoded.height())
            decoded = scaled;
    }
    return DecodeInto(decoder.handle, jpeg, decoded, maxPixels, TJFLAG_FASTDCT);
}

QImage DecodeReduced(const QByteArray &jpeg, int denominator, QSize *fullSize, qint64 maxPixels)
{
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)
        return QImage();
    CHandle decoder(tjInitDecompress());
    QSize full;
    const bool rgb = decoder.handle && ReadHeader(decoder.handle, jpeg, &full);
    if (fullSize && full.isValid())
        *fullSize = full;
    if (!rgb)
        return QImage();
    const tjscalingfactor factor{1, denominator};
    return DecodeInto(decoder.handle, jpeg, QSize(TJSCALED(full.width(), factor), TJSCALED(full.height(), factor)),
                      maxPixels, 0);
}

QByteArray EncodeBest(const QImage &image, int quality)
{
    if (image.isNull() || quality < 1 || quality > 100)
        return QByteArray();
    const QImage pixels = (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    CHandle encoder(tjInitCompress());
    if (!encoder.handle || pixels.isNull())
        return QByteArray();
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    QByteArray result;
    if (tjCompress2(encoder.handle, pixels.constBits(), pixels.width(), int(pixels.bytesPerLine()), pixels.height(),
                    Rgb32PixelFormat(), &out, &outSize, TJSAMP_444, quality, 0)
        == 0)
        result = QByteArray(reinterpret_cast<const char *>(out), qsizetype(outSize));
    tjFree(out);
    return result;
}

} // namespace JpegCodec
