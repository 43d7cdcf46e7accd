// A full HTML publish, as a user runs it: `pagora publish ALBUM --type html`
// on a 20-page album of 1200 x 900 pages, four panels a page, each showing
// a 4000 x 3000 JPEG photo. Includes opening the project, rendering every
// page on the worker, setting.xml and the viewer files. Reports seconds per
// page, to set beside export_bench's rendering-only figure. The album is
// made and saved once in a temporary folder.
//
//   bench/publish_bench [--benchmark_filter=...]

#include <memory>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/BenchSupport.h"
#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/IPhotoList.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"

namespace {

constexpr int kPages = 20;
constexpr int kPhotos = 8;

// The album saved as a project file, as the program would leave it.
struct SavedAlbum {
    SavedAlbum()
    {
        CKestrineProject project;
        project.Create(dir.path(), QStringLiteral("Bench"));
        project.SetPageWidth(1200);
        project.SetPageHeight(900);
        CPlainPhotoList photos;
        for (int i = 0; i < kPhotos; ++i) {
            const QString path = project.PhotosFolder() + QStringLiteral("photo%1.jpg").arg(i);
            bench::MakePhoto(i).save(path, "JPEG", 90);
            photos.AddPhoto(path);
        }
        CLayout layout;
        for (int i = 0; i < 4; ++i) {
            auto panel = std::make_unique<CPanelGeometry>();
            panel->SetAttribute(QStringLiteral("left"), QString::number(0.5 * (i % 2)));
            panel->SetAttribute(QStringLiteral("top"), QString::number(0.5 * (i / 2)));
            panel->SetAttribute(QStringLiteral("width"), QStringLiteral("0.5"));
            panel->SetAttribute(QStringLiteral("height"), QStringLiteral("0.5"));
            panel->SetAttribute(QStringLiteral("LM"), QStringLiteral("1"));
            panel->SetAttribute(QStringLiteral("TM"), QStringLiteral("1"));
            panel->SetAttribute(QStringLiteral("RM"), QStringLiteral("-2"));
            panel->SetAttribute(QStringLiteral("BM"), QStringLiteral("-2"));
            layout.AppendPanel(std::move(panel));
        }
        CPageItem::Settings settings;
        settings.pageSize = QSize(1200, 900);
        settings.frameSize = 5;
        settings.margin = 4;
        settings.frameColor = 0xFF202020;
        settings.backgroundColor = 0xFFFFFFFF;
        CPlainPageOwner owner;
        CPageCollection pages(&owner);
        for (int p = 0; p < kPages; ++p) {
            const QString path = project.NewPagePath();
            std::unique_ptr<CPageItem> page =
                CPageItem::Create(&layout, &owner, &project, path, QSize(), settings);
            for (int i = 0; i < 4; ++i)
                page->Layout().PanelAt(i)->SetPhoto(photos.PhotoAt((p * 4 + i) % kPhotos));
            owner.AppendKey(path);
            pages.Insert(std::move(page));
        }
        saved = project.Save(&photos, &pages);
        file = project.ProjectFile();
    }

    QTemporaryDir dir;
    QString file;
    bool saved = false;
};

void PublishHtml(benchmark::State &state)
{
    static SavedAlbum album;
    if (!album.saved) {
        state.SkipWithError("the album could not be saved");
        return;
    }
    const QString pagora = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/pagora");
    QTemporaryDir out;
    // The publish runs in a child process: its CPU time is the figure that
    // does not depend on how busy the machine is.
    const double cpuBefore = bench::ChildCpuSeconds();
    for (auto _ : state) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(pagora, {QStringLiteral("publish"), album.file, QStringLiteral("--type"),
                               QStringLiteral("html"), QStringLiteral("--out"), out.path(),
                               state.range(0) ? QStringLiteral("--hidpi") : QStringLiteral("--no-hidpi")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("pagora publish failed");
            return;
        }
    }
    state.counters["s_per_page"] =
        benchmark::Counter(double(kPages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_s_per_page"] =
        (bench::ChildCpuSeconds() - cpuBefore) / (double(kPages) * double(state.iterations()));
}
// 0: the pages and their strip thumbnails; 1: also each page at twice its
// size (the photos have the pixels for it), as an HTML publish does by default.
BENCHMARK(PublishHtml)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
