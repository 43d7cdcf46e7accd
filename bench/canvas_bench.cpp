// Painting the page canvas (1000 x 700): the fast path, a copy of the
// canvas cache while nothing changed, against a full redraw of a page with
// four photos (decoded once into the image cache) and the partial redraw of
// one panel while its photo is panned.
//
//   bench/canvas_bench [--benchmark_filter=...]

#include <memory>

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"

namespace {

// Sizes both the image painted on and the rectangle given to the renderer, so the two stay equal.
const QSize kCanvas(1000, 700);

struct PageFixture {
    PageFixture()
    {
        project.Create(dir.path(), QStringLiteral("Bench"));
        CLayout layout;
        // i % 2 picks the column and i / 2 the row: panel 3 gets left 0.5 and top 0.5.
        for (int i = 0; i < 4; ++i) {
            auto panel = std::make_unique<CPanelGeometry>();
            panel->SetAttribute(QStringLiteral("left"), QString::number(0.5 * (i % 2)));
            panel->SetAttribute(QStringLiteral("top"), QString::number(0.5 * (i / 2)));
            panel->SetAttribute(QStringLiteral("width"), QStringLiteral("0.5"));
            panel->SetAttribute(QStringLiteral("height"), QStringLiteral("0.5"));
            layout.AppendPanel(std::move(panel));
        }
        CPageItem::Settings settings;
        settings.pageSize = QSize(1200, 900);
        settings.frameSize = 5;
        settings.margin = 4;
        settings.backgroundColor = 0xFFFFFFFF;
        const QString path = project.NewPagePath();
        owner.AppendKey(path);
        page = CPageItem::Create(&layout, &owner, &project, path, QSize(200, 150), settings);
        QImage photo(3000, 2000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
        // The pictures are identical, but each panel gets a file of its own, so no two panels
        // share a path.
        for (int i = 0; i < 4; ++i) {
            const QString file = dir.filePath(QStringLiteral("p%1.png").arg(i));
            photo.save(file, "PNG", 0);
            page->Layout().PanelAt(i)->SetPhoto(file);
        }
        screen = QImage(kCanvas, QImage::Format_ARGB32_Premultiplied);
        Paint(); // fills the image cache and the canvas cache
    }

    void Paint()
    {
        // The painter ends with each call, which lets the next call open another one on the same
        // image.
        QPainter painter(&screen);
        CPageRenderer::RenderToCanvas(*page, &painter, QRect(QPoint(0, 0), kCanvas));
    }

    // Members are destroyed in reverse order: the page goes before the owner and project it was
    // created with, and the folder goes last.
    QTemporaryDir dir;
    CKestrineProject project;
    CPlainPageOwner owner;
    std::unique_ptr<CPageItem> page;
    QImage screen;
};

// The first call builds the fixture; later calls return the same page, in whatever state the
// previous benchmark left it.
PageFixture &Page()
{
    static PageFixture fixture;
    return fixture;
}

void FastPath(benchmark::State &state)
{
    PageFixture &f = Page();
    // An untimed paint first, since an earlier benchmark may have left the page needing a redraw.
    // If the flag is still off afterwards, the error makes the timed loop run no passes.
    f.Paint();
    if (!f.page->UseCanvasDirectly())
        state.SkipWithError("the snapshot could not be written");
    for (auto _ : state)
        f.Paint();
}
BENCHMARK(FastPath)->Unit(benchmark::kMicrosecond);

void FullRedraw(benchmark::State &state)
{
    PageFixture &f = Page();
    for (auto _ : state) {
        // Set again in every pass, because a paint can leave the page ready to be copied from its
        // cache, and the next pass would then time the fast path.
        f.page->SetSettingsChanged(true);
        f.page->SetUseCanvasDirectly(false);
        f.Paint();
    }
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMillisecond);

void PanOnePanel(benchmark::State &state)
{
    PageFixture &f = Page();
    CPhotoPanel *panel = f.page->Layout().PanelAt(0);
    f.page->SelectPanel(panel);
    f.page->SetPanning(true);
    int direction = 1;
    for (auto _ : state) {
        // When Pan returns false the step turns from (1, 1) to (-1, -1) for the next pass; this
        // pass still paints and is timed.
        if (!panel->Pan(direction, direction))
            direction = -direction;
        f.Paint();
    }
    // The page is shared, so panning must not stay on for the next run.
    f.page->SetPanning(false);
}
BENCHMARK(PanOnePanel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object is made, which picks its platform plugin then;
    // no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Page();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
