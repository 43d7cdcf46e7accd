// A print-ready PDF, as a user makes it: `pagora publish ALBUM --type pdf`
// at 300 pixels per inch on a 20-page album of A4 landscape pages (3508 x
// 2480), four panels a page, each showing one of sixteen 4000 x 3000 JPEG
// photos (12 megapixels). Includes opening the project, decoding and drawing
// every page on the publish workers and writing the PDF. Reports the time a
// page and the PDF's size, which must stay under 60 MB. The album is made
// and saved once in a temporary folder.
//
//   bench/pdf_bench

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/BenchAlbum.h"

namespace {

constexpr int kPages = 20;
constexpr int kPhotos = 16;
// A4 landscape at 300 pixels per inch.
constexpr int kPageWidth = 3508;
constexpr int kPageHeight = 2480;

constexpr double kLargestPdfMegabytes = 60;

void PublishPdf(benchmark::State &state)
{
    static bench::SavedAlbum album(QSize(kPageWidth, kPageHeight), 15, 12, kPages, kPhotos);
    if (!album.saved) {
        state.SkipWithError("the album could not be saved");
        return;
    }
    const QString pagora = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/pagora");
    QTemporaryDir out;
    const QString pdf = out.path() + QStringLiteral("/PDF/Bench.pdf");
    const double cpuBefore = bench::ChildCpuSeconds();
    for (auto _ : state) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(pagora, {QStringLiteral("publish"), album.file, QStringLiteral("--type"), QStringLiteral("pdf"),
                               QStringLiteral("--dpi"), QStringLiteral("300"), QStringLiteral("--out"), out.path()});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("pagora publish failed");
            return;
        }
    }
    const double megabytes = double(QFileInfo(pdf).size()) / (1024 * 1024);
    state.counters["pdf_MB"] = megabytes;
    state.counters["s_per_page"] =
        benchmark::Counter(double(kPages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_s_per_page"] =
        (bench::ChildCpuSeconds() - cpuBefore) / (double(kPages) * double(state.iterations()));
    if (!(megabytes > 0) || megabytes >= kLargestPdfMegabytes)
        state.SkipWithError("the PDF is not under 60 MB");
}
BENCHMARK(PublishPdf)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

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
