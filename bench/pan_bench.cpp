// Panning a photo on the canvas: one mouse step moves the source part and
// redraws the selected panel into the canvas cache. The photo is a 24-
// megapixel (6000 x 4000) image, decoded once, in a 480 x 600 panel.
//
//   bench/pan_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "page/CPhotoPanel.h"

namespace {

QImage MakePhoto()
{
    QImage photo(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return photo;
}

const QImage &Photo()
{
    static const QImage photo = MakePhoto();
    return photo;
}

const FloatRect kPanel{20, 20, 480, 600};
// As the canvas draws a panel.
constexpr PhotoDrawOptions kCanvasLike{
    .repaintsOver = true, .cachesReducedPhoto = true, .smoothsAdjustedEdges = false};

void PanStep(benchmark::State &state, bool adjusted)
{
    QImage canvas(800, 1000, QImage::Format_ARGB32_Premultiplied);
    CPhotoPanel panel;
    if (adjusted) {
        panel.SetContrast(30);
        panel.SetHue(10);
    }
    {
        // The first paint fits the photo and reduces it; not measured here.
        QPainter painter(&canvas);
        panel.DrawPhoto(painter, kPanel, Photo(), 0xFFFFFFFF, 2, kCanvasLike);
    }
    int direction = 1;
    for (auto _ : state) {
        if (!panel.Pan(direction, 0))
            direction = -direction;
        QPainter painter(&canvas);
        panel.DrawPhoto(painter, kPanel, Photo(), 0xFFFFFFFF, 2, kCanvasLike);
    }
}

void BM_PanStep(benchmark::State &state) { PanStep(state, false); }
void BM_PanStepAdjusted(benchmark::State &state) { PanStep(state, true); }

// The first paint after a drop or a turn: fitting and reducing the photo.
void BM_FirstPaint(benchmark::State &state)
{
    QImage canvas(800, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        CPhotoPanel panel;
        QPainter painter(&canvas);
        panel.DrawPhoto(painter, kPanel, Photo(), 0xFFFFFFFF, 2, kCanvasLike);
    }
}

// The same panel drawn for publishing at page size (no reduced copy kept).
void BM_ExportPanel(benchmark::State &state)
{
    QImage page(800, 1000, QImage::Format_ARGB32_Premultiplied);
    CPhotoPanel panel;
    for (auto _ : state) {
        QPainter painter(&page);
        panel.DrawPhoto(painter, kPanel, Photo(), 0xFFFFFFFF, 2, PhotoDrawOptions{});
    }
}

} // namespace

BENCHMARK(BM_PanStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanStepAdjusted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPanel)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
