// A long album in the window's page list: opening projects of 20, 200 and
// 1,000 pages until the entries on show have their thumbnails, then
// scrolling the list from end to end a screenful at a time, each step until
// its entries are drawn. Two kinds of album: pages shown before (each with
// its snapshot file, read for the thumbnail) and pages never shown (made
// from a folder of photos: the thumbnail is drawn from the page's four
// photos, decoded small). Reports the open time, the scroll time, the
// longest stall of the user-interface thread while scrolling, and the
// resident memory after the scroll and at its peak.
//
//   bench/ui_page_list_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "app/CKestrineProject.h"
#include "page/CPageItem.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"

namespace {

constexpr int kPhotos = 16;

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

// An album of pageCount pages of four panels, each showing one of 16
// photos of 2000 x 1500; with snapshots, every page has its canvas-size
// snapshot file (one file's bytes under each page's name, as hard links).
struct Album {
    Album(int pageCount, bool snapshots)
    {
        root = dir.path() + QStringLiteral("/Long/");
        for (const char *sub : {"Photos", "Pages", "Publish"})
            QDir().mkpath(root + QLatin1String(sub));
        for (int i = 1; i <= kPhotos; ++i) {
            QImage photo(2000, 1500, QImage::Format_RGB32);
            photo.fill(qRgb(40 + i * 12, 120, 200 - i * 8));
            photo.save(root + QStringLiteral("Photos/%1.jpg").arg(i), "JPEG", 90);
        }
        const QString first = root + QStringLiteral("Pages/first.bmp");
        if (snapshots) {
            QImage snapshot(800, 600, QImage::Format_RGB32);
            snapshot.fill(qRgb(30, 40, 50));
            snapshot.save(first, "BMP");
        }
        QByteArray xml = "<?xml version=\"1.0\"?>\n<KestrineSolution>\n"
                         "<Project Name=\"Long\" PageWidth=\"1200\" PageHeight=\"900\" PanelMargin=\"6\" "
                         "FrameSize=\"6\" BackgroundColor=\"4281346096\" FrameColor=\"4294967295\"/>\n<Pages>\n";
        const char *places[4][2] = {{"0", "0"}, {"0.5", "0"}, {"0", "0.5"}, {"0.5", "0.5"}};
        for (int p = 0; p < pageCount; ++p) {
            const QByteArray name = QByteArray::number(1000 + p) + ".pag";
            const QString page = root + QStringLiteral("Pages/") + QString::fromLatin1(name);
            if (snapshots && ::link(QFile::encodeName(first).constData(), QFile::encodeName(page).constData()) != 0)
                QFile::copy(first, page);
            xml += "<Page File=\"$(ProjectDirectory)Pages\\" + name + "\" Activate=\"false\" UseCanvasDirectly=\""
                   + (snapshots ? "true" : "false")
                   + "\" PageWidth=\"1200\" PageHeight=\"900\" FrameColor=\"4294967295\" FrameSize=\"6\" "
                     "BackgroundColor=\"4281346096\" PannelMargin=\"6\">\n<Layout ID=\"4\">\n";
            for (int k = 0; k < 4; ++k)
                xml += QByteArray("<Panel l=\"") + places[k][0] + "\" t=\"" + places[k][1]
                       + "\" r=\"0.5\" b=\"0.5\" lm=\"1\" tm=\"1\" rm=\"-1.5\" bm=\"-1.5\" "
                         "PhotoFile=\"$(ProjectDirectory)Photos\\"
                       + QByteArray::number((p * 4 + k) % kPhotos + 1) + ".jpg\"/>\n";
            xml += "</Layout>\n<Widgets>\n</Widgets>\n</Page>\n";
        }
        xml += "</Pages>\n<Images>\n";
        for (int i = 1; i <= kPhotos; ++i)
            xml += "<Image Source=\"$(ProjectDirectory)Photos\\" + QByteArray::number(i) + ".jpg\"/>\n";
        xml += "</Images>\n</KestrineSolution>\n";
        file = root + QStringLiteral("Long.kst");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(xml);
    }
    QTemporaryDir dir;
    QString root, file;
};

// Runs the event loop until condition() holds or timeoutMs pass; says
// whether it held.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Whether the entries on show in list have their final thumbnails.
bool VisibleEntriesDrawn(CPageListBox &list)
{
    const QRect shown = list.viewport()->rect();
    for (int i = 0; i < list.GetCount(); ++i) {
        const QRect entry = list.ItemRect(i);
        if (!entry.intersects(shown))
            continue;
        const CPageItem *page = list.Pages().Find(list.GetText(i));
        if (page && (page->ThumbnailPending() || page->ThumbnailLacksPhotos()))
            return false;
    }
    return true;
}

void ScrollLongAlbum(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool snapshots = state.range(1) != 0;
    Album album(count, snapshots);
    for (auto _ : state) {
        QWidget window;
        window.resize(240, 800);
        auto *list = new CPageListBox(&window);
        list->setGeometry(0, 0, 220, 780);
        auto *photos = new CImageListBox(&window);
        photos->setGeometry(0, 0, 1, 1);
        photos->hide();
        CKestrineProject project;
        list->SetProject(&project);
        photos->SetProject(&project);
        window.show();
        if (!WaitFor([&] { return list->viewport()->isVisible(); }, 10000)) {
            state.SkipWithError("the window did not show");
            return;
        }

        QElapsedTimer clock;
        clock.start();
        if (!project.Open(&list->Pages(), album.file, photos) || list->GetCount() != count) {
            state.SkipWithError("the album did not open with all its pages");
            return;
        }
        if (!WaitFor([&] { return VisibleEntriesDrawn(*list); }, 60000)) {
            state.SkipWithError("the first thumbnails did not come");
            return;
        }
        const double openSeconds = clock.nsecsElapsed() / 1e9;

        // The longest gap between ticks of a 5 ms timer: how long the
        // interface could not answer.
        qint64 longestStall = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
        });
        clock.restart();
        sinceTick.start();
        ticker.start();
        QScrollBar *bar = list->verticalScrollBar();
        for (int at = 0;; at = std::min(at + bar->pageStep(), bar->maximum())) {
            bar->setValue(at);
            if (!WaitFor([&] { return VisibleEntriesDrawn(*list); }, 60000)) {
                state.SkipWithError("thumbnails did not come while scrolling");
                return;
            }
            if (at == bar->maximum())
                break;
        }
        ticker.stop();
        state.counters["open_ms"] = openSeconds * 1e3;
        state.counters["scroll_s"] = clock.nsecsElapsed() / 1e9;
        state.counters["longest_stall_ms"] = double(longestStall);
        state.counters["rss_MB"] = StatusKilobytes("VmRSS:") / 1024.0;
        state.counters["peak_rss_MB"] = StatusKilobytes("VmHWM:") / 1024.0;
        list->RemoveAllPages(false);
    }
}
BENCHMARK(ScrollLongAlbum)
    ->ArgsProduct({{20, 200, 1000}, {1, 0}})
    ->ArgNames({"pages", "snapshots"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
