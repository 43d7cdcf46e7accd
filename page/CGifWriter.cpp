/*
 * Writes an image as a single-frame GIF through giflib, after reducing it to an opaque, dithered
 * palette of at most 256 colours. Failures after the file is opened are gathered in ok, so that
 * the file is still closed and the colour map freed.
 */
#include "page/CGifWriter.h"

#include <algorithm>
#include <vector>

#include <QFile>

#include <gif_lib.h>

bool CGifWriter::Write(const QImage &image, const QString &path)
{
    // GIF stores width and height in 16 bits.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF || path.isEmpty())
        return false;
    // GIF has no partial transparency: flatten to opaque colours first.
    const QImage indexed = image.convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    if (indexed.isNull())
        return false;
    const QList<QRgb> table = indexed.colorTable();
    // giflib wants a power-of-two table; unused entries stay black.
    int tableSize = 2;
    while (tableSize < table.size())
        tableSize *= 2;
    // The exponent of the table size: 200 colours give a table of 256 and 8 bits.
    int bits = 1;
    while ((1 << bits) < tableSize)
        ++bits;

    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return false;
    ColorMapObject *map = GifMakeMapObject(tableSize, nullptr);
    bool ok = map != nullptr;
    if (ok) {
        for (int i = 0; i < tableSize; ++i) {
            const QRgb c = i < table.size() ? table[i] : 0;
            map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        }
        const int w = indexed.width(), h = indexed.height();
        // giflib needs the screen descriptor, then the image descriptor, then the rows.
        ok = EGifPutScreenDesc(gif, w, h, bits, 0, map) == GIF_OK
             && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        std::vector<GifPixelType> line(static_cast<size_t>(w));
        for (int y = 0; ok && y < h; ++y) {
            // Only w bytes are copied, as QImage pads its rows; giflib also wants a writable
            // buffer.
            const uchar *row = indexed.constScanLine(y);
            std::copy(row, row + w, line.begin());
            ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
        }
    }
    // Closing writes the trailer and the last buffered bytes, so an error here fails the write
    // too.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    if (map)
        GifFreeMapObject(map);
    return ok;
}
