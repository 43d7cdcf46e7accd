#pragma once

// JPEG work done without a full decode, through libjpeg-turbo: the eight
// lossless transforms (quarter turns and mirrors, on whole blocks only) and
// decoding at the smallest DCT scale that still covers a box.
//
// Pure functions of their bytes; safe on any thread.

#include <climits>

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace JpegCodec {

// What is done to the stored pixels, named as EXIF orientations name them:
// the transform that makes a photo with orientation N upright is
// UprightingOf(N).
enum class Transform {
    None,
    MirrorHorizontal,
    Rotate180,
    MirrorVertical,
    Transpose,  // mirror along the top-left to bottom-right diagonal
    Rotate90,   // clockwise
    Transverse, // mirror along the top-right to bottom-left diagonal
    Rotate270,  // clockwise
};

// The transform that turns a photo stored with EXIF orientation (1..8)
// upright; None for 1 and for values out of range.
Transform UprightingOf(int orientation);

// Whether the transform swaps width and height.
bool SwapsSides(Transform transform);

// transform applied to a decoded image.
QImage Apply(const QImage &image, Transform transform);

// transform applied to JPEG bytes without decoding them, markers (EXIF
// included) kept. Empty when the photo is not made of whole blocks in the
// direction the transform moves (no lossless result) or is no JPEG.
QByteArray TransformLosslessly(const QByteArray &jpeg, Transform transform);

// Decodes jpeg at the smallest of libjpeg-turbo's scaling factors whose
// result still covers box (keeping the aspect ratio), so a 12-megapixel
// photo's thumbnail costs a fraction of a full decode. *fullSize (if given)
// receives the photo's stored size. Null when the bytes are no JPEG or the
// result would be larger than maxPixels.
QImage DecodeScaled(const QByteArray &jpeg, const QSize &box, QSize *fullSize = nullptr,
                    qint64 maxPixels = qint64(1) << 28);

// The stored size of a JPEG, read from its header; invalid when the bytes
// are no JPEG. CMYK photos have one too (DecodeReduced declines them).
QSize StoredSize(const QByteArray &jpeg);

// Rows [first, end) of a decoded image.
struct Rows {
    int first = 0;
    int end = INT_MAX;
};

// Decodes jpeg at 1/denominator (1, 2, 4 or 8) of its stored size, each
// side rounded up, straight into RGB32 with the accurate DCT: what a
// published page draws from. *fullSize (if given) receives the stored size.
// Null when the bytes are no JPEG (or CMYK) or the result would be larger
// than maxPixels.
//
// Only the rows asked for are decoded (the ones a page shows of a photo
// cropped to its panel): the file is read no further than their end, and
// the rows above them are only skipped through. The image still has the
// whole reduced size; each row outside repeats the nearest decoded one.
QImage DecodeReduced(const QByteArray &jpeg, int denominator, QSize *fullSize = nullptr,
                     qint64 maxPixels = qint64(1) << 28, Rows rows = {});

// image (any format; alpha is dropped) as a baseline JPEG at quality with
// full-resolution colour (4:4:4), encoded from its pixels as they are.
// Empty when it cannot be encoded.
QByteArray EncodeBest(const QImage &image, int quality);

} // namespace JpegCodec
