#pragma once

// Owner of one bitmap: the canvas cache, the export bitmap, page snapshots
// read back from disk, temporary images. A holder makes a solid bitmap, takes
// one over, or reads an image file, and writes its bitmap as an image file by
// format code: 1 BMP, 2 GIF, 3 JPEG (24 bits unless grey, quality 100), 4 PNG,
// 6 TIFF, 7 TGA.
//
// Not locked: each holder is used by one thread at a time.

#include <QImage>
#include <QString>

class CBitmapHolder {
public:
    enum Format { kBmp = 1, kGif = 2, kJpeg = 3, kPng = 4, kTiff = 6, kTga = 7 };

    // Pages are drawn at 96 dots per inch whatever the screen's resolution:
    // a note's text, set in points, takes the same pixels on screen, in the
    // window's export and from `pagora publish`.
    static constexpr int kPageDotsPerMetre = 3780;
    static void HoldPageResolution(QImage &image);

    explicit CBitmapHolder(bool owns = true) : m_owns(owns) {}
    ~CBitmapHolder();
    CBitmapHolder(const CBitmapHolder &) = delete;
    CBitmapHolder &operator=(const CBitmapHolder &) = delete;

    // A 32-bit RGB bitmap of the size filled with the colour (0xAARRGGBB,
    // alpha ignored: the bitmap is opaque). False for an empty or
    // unallocatable size.
    bool CreateSolid(int width, int height, quint32 colour);
    // Takes image over (converted to a 32-bit format if needed).
    bool Attach(const QImage &image);
    // Reads the image file (a page snapshot) as 32-bit premultiplied ARGB,
    // without applying any orientation it records. False when it cannot be
    // read.
    bool LoadFromFile(const QString &path);
    // True when path is a regular file whose header reads as an image Qt
    // can decode; nothing beyond the header is read.
    static bool HasImageHeader(const QString &path);
    // Gives the bitmap up.
    void Release();
    // Writes the bitmap as format (see the class comment). False when there
    // is no bitmap, no path, an unknown format, or the write fails.
    bool SaveToFile(const QString &path, int format) const;

    bool IsValid() const { return !m_bitmap.isNull(); }
    int Width() const { return m_bitmap.width(); }
    int Height() const { return m_bitmap.height(); }
    QSize Size() const { return m_bitmap.size(); }
    QImage &Image() { return m_bitmap; }
    const QImage &Image() const { return m_bitmap; }
    // Whether some pixel is not fully opaque.
    bool HasAlpha() const { return m_hasAlpha; }
    bool Owns() const { return m_owns; }
    void SetOwns(bool owns) { m_owns = owns; }

    // The image as format writes it (the JPEG and GIF conversions), without
    // writing it; exposed for the writers' tests.
    static bool WriteImage(const QImage &image, const QString &path, int format);

private:
    QImage m_bitmap;
    bool m_owns = true;
    bool m_hasAlpha = false;
};
