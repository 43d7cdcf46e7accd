// Importing 200 photos of 12 megapixels (4000 x 3000 JPEG) into a project
// and the photo list: every file is copied into the project, its thumbnail
// made on the list's thread pool, and the list stays responsive. Reports
// the seconds until the last thumbnail arrived, the longest stall of the
// user-interface thread, and the peak resident memory during the import.
//
// Two sets of the same photos: "camera" ones carry the 160 x 120 preview
// every camera and phone embeds in its EXIF block, "plain" ones have no
// EXIF at all (the thumbnail then comes from a scaled decode). Beside them,
// vipsthumbnail makes 135-pixel thumbnails of the same 200 photos with two
// processes (both cores), and the ratio of the times is printed at the end.
//
// The photos are made once into a cache folder (PAGORA_BENCH_CACHE, or
// ~/.cache/pagora-bench) and reused by later runs.
//
//   bench/ui_photo_import_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QBuffer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <exiv2/exiv2.hpp>

#include "app/CKestrineProject.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPhotoImporter.h"
#include "ui/lists/CThumbnailPool.h"

namespace {

constexpr int kPhotoCount = 200;
const QSize kPhotoSize(4000, 3000);

QString CacheFolder()
{
    QString base = qEnvironmentVariable("PAGORA_BENCH_CACHE");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache/pagora-bench");
    return base + QStringLiteral("/photos-12mp/");
}

// Photo-like content: smooth gradients with some detail, so the JPEG has a
// realistic size (a few megabytes) rather than compressing to nothing.
QStringList CachedPhotos()
{
    const QString folder = CacheFolder();
    QDir().mkpath(folder);
    QStringList paths;
    QImage base;
    for (int i = 0; i < kPhotoCount; ++i) {
        const QString path = folder + QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        paths.append(path);
        if (QFile::exists(path))
            continue;
        if (base.isNull()) {
            std::fprintf(stderr, "Making %d photos of 12 megapixels in %s (once)...\n", kPhotoCount,
                         qPrintable(folder));
            base = QImage(kPhotoSize, QImage::Format_RGB32);
            quint32 noise = 0x9E3779B9u;
            for (int y = 0; y < base.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(base.scanLine(y));
                for (int x = 0; x < base.width(); ++x) {
                    // Sensor-like grain keeps the file at a camera's size.
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    const int grain = int(noise & 31) - 16;
                    line[x] = qRgb(std::clamp(((x / 16 + y / 24) & 0xFF) + grain, 0, 255),
                                   std::clamp(((y / 12) & 0xFF) + grain, 0, 255),
                                   std::clamp((((x * y) >> 12) & 0xFF) + grain, 0, 255));
                }
            }
        }
        QImage photo = base;
        QPainter painter(&photo);
        painter.fillRect(QRect(200 + i * 10, 300, 800, 600), QColor::fromHsv(i * 37 % 360, 200, 220));
        painter.end();
        photo.save(path, "JPEG", 90);
    }
    return paths;
}

// The same photos with the EXIF block of a camera: a capture time and a
// 160 x 120 preview of the photo.
QStringList CachedCameraPhotos()
{
    const QStringList plain = CachedPhotos();
    const QString folder = CacheFolder().chopped(1) + QStringLiteral("-camera/");
    QDir().mkpath(folder);
    QStringList paths;
    for (const QString &source : plain) {
        const QString path = folder + QFileInfo(source).fileName();
        paths.append(path);
        if (QFile::exists(path))
            continue;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        QBuffer preview;
        preview.open(QIODevice::WriteOnly);
        QImage::fromData(bytes).scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(&preview, "JPEG", 85);
        std::unique_ptr<Exiv2::Image> image(
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()))
                .release());
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Bench camera";
        exif["Exif.Photo.DateTimeOriginal"] = "2024:07:14 10:30:00";
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(preview.data().constData()),
                                                long(preview.data().size()));
        image->setExifData(exif);
        image->writeMetadata();
        Exiv2::BasicIo &io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(long(io.size()));
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(reinterpret_cast<const char *>(written.pData_), qsizetype(written.size_));
    }
    return paths;
}

// Seconds of the last runs, for the ratio printed at the end.
double g_importSeconds[2] = {0, 0}; // plain, camera
double g_vipsSeconds = 0;

long StatusKilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return std::atol(line.constData() + std::strlen(key));
    }
    return -1;
}

