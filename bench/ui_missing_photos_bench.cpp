// Opening an album whose photos are all missing (their folder was moved):
// reading the project file, filling the photo list with every photo kept
// as a placeholder, looking up which are missing (a stat each) and making
// the message that lists them. The number of photos is the argument; the
// window must not stall for long even at a million.
//
//   bench/ui_missing_photos_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CProjectFileReader.h"
#include "app/IPageList.h"
#include "app/PhotoRelink.h"
#include "ui/lists/CImageListBox.h"

namespace {

class CNoPages final : public IPageList {
public:
    void SaveAll(pugi::xml_node, const CKestrineProject &) override {}
    void LoadAll(pugi::xml_node, CKestrineProject &) override {}
};

QString WriteAlbum(const QString &folder, int photos)
{
    const QString root = folder + QStringLiteral("/Moved/");
    for (const char *sub : {"Photos", "Pages", "Publish"})
        QDir().mkpath(root + QLatin1String(sub));
    QByteArray xml = "<?xml version=\"1.0\"?>\n<KestrineSolution>\n<Project Name=\"Moved\" PageWidth=\"800\" "
                     "PageHeight=\"600\" PanelMargin=\"2\" FrameSize=\"5\" BackgroundColor=\"4294967295\" "
                     "FrameColor=\"4294967295\" PublishLocation=\"$(ProjectDirectory)Publish\\\"/>\n<Pages/>\n"
                     "<Images>\n";
    for (int i = 0; i < photos; ++i)
        xml += "<Image Source=\"$(ProjectDirectory)Photos\\Gone\\" + QByteArray::number(i) + ".jpg\"/>\n";
    xml += "</Images>\n</KestrineSolution>\n";
    const QString file = root + QStringLiteral("Moved.kst");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size())
        return QString();
    return file;
}

// Reads the album into a photo list (user-interface thread in the window).
void FillPhotoList(const QString &file, CImageListBox &list, benchmark::State &state)
{
    CProjectFileReader reader;
    CKestrineProject project;
    CNoPages pages;
    if (!reader.Read(file) || !project.Load(reader, &pages, &list))
        state.SkipWithError("cannot read the album");
}

// Reading the project and filling the photo list: the part the window's
// user-interface thread does.
void OpenIntoPhotoList(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = WriteAlbum(dir.path(), int(state.range(0)));
    std::vector<std::unique_ptr<CImageListBox>> lists; // destroyed untimed
    for (auto _ : state) {
        auto &list = *lists.emplace_back(std::make_unique<CImageListBox>());
        list.resize(190, 600);
        FillPhotoList(file, list, state);
        if (list.GetCount() != state.range(0))
            state.SkipWithError("photos left out of the list");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Looking up which are missing and making the message: the opening
// worker's part.
void FindMissingAndTell(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = WriteAlbum(dir.path(), int(state.range(0)));
    CImageListBox list;
    list.resize(190, 600);
    FillPhotoList(file, list, state);
    const QStringList named = list.GetTexts();
    for (auto _ : state) {
        const QStringList missing = photorelink::MissingPhotos(named);
        const QString text = photorelink::MissingPhotosText(missing);
        benchmark::DoNotOptimize(text);
        if (missing.size() != state.range(0))
            state.SkipWithError("not every photo counted as missing");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(OpenIntoPhotoList)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FindMissingAndTell)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
