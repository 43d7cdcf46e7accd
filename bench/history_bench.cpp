// The album's undo history on a 50-page album of four-panel pages with a
// text note each:
//   BM_HistoryOf500Steps   memory the history holds after 500 steps of
//                          every kind (pans, adjustments, relayouts, page
//                          moves, notes moved), as heap bytes in use
//                          (mallinfo2) before and after, and the time of one
//                          step's bookkeeping
//   BM_UndoRelayout        one undo of a relayout of a page (and its redo,
//                          timed apart)
//   BM_StepBookkeeping     a step of one page (canvas gestures) against a
//                          step of the whole album
//
//   bench/history_bench [--benchmark_filter=...]

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/IPhotoList.h"
#include "page/CAlbumHistory.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/CWText.h"
#include "page/IPageOwner.h"

namespace {

constexpr int kPages = 50;
constexpr int kPhotos = 16;

CLayout Grid(int columns, int rows, quint32 id)
{
    CLayout layout;
    layout.SetId(id);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto panel = std::make_unique<CPanelGeometry>();
            panel->SetEdges(float(c) / float(columns), float(r) / float(rows), 1.0f / float(columns),
                            1.0f / float(rows));
            panel->SetMargins(1, 1, -2, -2);
            layout.AppendPanel(std::move(panel));
        }
    }
    return layout;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// A 50-page album in a temporary folder, with every panel filled.
struct Album {
    Album() : history(project, pages, photos)
    {
        project.Create(dir.path() + QLatin1Char('/'), QStringLiteral("Bench"));
        QImage photo(1200, 900, QImage::Format_RGB32);
        photo.fill(qRgb(90, 120, 150));
        for (int i = 0; i < kPhotos; ++i) {
            const QString path = project.PhotosFolder() + QStringLiteral("%1.jpg").arg(i);
            photo.save(path, "JPEG", 90);
            photos.AddPhoto(path);
        }
        const CLayout four = Grid(2, 2, 601);
        CPageItem::Settings settings;
        settings.pageSize = QSize(1200, 900);
        settings.frameSize = 6;
        settings.margin = 6;
        for (int p = 0; p < kPages; ++p) {
            const QString key = project.NewPagePath();
            auto page = CPageItem::Create(&four, &owner, &project, key, QSize(), settings);
            for (int i = 0; i < 4; ++i)
                page->Layout().PanelAt(i)->SetPhoto(photos.PhotoAt((p * 4 + i) % kPhotos));
            page->Widgets().Append(CWText::CreateAt(QPoint(10, 10), nullptr, settings.pageSize,
                                                    settings.pageSize));
            pages.Insert(std::move(page));
            owner.AppendKey(key);
        }
    }

    CPageItem *Page(int index) { return pages.Find(owner.keys.at(index % kPages)); }

    QTemporaryDir dir;
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages{&owner};
    CPlainPhotoList photos;
    CAlbumHistory history;
    CLayout two = Grid(2, 1, 401);
    CLayout four = Grid(2, 2, 601);
};

// Step n of a mixed editing session.
void MakeStep(Album &album, int n)
{
    CAlbumHistory::Step step(&album.history, QStringLiteral("Edit"));
    CPageItem *page = album.Page(n * 7);
    switch (n % 5) {
    case 0: page->Layout().PanelAt(0)->SetBrightness(float(n % 50)); break;
    case 1: page->ApplyLayout(page->Layout().PanelCount() == 4 ? album.two : album.four); break;
    case 2: {
        CWidget *note = page->Widgets().At(0);
        WidgetRect r = note->GetRect();
        r.left += 3;
        r.right += 3;
        note->SetRect(r);
        break;
    }
    case 3: {
        QStringList keys = album.owner.keys;
        keys.move(n % kPages, (n * 3) % kPages);
        album.owner.SetKeys(keys);
        break;
    }
    default: page->Layout().PanelAt(0)->SetHue(float(n % 90)); break;
    }
}

void BM_HistoryOf500Steps(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto album = std::make_unique<Album>();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        // An edit that happens to change nothing (a page moved onto its own
        // place) makes no step: go on until there are 500.
        for (int n = 0; album->history.Stack().count() < 500; ++n)
            MakeStep(*album, n);
        state.PauseTiming();
        state.counters["history_bytes"] = double(HeapInUse() - before);
        state.counters["steps"] = album->history.Stack().count();
        album.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HistoryOf500Steps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoRelayout(benchmark::State &state)
{
    Album album;
    {
        CAlbumHistory::Step step(&album.history, QStringLiteral("Change Layout"));
        album.Page(10)->ApplyLayout(album.two);
    }
    for (auto _ : state) {
        album.history.Undo();
        state.PauseTiming();
        album.history.Redo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoRelayout)->Unit(benchmark::kMicrosecond);

// The bookkeeping of a canvas gesture (a step of one page) against a step
// of the whole album, on the same 50 pages.
void BM_StepBookkeeping(benchmark::State &state)
{
    Album album;
    const bool onePage = state.range(0) == 1;
    int n = 0;
    for (auto _ : state) {
        CPageItem *page = album.Page(n);
        CAlbumHistory::Step step(&album.history, QStringLiteral("Adjust"),
                                 onePage ? page->Path() : QString());
        page->Layout().PanelAt(0)->SetBrightness(float(++n % 100));
    }
    state.SetLabel(onePage ? "one page" : "whole album");
}
BENCHMARK(BM_StepBookkeeping)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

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
