#include "photos/UprightCopy.h"

#include <cstring>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include "photos/JpegCodec.h"
#include "photos/PhotoMetadata.h"
#include "publish/files/CNewFile.h"
#include "publish/files/FileHelpers.h"

namespace UprightCopy {

namespace {

// The largest photo file turned on import; a larger one is copied as it is.
constexpr qint64 kMaxTurnedBytes = qint64(256) << 20;
// A re-encoded JPEG keeps nearly all of the original's detail.
constexpr int kJpegQuality = 95;

bool WriteNew(const QString &target, const QByteArray &bytes)
{
    if (bytes.isEmpty() || !EnsureFolder(QFileInfo(target).absolutePath()))
        return false;
    CNewFile out(QFile::encodeName(target).toStdString());
    return out.Open() && out.Write(std::string_view(bytes.constData(), size_t(bytes.size())))
           && out.Commit(false);
}

// The photo decoded as stored, turned, and encoded again in format.
QByteArray ReEncoded(const QByteArray &bytes, const QByteArray &format, JpegCodec::Transform transform)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in, format);
    reader.setAutoTransform(false);
    const QImage stored = reader.read();
    if (stored.isNull())
        return QByteArray();
    // A new image: Qt would write the old one's text chunks (the EXIF of a
    // PNG among them) back.
    const QImage turned = JpegCodec::Apply(stored, transform);
    QImage upright(turned.size(), turned.format());
    for (int y = 0; y < turned.height(); ++y)
        std::memcpy(upright.scanLine(y), turned.constScanLine(y), size_t(turned.bytesPerLine()));
    upright.setColorTable(turned.colorTable());
    upright.setColorSpace(turned.colorSpace());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, format);
    if (format == "jpeg") {
        writer.setQuality(kJpegQuality);
        upright = upright.convertToFormat(upright.isGrayscale() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    } else if (format == "webp") {
        writer.setQuality(100); // lossless
    } else if (format == "tiff") {
        writer.setCompression(1); // LZW, lossless
    }
    return writer.write(upright) ? out.data() : QByteArray();
}

} // namespace

Result Write(const QString &source, const QString &target)
{
    QFile file;
    const PhotoMetadata::CFacts facts = PhotoMetadata::Read(source);
    const JpegCodec::Transform transform = JpegCodec::UprightingOf(facts.orientation);
    if (transform == JpegCodec::Transform::None || !OpenRegularFile(file, source, kMaxTurnedBytes))
        return CopyFileTo(target, source, false) ? Result::Copied : Result::Failed;

    const QByteArray bytes = file.readAll();
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&probe);
    if (format == "jpeg") {
        const QByteArray turned = JpegCodec::TransformLosslessly(bytes, transform);
        if (!turned.isEmpty())
            return WriteNew(target, PhotoMetadata::WithUprightExif(turned, bytes)) ? Result::Lossless
                                                                                   : Result::Failed;
    }
    // HEIC and AVIF readers turn their photos themselves; formats we cannot
    // write again are copied as they are.
    if (format != "jpeg" && format != "png" && format != "tiff" && format != "webp")
        return CopyFileTo(target, source, false) ? Result::Copied : Result::Failed;
    QByteArray upright = ReEncoded(bytes, format, transform);
    if (format == "jpeg" && !upright.isEmpty())
        upright = PhotoMetadata::WithUprightExif(upright, bytes);
    return WriteNew(target, upright) ? Result::ReEncoded : Result::Failed;
}

} // namespace UprightCopy
