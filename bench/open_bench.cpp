// Opening projects of 20, 200 and 1,000 pages whose pages all have their
// snapshot files: reading the project file, making the pages and their
// layouts, and, for a page list with thumbnails, taking each page's
// thumbnail from its snapshot; the command line (no page list) only checks
// that each snapshot is still an image. No photo may be decoded (each
// page's four panels show 12-megapixel JPEGs); the run stops with an error
// if one is. And saving such an album.
//
//   bench/open_bench [--benchmark_filter=...]

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageThumbnailCache.h"
#include "page/IPageOwner.h"

namespace {

constexpr int kPhotos = 16;

// The album on disk: photos, snapshot files (one file's bytes under every
// page's name, as hard links, so that a thousand pages take no more disk)
// and the project file.
struct Album {
    explicit Album(int pageCount)
    {
        root = dir.path() + QStringLiteral("/Big/");
        for (const char *sub : {"Photos", "Pages", "Publish"})
            QDir().mkpath(root + QLatin1String(sub));
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(qRgb(90, 120, 150));
        for (int i = 1; i <= kPhotos; ++i)
            photo.save(root + QStringLiteral("Photos/%1.jpg").arg(i), "JPEG", 90);
        // The canvas-size rendering the editor left beside each page.
        QImage snapshot(800, 600, QImage::Format_RGB32);
        snapshot.fill(qRgb(30, 40, 50));
        const QString first = root + QStringLiteral("Pages/first.bmp");
        snapshot.save(first, "BMP");
        QByteArray xml = "<?xml version=\"1.0\"?>\n<KestrineSolution>\n"
                         "<Project Name=\"Big\" PageWidth=\"1200\" PageHeight=\"900\" PanelMargin=\"6\" "
                         "FrameSize=\"6\" BackgroundColor=\"4281346096\" FrameColor=\"4294967295\" "
                         "PublishLocation=\"$(ProjectDirectory)Publish\\\"/>\n<Pages>\n";
        const char *places[4][4] = {{"0", "0", "1", "1"}, {"0.5", "0", "0.5", "1"},
                                    {"0", "0.5", "1", "0.5"}, {"0.5", "0.5", "0.5", "0.5"}};
        for (int p = 0; p < pageCount; ++p) {
            const QByteArray name = QByteArray::number(1000 + p) + ".pag";
            const QString page = root + QStringLiteral("Pages/") + QString::fromLatin1(name);
            if (::link(QFile::encodeName(first).constData(), QFile::encodeName(page).constData()) != 0)
                snapshot.save(page, "BMP");
            xml += "<Page File=\"$(ProjectDirectory)Pages\\" + name
                   + "\" Activate=\"false\" UseCanvasDirectly=\"true\" PageWidth=\"1200\" PageHeight=\"900\" "
                     "FrameColor=\"4294967295\" FrameSize=\"6\" BackgroundColor=\"4281346096\" "
                     "PannelMargin=\"6\">\n<Layout ID=\"4\">\n";
            for (const auto &at : places)
                xml += QByteArray("<Panel l=\"") + at[0] + "\" t=\"" + at[1] + "\" r=\"0.5\" b=\"0.5\" lm=\""
                       + at[2] + "\" tm=\"" + at[3] + "\" rm=\"-1.5\" bm=\"-1.5\" "
                         "PhotoFile=\"$(ProjectDirectory)Photos\\"
                       + QByteArray::number((p * 4 + int(&at - places)) % kPhotos + 1) + ".jpg\"/>\n";
            xml += "</Layout>\n<Widgets>\n<Widget Type=\"WidgetText\" Left=\"10\" Top=\"10\" Right=\"300\" "
                   "Bottom=\"60\" ForeColor=\"4278190080\" Text=\"Page " + QByteArray::number(p + 1)
                   + "\" FontName=\"Arial\" FontSize=\"14\" AlginStyle=\"1\" ST_VW=\"1200\" ST_VH=\"900\" "
                     "ST_WW=\"1200\" ST_WH=\"900\"/>\n</Widgets>\n</Page>\n";
        }
        xml += "</Pages>\n<Images>\n";
        for (int i = 1; i <= kPhotos; ++i)
            xml += "<Image Source=\"$(ProjectDirectory)Photos\\" + QByteArray::number(i) + ".jpg\"/>\n";
        xml += "</Images>\n</KestrineSolution>\n";
        file = root + QStringLiteral("Big.kst");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(xml);
    }
    QTemporaryDir dir;
    QString root, file;
};

// The window's page list: thumbnails of its box.
class CListOwner final : public CPlainPageOwner {
public:
    QSize ThumbnailSize() const override { return QSize(120, 90); }
};

const Album &AlbumOf(int pages)
{
    static std::map<int, std::unique_ptr<Album>> albums;
    std::unique_ptr<Album> &album = albums[pages];
    if (!album)
        album = std::make_unique<Album>(pages);
    return *album;
}

template <class Owner>
void OpenProject(benchmark::State &state)
{
    const int count = int(state.range(0));
    const Album &album = AlbumOf(count);
    const int decodesBefore = CImageCache::Instance().DecodeCount();
    for (auto _ : state) {
        Owner owner;
        CPageCollection pages(&owner);
        CPlainPhotoList photos;
        CKestrineProject project;
        if (!project.Open(&pages, album.file, &photos) || pages.Count() != count) {
            state.SkipWithError("the project did not open with all its pages");
            return;
        }
        state.PauseTiming();
        pages.DeleteAll(false);
        state.ResumeTiming();
    }
    if (CImageCache::Instance().DecodeCount() != decodesBefore) {
        std::fprintf(stderr, "opening decoded %d photos\n", CImageCache::Instance().DecodeCount() - decodesBefore);
        std::exit(1);
    }
    state.counters["pages"] = count;
    state.counters["per_page_us"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OpenForTheCommandLine(benchmark::State &state) { OpenProject<CPlainPageOwner>(state); }
void BM_OpenWithPageThumbnails(benchmark::State &state) { OpenProject<CListOwner>(state); }
// Saving the opened album after a change: the project file (every page's
// element) written whole; no page's snapshot is written by the model (the
// window writes the shown page's only). With kept thumbnails (the page list
// drew some from photos) saving also works out which of them the pages
// still show.
void SaveProject(benchmark::State &state, bool keptThumbnails)
{
    const int count = int(state.range(0));
    const Album &album = AlbumOf(count);
    CListOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    CKestrineProject project;
    if (!project.Open(&pages, album.file, &photos) || pages.Count() != count) {
        state.SkipWithError("the project did not open with all its pages");
        return;
    }
    const QString kept = project.PagesFolder() + CPageThumbnailCache::FolderName();
    if (keptThumbnails && !QDir().mkpath(kept)) {
        state.SkipWithError("no thumbnail folder");
        return;
    }
    for (auto _ : state) {
        project.SetModified(true);
        if (!project.Save(&photos, &pages)) {
            state.SkipWithError("the project could not be saved");
            break;
        }
    }
    pages.DeleteAll(false);
    if (keptThumbnails)
        QDir(kept).removeRecursively();
    state.counters["pages"] = count;
}
void BM_SaveProject(benchmark::State &state) { SaveProject(state, false); }
void BM_SaveProjectKeepingThumbnails(benchmark::State &state) { SaveProject(state, true); }

BENCHMARK(BM_OpenForTheCommandLine)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_OpenWithPageThumbnails)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SaveProject)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SaveProjectKeepingThumbnails)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
