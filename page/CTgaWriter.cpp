/*
 * Builds a complete TGA file in memory, then writes it in one go. Encode lays down an 18-byte
 * header, the pixels and a 26-byte footer. Write checks for an empty result before opening the
 * file, so an image that cannot be encoded leaves an existing file untouched.
 */
#include "page/CTgaWriter.h"

#include <QFile>

namespace {

void PutLe16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

} // namespace

QByteArray CTgaWriter::Encode(const QImage &image)
{
    // Width and height are stored in 16-bit fields.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return {};
    const bool alpha = image.hasAlphaChannel();
    // Both formats can be read as QRgb rows, and ARGB32 undoes any premultiplied alpha.
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = pixels.width(), h = pixels.height();
    const int bytes = alpha ? 4 : 3;

    QByteArray out;
    out.reserve(18 + qsizetype(w) * h * bytes + 26);
    out.append(char(0));         // no image id
    out.append(char(0));         // no colour map
    out.append(char(2));         // uncompressed true colour
    out.append(5, char(0));      // colour map specification
    PutLe16(out, 0);             // x origin
    PutLe16(out, 0);             // y origin
    PutLe16(out, w);
    PutLe16(out, h);
    out.append(char(bytes * 8));
    out.append(char(alpha ? 8 : 0)); // alpha bits; origin bottom-left
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            if (alpha)
                out.append(char(qAlpha(row[x])));
        }
    }
    out.append(8, char(0)); // no extension or developer area
    // The 17 characters leave out the closing zero, which is appended next.
    out.append("TRUEVISION-XFILE.", 17);
    out.append(char(0));
    return out;
}

bool CTgaWriter::Write(const QImage &image, const QString &path)
{
    const QByteArray bytes = Encode(image);
    if (bytes.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Buffered bytes may still fail to go out, so the flush counts towards success.
    return file.write(bytes) == bytes.size() && file.flush();
}
