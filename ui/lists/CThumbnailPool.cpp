#include "ui/lists/CThumbnailPool.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include "app/base/ThreadHandOff.h"
#include "page/CImageCache.h"
#include "photos/JpegCodec.h"
#include "photos/PhotoMetadata.h"
#include "publish/files/FileHelpers.h"

namespace {

// Does one piece of work on the pool and hands what follows it to the
// user-interface thread. The pool waits for its tasks when it goes, so
// whoever made the request and owns the pool outlives every task.
class CThumbnailTask final : public QRunnable {
public:
    CThumbnailTask(QObject *context, std::function<std::function<void()>()> work)
        : m_context(context), m_work(std::move(work))
    {
    }

    void run() override
    {
        handoff::Received();
        // Dropped if the context has gone by the time it is delivered.
        handoff::Post(m_context, m_work());
    }

private:
    QObject *m_context;
    std::function<std::function<void()>()> m_work;
};

// The largest size of size that fits into box, never larger than size.
QSize Fitted(const QSize &size, const QSize &box)
{
    return (size.width() <= box.width() && size.height() <= box.height())
               ? size
               : size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// A decoded photo in a 32-bit format: one of 1 bit, a palette, grey levels
// or 16 bits a channel would otherwise be scaled and drawn as a bitmap mask
// or in the wrong colours.
QImage Drawable(const QImage &photo)
{
    if (photo.isNull() || photo.format() == QImage::Format_RGB32
        || photo.format() == QImage::Format_ARGB32_Premultiplied)
        return photo;
    return photo.convertToFormat(photo.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// The photo of known size read by reader, fitted into box.
QImage ScaledRead(QImageReader &reader, const QSize &size, const QSize &box)
{
    const QSize fitted = Fitted(size, box);
    // Only JPEG decodes smaller for less; the other readers decode whole
    // and scale, and some (PNG) scale a 1-bit image into black: done here
    // once the photo is in 32 bits.
    if (fitted != size && reader.format() == "jpeg")
        reader.setScaledSize(fitted);
    QImage photo = Drawable(reader.read());
    if (!photo.isNull() && photo.size() != fitted)
        photo = photo.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return photo;
}

// A JPEG's thumbnail the cheap way, fitted into box: the preview the camera
// embedded when it is at least as large as the thumbnail and shows the
// whole photo (its sides in the photo's proportions), else a decode at the
// smallest DCT scale that covers the thumbnail. Null when neither works.
QImage JpegThumbnail(const QString &path, QFile &file, const QSize &size, const QSize &box)
{
    const QSize fitted = Fitted(size, box);
    const QImage preview = PhotoMetadata::Read(path, true).thumbnail;
    if (!preview.isNull() && preview.width() >= fitted.width() && preview.height() >= fitted.height()
        && std::abs(double(preview.width()) / preview.height() - double(size.width()) / size.height())
               < 0.02 * double(size.width()) / size.height())
        return preview.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!file.seek(0))
        return QImage();
    const QImage decoded = JpegCodec::DecodeScaled(file.readAll(), fitted);
    if (decoded.isNull())
        return QImage();
    return decoded.size() == fitted ? decoded
                                    : decoded.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

CThumbnailPool::CThumbnailPool() : m_pool(std::make_unique<QThreadPool>())
{
    handoff::Prepare();
    // Decoding is disk and CPU bound; a few threads keep the disk busy
    // without holding many full-size decodes in memory at once.
    m_pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
}

CThumbnailPool::~CThumbnailPool()
{
    // Queued decodes are dropped; running ones finish, and their results
    // (posted to the context) die with it.
    m_pool->clear();
    m_pool->waitForDone();
}

void CThumbnailPool::Decode(QObject *context, const QString &path, const QSize &box,
                            std::function<void(const QImage &)> deliver)
{
    Run(context, [path, box] { return MakeThumbnail(path, box); }, std::move(deliver));
}

void CThumbnailPool::Run(QObject *context, std::function<QImage()> make,
                         std::function<void(const QImage &)> deliver)
{
    Run(context, [make = std::move(make), deliver = std::move(deliver)]() -> std::function<void()> {
        return [deliver, image = make()] { deliver(image); };
    });
}

void CThumbnailPool::Run(QObject *context, std::function<std::function<void()>()> work)
{
    auto *task = new CThumbnailTask(context, std::move(work));
    handoff::Sent();
    m_pool->start(task);
}

QImage CThumbnailPool::ReducedPhoto(const QString &path, const QSize &cover, double *scale)
{
    *scale = 1.0;
    QFile file(path);
    if (cover.isEmpty() || !OpenRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(false); // the panels show photos as stored
    if (!CImageCache::PrepareReader(reader))
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    const double factor = std::min(1.0, std::max(double(cover.width()) / size.width(),
                                                 double(cover.height()) / size.height()));
    const QSize reduced(std::max(1, int(std::ceil(size.width() * factor))),
                        std::max(1, int(std::ceil(size.height() * factor))));
    QImage photo;
    if (reader.format() == "jpeg" && file.seek(0))
        photo = JpegCodec::DecodeScaled(file.readAll(), reduced);
    if (photo.isNull()) {
        file.seek(0);
        QImageReader again(&file);
        again.setAutoTransform(false);
        photo = ScaledRead(again, size, reduced);
    }
    photo = Drawable(photo);
    if (photo.isNull())
        return {};
    *scale = double(photo.width()) / size.width();
    return photo;
}

QImage CThumbnailPool::MakeThumbnail(const QString &path, const QSize &box)
{
    if (box.isEmpty())
        return {};
    // Only a regular file: a FIFO would block the pool's thread for good.
    QFile file(path);
    if (!OpenRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(false); // the panels show photos as stored
    // A photo the panels would refuse as too large stays out of the list.
    if (!CImageCache::PrepareReader(reader))
        return {};
    QImage photo;
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty() && reader.format() == "jpeg") {
        photo = JpegThumbnail(path, file, size, box);
        if (photo.isNull()) {
            // A JPEG libjpeg-turbo cannot decode (CMYK): Qt's reader, afresh.
            file.seek(0);
            QImageReader again(&file, "jpeg");
            again.setAutoTransform(false);
            photo = ScaledRead(again, size, box);
        }
    } else if (size.isValid() && !size.isEmpty()) {
        photo = ScaledRead(reader, size, box);
    } else {
        // A reader that cannot tell the size first decodes the whole image.
        photo = Drawable(reader.read());
        if (!photo.isNull() && (photo.width() > box.width() || photo.height() > box.height()))
            photo = photo.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (photo.isNull())
        return {};
    QImage thumbnail(box, QImage::Format_RGB32);
    thumbnail.fill(QColor::fromRgba(QRgb(kBackgroundColour)));
    QPainter painter(&thumbnail);
    painter.drawImage(QPoint((box.width() - photo.width()) / 2, (box.height() - photo.height()) / 2),
                      photo);
    return thumbnail;
}