// Starts the peak resident size afresh (Linux 4.0 and later).
void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_ImportPhotos(benchmark::State &state)
{
    const bool camera = state.range(0) == 1;
    state.SetLabel(camera ? "camera photos (EXIF preview)" : "plain photos (no EXIF)");
    const QStringList photos = camera ? CachedCameraPhotos() : CachedPhotos();
    for (auto _ : state) {
        QTemporaryDir dir;
        CKestrineProject project;
        if (!project.Create(dir.path(), QStringLiteral("Bench"))) {
            state.SkipWithError("cannot create a project");
            return;
        }
        CImageListBox list;
        list.resize(190, 800);
        list.show();
        list.SetProject(&project);

        const long residentBefore = StatusKilobytes("VmRSS:");
        ResetPeak();
        // The longest time the event loop went without turning.
        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
        });
        ticker.start(1);
        sinceTick.start();

        QElapsedTimer clock;
        clock.start();
        auto *importer = new CPhotoImporter(&list, &project, photos);
        bool done = false;
        QObject::connect(importer, &CPhotoImporter::finished, [&] { done = true; });
        importer->Start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double seconds = clock.nsecsElapsed() / 1e9;
        ticker.stop();

        state.SetIterationTime(seconds);
        state.counters["photos"] = list.GetCount();
        state.counters["seconds"] = seconds;
        state.counters["longest_stall_ms"] = double(longestStall);
        state.counters["peak_rss_MB"] = StatusKilobytes("VmHWM:") / 1024.0;
        state.counters["rss_before_MB"] = residentBefore / 1024.0;
        g_importSeconds[camera ? 1 : 0] = seconds;
    }
}
BENCHMARK(BM_ImportPhotos)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The peer: vipsthumbnail (shrink-on-load) making 135-pixel thumbnails of
// the same 200 photos, two processes at once.
void BM_VipsThumbnail(benchmark::State &state)
{
    const QStringList photos = CachedPhotos();
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail not installed (apt-get install libvips-tools)");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir out;
        QElapsedTimer clock;
        clock.start();
        QProcess halves[2];
        for (int k = 0; k < 2; ++k) {
            QStringList arguments;
            for (int i = k; i < photos.size(); i += 2)
                arguments.append(photos[i]);
            arguments << QStringLiteral("--size") << QStringLiteral("135")
                      << QStringLiteral("-o") << out.path() + QStringLiteral("/%s.jpg");
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
            halves[k].setProcessEnvironment(environment);
            halves[k].start(vips, arguments);
        }
        for (QProcess &half : halves)
            half.waitForFinished(-1);
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        state.counters["thumbnails"] = double(QDir(out.path()).entryList(QDir::Files).size());
        g_vipsSeconds = seconds;
    }
}
BENCHMARK(BM_VipsThumbnail)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// For comparison: the same photos copied and added one after another on
// the interface thread (AddItem), which is one long stall.
void BM_ImportPhotosOnTheInterfaceThread(benchmark::State &state)
{
    const QStringList photos = CachedPhotos();
    for (auto _ : state) {
        QTemporaryDir dir;
        CKestrineProject project;
        if (!project.Create(dir.path(), QStringLiteral("Bench"))) {
            state.SkipWithError("cannot create a project");
            return;
        }
        CImageListBox list;
        list.resize(190, 800);
        list.show();
        ResetPeak();
        QElapsedTimer clock;
        clock.start();
        for (const QString &photo : photos)
            list.AddItem(project.ImportPhoto(photo));
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        state.counters["photos"] = list.GetCount();
        state.counters["seconds"] = seconds;
        state.counters["longest_stall_ms"] = seconds * 1000;
        state.counters["peak_rss_MB"] = StatusKilobytes("VmHWM:") / 1024.0;
    }
}
BENCHMARK(BM_ImportPhotosOnTheInterfaceThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The thumbnail of one 12-megapixel JPEG, as a pool thread makes it.
void BM_Thumbnail12MP(benchmark::State &state)
{
    const QString photo = CachedPhotos().front();
    for (auto _ : state)
        benchmark::DoNotOptimize(CThumbnailPool::MakeThumbnail(photo, QSize(180, 110)));
}
BENCHMARK(BM_Thumbnail12MP)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_vipsSeconds > 0) {
        for (int camera = 0; camera < 2; ++camera) {
            if (g_importSeconds[camera] > 0)
                std::printf("import of %s photos / vipsthumbnail: %.2f\n", camera ? "camera" : "plain",
                            g_importSeconds[camera] / g_vipsSeconds);
        }
    }
    return 0;
}
