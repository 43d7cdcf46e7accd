// A full HTML publish, as a user runs it: `pagora publish ALBUM --type html`
// on a 20-page album of 1200 x 900 pages, four panels a page, each showing
// a 4000 x 3000 JPEG photo. Includes opening the project, rendering every
// page on the worker, setting.xml and the viewer files. Reports seconds per
// page, to set beside export_bench's rendering-only figure. The album is
// made and saved once in a temporary folder.
//
//   bench/publish_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/BenchAlbum.h"

namespace {

constexpr int kPages = 20;
constexpr int kPhotos = 8;

void PublishHtml(benchmark::State &state)
{
    static bench::SavedAlbum album(QSize(1200, 900), 5, 4, kPages, kPhotos);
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
