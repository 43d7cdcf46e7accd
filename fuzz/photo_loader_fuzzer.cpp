// Photos are outside input: any file the user adds, or a project file
// names, is decoded by the image cache (Qt's readers by the name, then by
// the content, then our TGA reader), by the photo list's thumbnail decode
// at a reduced size, and by a publish, which decodes a JPEG at a reduction
// and only the rows a page shows. Neither may crash, read outside the file, or decode a
// photo larger than the program accepts, whatever the bytes and whatever
// the extension says.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>

#include "page/CImageCache.h"
#include "photos/JpegCodec.h"
#include "ui/lists/CThumbnailPool.h"

namespace {

// The first byte picks the name's extension: readers are chosen by it first.
const char *const kExtensions[] = {".jpg", ".png", ".tga", ".bmp", ".gif", ".tif",
                                   ".webp", ".svg", ".ico", ".pag", ""};
constexpr size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];

// The photo list's thumbnail box.
const QSize kThumbnailBox(190, 110);

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Memory-backed when the system has it: every input is written as a file.
// Never destroyed, so that the exit handler removing it can still read it.
const QString &Folder()
{
    static const QString *folder = [] {
        const QString base = ::access("/dev/shm", W_OK) == 0 ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto *path = new QString(base + QStringLiteral("/photo_loader_fuzzer-%1/").arg(getpid()));
        QDir().mkpath(*path);
        std::atexit([] { QDir(Folder()).removeRecursively(); });
        return path;
    }();
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // SVG and other readers draw text; that needs the GUI side of Qt.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Readers report damaged files as warnings; they are expected here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return -1;
    const QString path = Folder() + QStringLiteral("photo") + QLatin1String(kExtensions[data[0] % kExtensionCount]);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        if (file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1)) != qint64(size - 1))
            std::abort();
    }

    CImageCache &cache = CImageCache::Instance();
    if (const QImage *photo = cache.Get(path)) {
        Check(!photo->isNull());
        Check(CImageCache::IsDecodableSize(photo->size()));
        Check(photo->format() == QImage::Format_RGB32 || photo->format() == QImage::Format_ARGB32_Premultiplied);
        // The cache hands out the same decode again.
        Check(cache.Get(path) == photo);
    }
    cache.Clear();

    const QImage thumbnail = CThumbnailPool::MakeThumbnail(path, kThumbnailBox);
    Check(thumbnail.isNull() || thumbnail.size() == kThumbnailBox);

    // The first byte also picks the reduction and the rows.
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const int denominator = 1 << (data[0] % 4);
    const JpegCodec::Rows rows{int(data[0] % 16) - 4, int(data[0] / 4)};
    QSize full;
    const QImage reduced = JpegCodec::DecodeReduced(bytes, denominator, &full, qint64(1) << 24, rows);
    Check(JpegCodec::StoredSize(bytes) == full);
    if (!reduced.isNull()) {
        Check(reduced.format() == QImage::Format_RGB32);
        Check(reduced.size() == QSize((full.width() + denominator - 1) / denominator,
                                      (full.height() + denominator - 1) / denominator));
    }

    QFile::remove(path);
    return 0;
}
