// Publishing's rendering step: a 20-page album of 1200 x 900 pages, four
// panels a page, each showing a 4000 x 3000 JPEG photo, exported page by
// page (PrepareExportBitmap + ExportPage) as JPEG at quality 100. Reports
// seconds per page. The album is made once in a temporary folder. Also the
// decode of a photo cropped to its panel, whole and only the rows shown.
//
//   bench/export_bench [--benchmark_filter=...]

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include "bench/BenchAlbum.h"
#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "page/CBitmapHolder.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"
#include "photos/JpegCodec.h"

namespace {

constexpr int kPages = 20;
constexpr int kPhotos = 8;

struct AlbumFixture {
    AlbumFixture()
    {
        project.Create(dir.path(), QStringLiteral("Bench"));
        out = project.PublishLocation();
        QStringList photos;
        for (int i = 0; i < kPhotos; ++i) {
            const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            bench::MakePhoto(i).save(path, "JPEG", 90);
            photos.append(path);
        }
        const CLayout layout = bench::TwoByTwoLayout();
        CPageItem::Settings settings;
        settings.pageSize = QSize(1200, 900);
        settings.frameSize = 5;
        settings.margin = 4;
        settings.frameColor = 0xFF202020;
        settings.backgroundColor = 0xFFFFFFFF;
        for (int p = 0; p < kPages; ++p) {
            const QString path = project.NewPagePath();
            owner.AppendKey(path);
            pages.push_back(CPageItem::Create(&layout, &owner, &project, path, QSize(), settings));
            for (int i = 0; i < 4; ++i)
                pages.back()->Layout().PanelAt(i)->SetPhoto(photos[(p * 4 + i) % kPhotos]);
        }
    }

    QTemporaryDir dir;
    CKestrineProject project;
    QString out; // where the pages are written
    CPlainPageOwner owner;
    std::vector<std::unique_ptr<CPageItem>> pages;
};

AlbumFixture &Album()
{
    static AlbumFixture album;
    return album;
}

void ExportAlbum(benchmark::State &state)
{
    AlbumFixture &album = Album();
    int failed = 0;
    for (auto _ : state) {
        for (const auto &page : album.pages) {
            CPageRenderer::PrepareExportBitmap(*page);
            failed += CPageRenderer::ExportPage(*page, album.out, CBitmapHolder::kJpeg) ? 0 : 1;
        }
        CPageRenderer::ExportBitmap().Release();
    }
    if (failed)
        state.SkipWithError("a page was not written");
    state.counters["s_per_page"] =
        benchmark::Counter(double(kPages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ExportAlbum)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// An upright 3000 x 4000 photo in a wide 579 x 429 panel (an anchors' page
// panel) shows 56 % of its rows: decoded at a quarter, whole (as a PDF page
// needs it) against only the rows the page shows.
void DecodeUprightPhotoForAWidePanel(benchmark::State &state)
{
    static const QByteArray jpeg = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        bench::MakePhoto(3).transformed(QTransform().rotate(90)).save(&buffer, "JPEG", 90);
        return bytes;
    }();
    JpegCodec::Rows rows;
    if (state.range(0) == 1) {
        const int shown = 750 * 429 / 579;
        rows = {(1000 - shown) / 2 - 3, (1000 + shown) / 2 + 3};
    }
    for (auto _ : state) {
        const QImage image = JpegCodec::DecodeReduced(jpeg, 4, nullptr, qint64(1) << 28, rows);
        if (image.size() != QSize(750, 1000))
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(state.range(0) == 1 ? "shown rows" : "whole photo");
}
BENCHMARK(DecodeUprightPhotoForAWidePanel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Album(); // made before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
