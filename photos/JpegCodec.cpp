#include "photos/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <QTransform>

#include <jpeglib.h>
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

namespace {

// A libjpeg decompressor whose errors jump back to the call that set
// jump instead of ending the process, and whose warnings are not printed.
// The functions that set jump keep nothing with a destructor on their
// frames, so the jump skips no clean-up.
struct RowDecoder {
    RowDecoder()
    {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = [](j_common_ptr common) {
            std::longjmp(reinterpret_cast<ErrorJump *>(common->err)->jump, 1);
        };
        errors.manager.output_message = [](j_common_ptr) {};
        jpeg_create_decompress(&info);
    }
    ~RowDecoder() { jpeg_destroy_decompress(&info); }
    RowDecoder(const RowDecoder &) = delete;
    RowDecoder &operator=(const RowDecoder &) = delete;

    struct ErrorJump {
        jpeg_error_mgr manager; // first, so the library's pointer is this
        std::jmp_buf jump;
    };
    jpeg_decompress_struct info{};
    ErrorJump errors{};
};

// Reads the header and starts decoding at 1/denominator into RGB32's byte
// order with the accurate DCT, as tjDecompress2 does. False for no JPEG,
// CMYK, or a result over maxPixels.
bool StartRows(RowDecoder &decoder, const unsigned char *bytes, unsigned long size, int denominator,
               qint64 maxPixels, QSize *fullSize)
{
    jpeg_decompress_struct &info = decoder.info;
    if (setjmp(decoder.errors.jump))
        return false;
    jpeg_mem_src(&info, bytes, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0)
        return false;
    *fullSize = QSize(int(std::min<JDIMENSION>(info.image_width, INT_MAX)),
                      int(std::min<JDIMENSION>(info.image_height, INT_MAX)));
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return false;
    info.scale_num = 1;
    info.scale_denom = unsigned(denominator);
    info.dct_method = JDCT_ISLOW;
    info.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_calc_output_dimensions(&info);
    if (qint64(info.output_width) * info.output_height > maxPixels)
        return false;
    return jpeg_start_decompress(&info) == TRUE;
}

// Decodes rows [first, end) into bits (one line every stride bytes, row 0
// first), skipping the rows above. False when the data is broken beyond
// what the decoder makes good (a photo cut short is finished in grey).
bool ReadRows(RowDecoder &decoder, unsigned char *bits, qsizetype stride, JDIMENSION first, JDIMENSION end)
{
    jpeg_decompress_struct &info = decoder.info;
    if (setjmp(decoder.errors.jump))
        return false;
    if (first > 0 && jpeg_skip_scanlines(&info, first) != first)
        return false;
    while (info.output_scanline < end) {
        JSAMPROW lines[16];
        const JDIMENSION count = std::min<JDIMENSION>(16, end - info.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            lines[i] = bits + qsizetype(info.output_scanline + i) * stride;
        if (jpeg_read_scanlines(&info, lines, count) == 0)
            return false;
    }
    // The rest of the file is not read: the decoder is let go unfinished.
    return true;
}

} // namespace

QSize StoredSize(const QByteArray &jpeg)
{
    RowDecoder decoder;
    QSize full;
    if (!jpeg.isEmpty())
        StartRows(decoder, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), 8, 0, &full);
    return full;
}

QImage DecodeReduced(const QByteArray &jpeg, int denominator, QSize *fullSize, qint64 maxPixels, Rows rows)
{
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)
        return QImage();
    RowDecoder decoder;
    QSize full;
    const bool started = !jpeg.isEmpty() && StartRows(decoder, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()),
                                                      denominator, maxPixels, &full);
    if (fullSize && full.isValid())
        *fullSize = full;
    if (!started)
        return QImage();
    const int width = int(decoder.info.output_width);
    const int height = int(decoder.info.output_height);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    const int first = std::clamp(rows.first, 0, height - 1);
    const int end = std::clamp(rows.end, first + 1, height);
    unsigned char *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    if (!ReadRows(decoder, bits, stride, JDIMENSION(first), JDIMENSION(end)))
        return QImage();
    const qsizetype rowBytes = qsizetype(width) * 4;
    for (int y = 0; y < first; ++y)
        std::memcpy(bits + y * stride, bits + first * stride, size_t(rowBytes));
    for (int y = end; y < height; ++y)
        std::memcpy(bits + y * stride, bits + (end - 1) * stride, size_t(rowBytes));
    return image;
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
