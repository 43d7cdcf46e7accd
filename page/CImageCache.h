#pragma once

// The decoded photos of the active page, keyed by path (exact and
// case-sensitive). Painting and panning take their bitmaps from here so that
// a photo file is read and decoded once while its page is shown; the page
// empties the cache when another page becomes active and the renderer prunes
// it to the active page's photos after every full rendering.
//
// User-interface thread only: the publish worker loads its photos itself.

#include <unordered_map>

#include <QImage>
#include <QString>
#include <QStringList>

class QImageReader;

class CImageCache {
public:
    // The process-wide cache the panels and the renderer share.
    static CImageCache &Instance();

    // The decoded photo of path, loading it on first use. None for an empty
    // path or a file no reader can decode; a failed load is not remembered,
    // so the next call tries again. The pointer stays valid until the next
    // Prune, Clear, Remove or Replace.
    const QImage *Get(const QString &path);

    // Stores image under path unless path is cached already.
    void Put(const QString &path, const QImage &image);
    // Stores image under path, replacing what was cached there.
    void Replace(const QString &path, const QImage &image);
    // Drops the entry of path, if any.
    void Remove(const QString &path);

    void Clear();
    // Drops every entry whose path is not in inUse; an empty list clears all.
    void Prune(const QStringList &inUse);

    bool Contains(const QString &path) const;
    int Count() const { return int(m_images.size()); }
    // How many files were decoded since the cache was made (hits excluded).
    int DecodeCount() const { return m_decodes; }

    // Decodes a photo file the way the cache does, without caching it: first
    // by the file's name and content, then by trying every reader on the
    // content alone, so that a file whose extension lies (a turned photo
    // written as BMP over a ".jpg") still loads. The result is fully decoded
    // in a format QPainter draws quickly; null when nothing can read it.
    static QImage LoadPhoto(const QString &path);

    // The largest photo decoded, in pixels: 2^27 (134 megapixels, 512 MB as
    // 32-bit pixels), room for the photos of 100-megapixel medium-format
    // cameras. A larger image is refused like an unreadable file rather than
    // allowed to exhaust memory.
    static constexpr qint64 kMaxPhotoPixels = qint64(1) << 27;
    // size can be decoded: known, not empty and at most kMaxPhotoPixels.
    static bool IsDecodableSize(const QSize &size);
    // Checks the size in a photo file's header before any pixel is decoded:
    // false when it declares a photo too large. A reader that cannot tell
    // the size is left to Qt's allocation limit, which the cache raises at
    // start-up from Qt's default (some 34 megapixels) to fit the largest
    // photo. Other readers of photos (thumbnails) call it too.
    static bool PrepareReader(QImageReader &reader);

private:
    struct Hash {
        size_t operator()(const QString &s) const noexcept { return qHash(s); }
    };
    std::unordered_map<QString, QImage, Hash> m_images;
    int m_decodes = 0;
};
