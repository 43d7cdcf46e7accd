/*
 * Decodes a TGA file held in memory. Read parses the 18-byte header and refuses kinds, sizes and
 * depths it does not handle. A Decoder then moves a single position through the bytes, first over
 * the colour map and then over the pixels, so ReadColourMap has to run before Decode. A failure at
 * any step gives a null image, not a partly filled one.
 */
#include "page/CTgaReader.h"

#include <cstdint>

#include "page/CImageCache.h"

namespace {

constexpr int kHeaderSize = 18;

struct Header {
    int idLength;
    int colourMapType;
    int imageType;
    int mapFirst;
    int mapLength;
    int mapEntryBits;
    int width;
    int height;
    int pixelBits;
    int descriptor;
};

// Low byte first: 0x80 0x02 gives 640.
int U16(const uchar *p)
{
    return p[0] | (p[1] << 8);
}

// One pixel value of 1 to 4 bytes, little-endian, to an opaque colour.
QRgb TrueColour(const uchar *p, int bytes)
{
    switch (bytes) {
    case 2: {
        const int v = U16(p);
        // Five bits widen to eight by repeating their top three bits below, so 31 becomes 255 and
        // 16 becomes 132. The topmost of the 16 bits is ignored.
        const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return qRgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    case 3:
    case 4:
        return qRgb(p[2], p[1], p[0]);
    default:
        return qRgb(p[0], p[0], p[0]);
    }
}

class Decoder {
public:
    Decoder(const Header &h, const uchar *data, qsizetype size, qsizetype offset)
        : m_h(h), m_data(data), m_size(size), m_pos(offset)
    {
    }

    bool ReadColourMap()
    {
        // A true-colour or grey file may carry a map too; it is read all the same, because that
        // moves m_pos on to the pixels.
        if (m_h.colourMapType != 1)
            return true;
        const int bytes = (m_h.mapEntryBits + 7) / 8;
        // An unusable entry size or a map running past the data is accepted only when the map has
        // no entries.
        if (bytes < 2 || bytes > 4 || m_pos + qsizetype(m_h.mapLength) * bytes > m_size)
            return m_h.mapLength == 0;
        m_map.reserve(m_h.mapLength);
        for (int i = 0; i < m_h.mapLength; ++i, m_pos += bytes)
            m_map.append(TrueColour(m_data + m_pos, bytes));
        return true;
    }

    QImage Decode()
    {
        const int base = m_h.imageType & 7;
        // Bit 3 marks run-length data and the low three bits the kind, so type 10 is run-length
        // true colour.
        const bool rle = m_h.imageType & 8;
        m_pixelBytes = (m_h.pixelBits + 7) / 8;
        const bool mapped = base == 1;
        if (mapped && (m_map.isEmpty() || (m_pixelBytes != 1 && m_pixelBytes != 2)))
            return QImage();
        if (base == 2 && (m_pixelBytes < 2 || m_pixelBytes > 4))
            return QImage();
        if (base == 3 && m_pixelBytes != 1 && m_pixelBytes != 2)
            return QImage();

        // Refuse before allocating when the data cannot hold the pixels.
        const qint64 pixels = qint64(m_h.width) * m_h.height;
        const qint64 remaining = m_size - m_pos;
        // A packet covers at most 128 pixels and takes a header byte plus at least one pixel
        // value: 300 pixels of 3 bytes need 3 packets, so 12 bytes.
        const qint64 least = rle ? (pixels + 127) / 128 * (1 + m_pixelBytes) : pixels * m_pixelBytes;
        if (least > remaining)
            return QImage();

        QImage image(m_h.width, m_h.height, QImage::Format_RGB32);
        if (image.isNull())
            return QImage();
        const bool topDown = m_h.descriptor & 0x20;
        const bool rightToLeft = m_h.descriptor & 0x10;

        qint64 done = 0;
        while (done < pixels) {
            int count = 1;
            bool repeat = false;
            if (rle) {
                if (m_pos >= m_size)
                    return QImage();
                const uchar packet = m_data[m_pos++];
                // The low seven bits hold the count less one: 0x83 repeats one colour over 4
                // pixels, 0x03 is followed by 4 separate ones.
                count = (packet & 0x7F) + 1;
                repeat = packet & 0x80;
            }
            QRgb colour = 0;
            // Position comes from the running total, so a packet may cross row ends; what it holds
            // beyond the last pixel is dropped.
            for (int i = 0; i < count && done < pixels; ++i, ++done) {
                if (!repeat || i == 0) {
                    if (!NextColour(mapped, &colour))
                        return QImage();
                }
                const int row = int(done / m_h.width);
                const int col = int(done % m_h.width);
                const int y = topDown ? row : m_h.height - 1 - row;
                const int x = rightToLeft ? m_h.width - 1 - col : col;
                reinterpret_cast<QRgb *>(image.scanLine(y))[x] = colour;
            }
        }
        return image;
    }

private:
    bool NextColour(bool mapped, QRgb *colour)
    {
        if (m_pos + m_pixelBytes > m_size)
            return false;
        const uchar *p = m_data + m_pos;
        m_pos += m_pixelBytes;
        if (mapped) {
            // The map is stored from 0, while file indices start at mapFirst: with mapFirst 16,
            // value 20 picks entry 4.
            const int index = (m_pixelBytes == 2 ? U16(p) : p[0]) - m_h.mapFirst;
            if (index < 0 || index >= m_map.size())
                return false;
            *colour = m_map[index];
        } else if ((m_h.imageType & 7) == 3) {
            *colour = qRgb(p[0], p[0], p[0]); // grey, or grey then alpha
        } else {
            *colour = TrueColour(p, m_pixelBytes);
        }
        return true;
    }

    // A reference, so the header must outlive the decoder.
    const Header &m_h;
    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_pos;
    int m_pixelBytes = 0;
    QList<QRgb> m_map;
};

} // namespace

QImage CTgaReader::Read(const QByteArray &data)
{
    if (data.size() < kHeaderSize)
        return QImage();
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const Header h{p[0], p[1], p[2], U16(p + 3), U16(p + 5), p[7],
                   U16(p + 12), U16(p + 14), p[16], p[17]};
    const int base = h.imageType & 7;
    // Lets through 1 to 3 and their run-length forms 9 to 11.
    if ((h.imageType & ~8) != base || base < 1 || base > 3)
        return QImage();
    if (h.colourMapType > 1 || (base == 1 && h.colourMapType != 1))
        return QImage();
    if (!CImageCache::IsDecodableSize(QSize(h.width, h.height)))
        return QImage();
    if (h.pixelBits != 8 && h.pixelBits != 15 && h.pixelBits != 16 && h.pixelBits != 24 &&
        h.pixelBits != 32)
        return QImage();

    // An image id longer than the data puts the start past the end; Decode then finds too few
    // bytes remaining and refuses.
    Decoder decoder(h, p, data.size(), kHeaderSize + h.idLength);
    if (!decoder.ReadColourMap())
        return QImage();
    return decoder.Decode();
}
