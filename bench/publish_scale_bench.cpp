// How publishing grows with the album: `pagora publish ALBUM --type plain
// --format jpg` on albums of 20, 200 and 1,000 pages (1200 x 900, four
// panels a page) in a child process, printing pages per second and the
// child's peak resident memory. The photos are 80 distinct 4000 x 3000
// JPEGs, used in turn, so a page rarely meets a photo an earlier page
// decoded; they are made once into a cache folder
// ($PAGORA_BENCH_CACHE, default /tmp/pagora-bench-cache) and linked into each
// album.
//
//   bench/publish_scale_bench [--benchmark_filter=...]

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "bench/BenchSupport.h"

// Measures whole runs of the publishing program, from process start to exit. A photo cache is
// filled first, then an album folder is written with links into it, and both happen before the
// timed loop. Each timed run spawns the program on that album and collects the child's resource
// use as it is reaped. The child gets this process's environment through environ, including the
// platform setting main makes.
extern char **environ;

namespace {

constexpr int kPhotos = 80;

// The result ends in a slash, so callers append a file name directly.
QString CacheFolder()
{
    const QString set = qEnvironmentVariable("PAGORA_BENCH_CACHE");
    return (set.isEmpty() ? QDir::tempPath() + QStringLiteral("/pagora-bench-cache") : set)
           + QStringLiteral("/photos-4000x3000-v2/");
}

// The marker file is written last, so an interrupted run leaves none and the next run makes all
// the photos again. Only the marker is checked: a change to kPhotos or to the photos themselves
// needs a new folder name in CacheFolder.
bool EnsurePhotos()
{
    const QString folder = CacheFolder();
    if (QFile::exists(folder + QStringLiteral(".complete")))
        return true;
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < kPhotos; ++i)
        if (!bench::MakePhoto(i).save(folder + QStringLiteral("photo%1.jpg").arg(i), "JPEG", 90))
            return false;
    QFile done(folder + QStringLiteral(".complete"));
    return done.open(QIODevice::WriteOnly);
}

// The album's project file as the program writes it, pages with a 2 x 2
// layout and no snapshots (the publish draws every page).
bool WriteAlbum(const QString &folder, int pages, QString *projectFile)
{
    if (!QDir(folder).mkpath(QStringLiteral("Photos")) || !QDir(folder).mkpath(QStringLiteral("Pages"))
        || !QDir(folder).mkpath(QStringLiteral("Publish")))
        return false;
    for (int i = 0; i < kPhotos; ++i) {
        const QString name = QStringLiteral("photo%1.jpg").arg(i);
        // Linking fails if the name already exists, so folder must be a fresh one.
        if (!QFile::link(CacheFolder() + name, folder + QStringLiteral("/Photos/") + name))
            return false;
    }
    // One row a panel, holding l, t, lm and tm; r and b are the same for all four. The margins are
    // 1 at the page's outer edge and 0.5 between panels.
    static const char *const places[4][4] = {
        {"0", "0", "1", "1"}, {"0.5", "0", "0.5", "1"}, {"0", "0.5", "1", "0.5"}, {"0.5", "0.5", "0.5", "0.5"}};
    QByteArray xml = "<?xml version=\"1.0\"?>\n<KestrineSolution>\n<Project Name=\"Scale\" PageWidth=\"1200\" "
                     "PageHeight=\"900\" PanelMargin=\"6\" FrameSize=\"6\" BackgroundColor=\"4281346096\" "
                     "FrameColor=\"4294967295\"/>\n<Pages>\n";
    for (int p = 0; p < pages; ++p) {
        xml += "<Page File=\"$(ProjectDirectory)Pages\\" + QByteArray::number(1000 + p)
               + ".pag\" Activate=\"false\" UseCanvasDirectly=\"false\" PageWidth=\"1200\" PageHeight=\"900\" "
                 "FrameColor=\"4294967295\" FrameSize=\"6\" BackgroundColor=\"4281346096\" PannelMargin=\"6\">\n"
                 "<Layout ID=\"4\">\n";
        // Photos go round in fours: page 0 takes 0 to 3, page 19 takes 76 to 79 and page 20 starts
        // again at 0. At 20 pages each photo is used once, at 1,000 pages 50 times.
        for (int k = 0; k < 4; ++k)
            xml += QByteArray("<Panel l=\"") + places[k][0] + "\" t=\"" + places[k][1] + "\" r=\"0.5\" b=\"0.5\" lm=\""
                   + places[k][2] + "\" tm=\"" + places[k][3]
                   + "\" rm=\"-1.5\" bm=\"-1.5\" PhotoFile=\"$(ProjectDirectory)Photos\\photo"
                   + QByteArray::number((p * 4 + k) % kPhotos) + ".jpg\"/>\n";
        xml += "</Layout>\n<Widgets/>\n</Page>\n";
    }
    xml += "</Pages>\n<Images>\n";
    for (int i = 0; i < kPhotos; ++i)
        xml += "<Image Source=\"$(ProjectDirectory)Photos\\photo" + QByteArray::number(i) + ".jpg\"/>\n";
    xml += "</Images>\n</KestrineSolution>\n";
    *projectFile = folder + QStringLiteral("/Scale.kst");
    QFile out(*projectFile);
    return out.open(QIODevice::WriteOnly) && out.write(xml) == xml.size();
}

// Runs the program with arguments and waits; the child's own resource use
// (peak resident memory, CPU time) lands in usage.
bool RunChild(const QStringList &arguments, rusage *usage)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(QFile::encodeName(a));
    // These pointers lead into bytes, which must stay alive and unchanged until the spawn; the
    // list ends with a null pointer, as posix_spawn requires.
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is dropped; the child's error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // No PATH search is done, so the first argument must be a path to the program. Failure comes
    // back as the return value.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    // wait4 reports this child alone. A total over all children would carry the peak of a large
    // album into later runs.
    if (wait4(pid, &status, 0, usage) != pid)
        return false;
    // A child ended by a signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PublishPlain(benchmark::State &state)
{
    const int pages = int(state.range(0));
    if (!EnsurePhotos()) {
        state.SkipWithError("the photos could not be made");
        return;
    }
    QTemporaryDir album;
    QString project;
    if (!WriteAlbum(album.path(), pages, &project)) {
        state.SkipWithError("the album could not be written");
        return;
    }
    const QString pagora = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/pagora");
    double cpu = 0;
    long peakKb = 0;
    for (auto _ : state) {
        // A new output folder each run, so no run finds earlier pages; making and removing it
        // falls within the timing.
        QTemporaryDir out;
        rusage usage{};
        if (!RunChild({pagora, QStringLiteral("publish"), project, QStringLiteral("--type"), QStringLiteral("plain"),
                       QStringLiteral("--format"), QStringLiteral("jpg"), QStringLiteral("--out"), out.path()},
                      &usage)) {
            state.SkipWithError("pagora publish failed");
            return;
        }
        // Microseconds are summed before dividing, so no carry is needed: 3 s + 1 s and 400,000 +
        // 700,000 µs give 5.1 s.
        cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
               + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    const double runs = double(state.iterations());
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * runs, benchmark::Counter::kIsRate);
    state.counters["cpu_s_per_page"] = cpu / (double(pages) * runs);
    state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
}
BENCHMARK(PublishPlain)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
