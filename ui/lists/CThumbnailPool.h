#pragma once

// The photo list's thumbnails: a photo fitted into a thumbnail box, made at
// once or decoded on a bounded pool of threads and handed back to the
// user-interface thread.
//
// Decode and the destructor belong to the user-interface thread; the decodes
// run on the pool; MakeThumbnail is safe on any thread.

#include <functional>
#include <memory>

#include <QImage>
#include <QSize>
#include <QString>

class QObject;
class QThreadPool;

class CThumbnailPool {
public:
    // The grey around a fitted photo.
    static constexpr quint32 kBackgroundColour = 0xFF646464;

    CThumbnailPool();
    // Queued decodes are dropped; running ones finish first.
    ~CThumbnailPool();
    CThumbnailPool(const CThumbnailPool &) = delete;
    CThumbnailPool &operator=(const CThumbnailPool &) = delete;

    // The thumbnail of a photo file for a box: the photo fitted into it
    // (never enlarged), centred on the thumbnail grey, decoding only the
    // pixels shown. Null when the file is not a readable image.
    static QImage MakeThumbnail(const QString &path, const QSize &box);
    // A photo file decoded small enough to cover cover (never enlarged),
    // with how far it is reduced from the file's pixels; a null image when
    // the file is not a readable image. Safe on any thread.
    static QImage ReducedPhoto(const QString &path, const QSize &cover, double *scale);

    // Makes path's thumbnail for box on the pool and hands it (null when the
    // photo cannot be decoded) to deliver on the user-interface thread,
    // unless context (an object of that thread) is gone by then.
    void Decode(QObject *context, const QString &path, const QSize &box,
                std::function<void(const QImage &)> deliver);
    // Runs make on the pool and hands its image to deliver in the same way.
    void Run(QObject *context, std::function<QImage()> make, std::function<void(const QImage &)> deliver);
    // Runs work on the pool and what it returns on the user-interface
    // thread, unless context is gone by then.
    void Run(QObject *context, std::function<std::function<void()>()> work);

private:
    std::unique_ptr<QThreadPool> m_pool;
};
