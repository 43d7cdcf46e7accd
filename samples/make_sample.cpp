// Builds the bundled sample album "Holiday": paints eight landscape photos
// of its own (no downloads, no files from elsewhere), imports them into a
// new project and lays them out on four pages, one with a title note.
//
//   make_sample APP_CONFIG OUTPUT_LOCATION
//
// writes OUTPUT_LOCATION/Holiday/, with pages made from the layouts of the
// application configuration APP_CONFIG (Config/App.config).
//
// The project is made and saved with the program's own project code, so the
// sample is exactly what the program would write.

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/CApplicationConfig.h"
#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/CLayoutTemplate.h"
#include "app/CLayoutTemplates.h"
#include "app/CXMLSerializable.h"
#include "app/IPageList.h"
#include "app/IPhotoList.h"
#include "page/CBitmapHolder.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"
#include "page/CWText.h"
#include "publish/files/FileHelpers.h"

namespace {

constexpr int kPageWidth = 900;
constexpr int kPageHeight = 1200;
constexpr int kFrameSize = 8;
constexpr int kMargin = 6;
constexpr quint32 kBackground = 0xFFFAF6EE;
constexpr quint32 kFrameColour = 0xFF34495E;

// ---- painting -------------------------------------------------------------

QColor Argb(quint32 argb)
{
    // QColor's constructor from a QRgb would drop the alpha byte; the halo colours need it, such
    // as 0x90FFB070 with alpha 144 of 255.
    return QColor::fromRgba(argb);
}

void Sky(QPainter &p, const QRectF &r, quint32 top, quint32 bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Argb(top));
    g.setColorAt(1, Argb(bottom));
    p.fillRect(r, g);
}

void Glow(QPainter &p, const QPointF &centre, qreal radius, quint32 core, quint32 halo)
{
    // The halo reaches four radii and fades to nothing at its rim; the core goes on top, or the
    // halo would tint it. The pen stays off afterwards.
    QRadialGradient g(centre, radius * 4);
    g.setColorAt(0, Argb(halo));
    g.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius * 4, radius * 4);
    p.setBrush(Argb(core));
    p.drawEllipse(centre, radius, radius);
}

// A mountain range: a jagged line across the image at baseline height with
// peaks up to amplitude above it, filled down to the bottom.
QPainterPath Ridge(const QSizeF &size, qreal baseline, qreal amplitude, int peaks,
                   QRandomGenerator &rng)
{
    QPainterPath path(QPointF(0, size.height()));
    path.lineTo(0, baseline);
    // Two steps to a peak: odd points rise 0.55 to 1.0 of amplitude, even ones, the valleys, 0 to
    // 0.2. With 5 peaks on a width of 1200 there are 10 steps of 120. The count is even, so the
    // line ends in a valley at the right edge.
    const int steps = peaks * 2;
    for (int i = 1; i <= steps; ++i) {
        const qreal x = size.width() * i / steps;
        const qreal lift = (i % 2) ? amplitude * (0.55 + 0.45 * rng.generateDouble())
                                   : amplitude * 0.2 * rng.generateDouble();
        path.lineTo(x, baseline - lift);
    }
    path.lineTo(size.width(), size.height());
    path.closeSubpath();
    return path;
}

// Rolling hills: a smooth curve through random heights.
QPainterPath Hills(const QSizeF &size, qreal baseline, qreal amplitude, int humps,
                   QRandomGenerator &rng)
{
    QPainterPath path(QPointF(0, size.height()));
    qreal y = baseline - amplitude * rng.generateDouble();
    path.lineTo(0, y);
    for (int i = 1; i <= humps; ++i) {
        const qreal x0 = size.width() * (i - 1) / humps;
        const qreal x1 = size.width() * i / humps;
        const qreal next = baseline - amplitude * rng.generateDouble();
        // Both control points lie halfway across the hump, the first 0.6 of amplitude above the
        // start, the second level with the end. The curve can therefore pass above baseline -
        // amplitude, by at most about 0.27 of amplitude: the first point weighs 4/9 at a third of
        // the way, and 4/9 * 0.6 is 0.27.
        path.cubicTo(x0 + (x1 - x0) / 2, y - amplitude * 0.6, x0 + (x1 - x0) / 2, next, x1, next);
        y = next;
    }
    path.lineTo(size.width(), size.height());
    path.closeSubpath();
    return path;
}

void Pine(QPainter &p, qreal x, qreal ground, qreal height, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // With height 100 the tiers span 100 to 46, 78 to 26 and 56 to 6 above ground, with half
    // widths 16, 22 and 28. They overlap, so no gap shows, but a translucent colour comes out
    // denser where they do.
    for (int tier = 0; tier < 3; ++tier) {
        const qreal top = ground - height + tier * height * 0.22;
        const qreal bottom = ground - height * 0.06 - (2 - tier) * height * 0.2;
        const qreal half = height * (0.16 + tier * 0.06);
        p.drawPolygon(QPolygonF({QPointF(x, top), QPointF(x - half, bottom),
                                 QPointF(x + half, bottom)}));
    }
    p.fillRect(QRectF(x - height * 0.025, ground - height * 0.08, height * 0.05, height * 0.08),
               colour.darker(130));
}

// The trunk goes first and reaches 0.45 of height; the crown spans 0.26 to 0.98 and hides its top.
// The lighter ellipse is shifted up and to the left.
void RoundTree(QPainter &p, qreal x, qreal ground, qreal height, const QColor &leaves)
{
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(x - height * 0.04, ground - height * 0.45, height * 0.08, height * 0.45),
               QColor(0x5b, 0x43, 0x2c));
    p.setBrush(leaves);
    p.drawEllipse(QPointF(x, ground - height * 0.62), height * 0.3, height * 0.36);
    p.setBrush(leaves.lighter(115));
    p.drawEllipse(QPointF(x - height * 0.08, ground - height * 0.7), height * 0.14, height * 0.16);
}

void Water(QPainter &p, const QRectF &r, quint32 top, quint32 bottom, QRandomGenerator &rng)
{
    Sky(p, r, top, bottom);
    // Light ripples.
    p.setPen(QPen(QColor(255, 255, 255, 40), std::max(1.0, r.height() / 300)));
    // The power of 1.6 crowds the ripples towards the far edge: a draw of 0.5 lands at 0.33 of the
    // depth. Lengths grow from 3% of the width there to 11% at the near edge. x counts from 0 and
    // not from r.left(), so r has to start at the image's left edge, as the callers' rectangles
    // do.
    for (int i = 0; i < 60; ++i) {
        const qreal y = r.top() + r.height() * std::pow(rng.generateDouble(), 1.6);
        const qreal x = r.width() * rng.generateDouble();
        const qreal len = r.width() * (0.03 + 0.08 * (y - r.top()) / r.height());
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
}

QImage SunsetSea(QSize size, QRandomGenerator &rng)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height(), horizon = h * 0.58;
    Sky(p, QRectF(0, 0, w, horizon), 0xFF2C2A5A, 0xFFF59E5B);
    // The sun's centre is 0.06 of the image height above the horizon and its radius 0.07, so its
    // lower edge and part of the halo hang below. Water has to come next to cover them.
    Glow(p, QPointF(w * 0.62, horizon - h * 0.06), h * 0.07, 0xFFFFE2A8, 0x90FFB070);
    Water(p, QRectF(0, horizon, w, h - horizon), 0xFFE08A5A, 0xFF1E2648, rng);
    // The sun's path on the water.
    p.setPen(Qt::NoPen);
    // Strips lie 0.016 of the image height apart and are 0.005 high, so water shows between them;
    // at 1067 pixels that is 17 and 5. Their half width grows from 0.02 to 0.068 of the image
    // width, each cut by a random factor of 0.6 to 1, which frays the edge.
    for (int i = 0; i < 26; ++i) {
        const qreal y = horizon + (h - horizon) * i / 26.0;
        const qreal half = w * (0.02 + 0.05 * i / 26.0) * (0.6 + 0.4 * rng.generateDouble());
        p.fillRect(QRectF(w * 0.62 - half, y, half * 2, h / 200.0), QColor(255, 214, 150, 150));
    }
    return image;
}

QImage AlpineLake(QSize size, QRandomGenerator &rng)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // A new RGB32 image holds undefined pixels; this fill covers all of them before antialiased
    // edges blend with what lies below.
    Sky(p, QRectF(0, 0, w, h), 0xFF6FA8DC, 0xFFDCEBF7);
    const QSizeF s(w, h * 0.72);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8b, 0x9d, 0xb5));
    p.drawPath(Ridge(s, h * 0.48, h * 0.3, 5, rng));
    // A nearer, darker range in front of the far one.
    p.setBrush(QColor(0x5d, 0x6d, 0x84));
    p.drawPath(Ridge(s, h * 0.6, h * 0.22, 7, rng));
    p.setBrush(QColor(0x3e, 0x5a, 0x3f));
    p.drawPath(Hills(s, h * 0.7, h * 0.05, 4, rng));
    Water(p, QRectF(0, h * 0.72, w, h * 0.28), 0xFF4F7FA8, 0xFF22405E, rng);
    for (int i = 0; i < 9; ++i)
        Pine(p, w * (0.02 + 0.11 * i + 0.03 * rng.generateDouble()), h * 0.73,
             h * (0.12 + 0.08 * rng.generateDouble()), QColor(0x1f, 0x3b, 0x2a));
    return image;
}

QImage GreenHills(QSize size, QRandomGenerator &rng)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    Sky(p, QRectF(0, 0, w, h), 0xFF87C5F0, 0xFFF2F8FC);
    Glow(p, QPointF(w * 0.18, h * 0.16), h * 0.05, 0xFFFFFBE6, 0x70FFF4C0);
    // Clouds.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 210));
    // Five puffs, 0.025 of the width apart with a radius of 0.04, overlap into one cloud, and odd
    // ones sit higher. The last cloud starts at 0.86 and ends at 0.86 + 0.1 + 0.04 = 1.0, the
    // right edge.
    for (int c = 0; c < 4; ++c) {
        const QPointF at(w * (0.35 + 0.17 * c), h * (0.12 + 0.06 * rng.generateDouble()));
        for (int puff = 0; puff < 5; ++puff)
            p.drawEllipse(at + QPointF(puff * w * 0.025, (puff % 2) * -h * 0.02), w * 0.04, h * 0.035);
    }
    const QColor greens[] = {QColor(0x9c, 0xc8, 0x6a), QColor(0x6d, 0xa9, 0x4a),
                             QColor(0x4a, 0x8a, 0x3a)};
    // Baselines go down from 0.55 through 0.69 to 0.83 of the image height. Each layer is filled
    // to the bottom, so painting them in any other order would hide a nearer one.
    for (int layer = 0; layer < 3; ++layer) {
        p.setBrush(greens[layer]);
        p.drawPath(Hills(QSizeF(w, h), h * (0.55 + 0.14 * layer), h * 0.12, 3 + layer, rng));
    }
    for (int i = 0; i < 6; ++i)
        RoundTree(p, w * (0.08 + 0.16 * i), h * (0.78 + 0.05 * rng.generateDouble()),
                  h * (0.14 + 0.06 * rng.generateDouble()), QColor(0x2f, 0x6b, 0x2a));
    return image;
}

QImage StarryNight(QSize size, QRandomGenerator &rng)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    Sky(p, QRectF(0, 0, w, h), 0xFF070B1F, 0xFF2B3A67);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 400; ++i) {
        const int a = 80 + rng.bounded(175);
        p.setBrush(QColor(255, 255, 240, a));
        // The fourth power keeps most stars small: at a width of 1000 a draw of 0.5 gives a radius
        // of 0.6, and the largest stay below 2.1.
        const qreal r = 0.5 + 1.6 * std::pow(rng.generateDouble(), 4) * (w / 1000.0);
        p.drawEllipse(QPointF(w * rng.generateDouble(), h * 0.75 * rng.generateDouble()), r, r);
    }
    Glow(p, QPointF(w * 0.75, h * 0.2), h * 0.06, 0xFFF4F1DE, 0x40C8D0FF);
    p.setBrush(QColor(0x0b, 0x10, 0x1c));
    p.drawPath(Hills(QSizeF(w, h), h * 0.86, h * 0.06, 3, rng));
    for (int i = 0; i < 14; ++i)
        Pine(p, w * (0.03 + 0.07 * i + 0.02 * rng.generateDouble()), h * 0.9,
             h * (0.15 + 0.15 * rng.generateDouble()), QColor(0x05, 0x08, 0x10));
    return image;
}

QImage Dunes(QSize size, QRandomGenerator &rng)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    Sky(p, QRectF(0, 0, w, h), 0xFF7EB6E0, 0xFFF7E3C2);
    Glow(p, QPointF(w * 0.8, h * 0.22), h * 0.05, 0xFFFFF6DA, 0x80FFE0A0);
    const quint32 sands[][2] = {{0xFFE9B872, 0xFFC98C45}, {0xFFDDA05A, 0xFFB3702F},
                                {0xFFCF8A45, 0xFF9E5A22}};
    for (int layer = 0; layer < 3; ++layer) {
        const QPainterPath dune = Hills(QSizeF(w, h), h * (0.52 + 0.16 * layer), h * 0.14, 2 + layer, rng);
        QLinearGradient g(0, h * 0.4, w, h);
        g.setColorAt(0, Argb(sands[layer][0]));
        g.setColorAt(1, Argb(sands[layer][1]));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(dune);
    }
    return image;
}

QImage LavenderRows(QSize size, QRandomGenerator &rng)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height(), horizon = h * 0.42;
    Sky(p, QRectF(0, 0, w, horizon), 0xFFF6C6A8, 0xFFFDEBD8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7c, 0x9a, 0x6e));
    // The hills are closed 0.02 of the image height below the horizon; the field painted next
    // covers that strip, so no seam shows.
    p.drawPath(Hills(QSizeF(w, horizon + h * 0.02), horizon, h * 0.03, 3, rng));
    p.fillRect(QRectF(0, horizon, w, h - horizon), QColor(0x5c, 0x7a, 0x45));
    // Rows running to a vanishing point on the horizon.
    const QPointF vanish(w * 0.5, horizon);
    const int rows = 14;
    // Along the bottom the rows run from -0.6 to 1.6 of the width. They start outside the image
    // because they narrow towards the middle, and rows kept inside would leave the sides bare. A
    // row takes 0.55 of its share: 2.2 / 14 is 0.157 of the width, 0.086 row and 0.071 gap.
    for (int i = 0; i < rows; ++i) {
        const qreal x0 = w * (-0.6 + 2.2 * i / rows);
        const qreal x1 = w * (-0.6 + 2.2 * (i + 0.55) / rows);
        QLinearGradient g(0, horizon, 0, h);
        g.setColorAt(0, QColor(0x9a, 0x86, 0xc8));
        g.setColorAt(1, QColor(0x6a, 0x4c, 0xa8));
        p.setBrush(g);
        p.drawPolygon(QPolygonF({vanish, QPointF(x0, h), QPointF(x1, h)}));
    }
    RoundTree(p, w * 0.78, horizon + h * 0.02, h * 0.16, QColor(0x4b, 0x6a, 0x38));
    return image;
}

QImage ForestLake(QSize size, QRandomGenerator &rng)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height(), shore = h * 0.55;
    Sky(p, QRectF(0, 0, w, shore), 0xFFB8D8E8, 0xFFEFF6F2);
    // Kept in a list because the reflections need the very same places and heights; fresh draws
    // from rng would give other trees.
    std::vector<std::pair<qreal, qreal>> trees;
    for (int i = 0; i < 12; ++i)
        trees.emplace_back(w * (0.04 + 0.085 * i + 0.02 * rng.generateDouble()),
                           h * (0.14 + 0.12 * rng.generateDouble()));
    for (const auto &[x, height] : trees)
        Pine(p, x, shore, height, QColor(0x2e, 0x55, 0x3c));
    Water(p, QRectF(0, shore, w, h - shore), 0xFF6E98A8, 0xFF2A4A58, rng);
    // Reflections: the same trees upside down, faint.
    p.save();
    // Together these map y to 2 * shore - y. With shore at 750, a tip at 550 lands on 950, and
    // feet on the shore stay there. In the other order the trees would land above the image.
    p.translate(0, 2 * shore);
    p.scale(1, -1);
    for (const auto &[x, height] : trees)
        Pine(p, x, shore, height, QColor(0x24, 0x44, 0x38, 110));
    p.restore();
    return image;
}

QImage Beach(QSize size, QRandomGenerator &rng)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    Sky(p, QRectF(0, 0, w, h * 0.5), 0xFF3D8FD1, 0xFFB9E2F5);
    Water(p, QRectF(0, h * 0.5, w, h * 0.2), 0xFF2FA7B8, 0xFF5CC6C4, rng);
    // Sand with a curved wet edge.
    QPainterPath sand(QPointF(0, h));
    sand.lineTo(0, h * 0.7);
    sand.cubicTo(w * 0.35, h * 0.64, w * 0.6, h * 0.76, w, h * 0.68);
    sand.lineTo(w, h);
    sand.closeSubpath();
    QLinearGradient g(0, h * 0.65, 0, h);
    g.setColorAt(0, QColor(0xe8, 0xd3, 0xa6));
    g.setColorAt(1, QColor(0xf6, 0xe7, 0xc6));
    p.setPen(QPen(QColor(255, 255, 255, 200), h / 150.0));
    p.setBrush(g);
    p.drawPath(sand);
    // A parasol.
    const QPointF top(w * 0.32, h * 0.62);
    p.setPen(QPen(QColor(0x6b, 0x4f, 0x35), w / 120.0));
    p.drawLine(top, top + QPointF(w * 0.05, h * 0.22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe2, 0x4d, 0x42));
    // drawPie counts in sixteenths of a degree from three o'clock, anticlockwise, so 180 * 16 is
    // the upper half. Its flat side lies halfway down the rectangle, at the pole's top.
    p.drawPie(QRectF(top.x() - w * 0.18, top.y() - h * 0.07, w * 0.36, h * 0.14), 0, 180 * 16);
    p.setBrush(QColor(0xf6, 0xf0, 0xe0));
    p.drawPie(QRectF(top.x() - w * 0.06, top.y() - h * 0.07, w * 0.12, h * 0.14), 0, 180 * 16);
    return image;
}

struct PhotoRecipe {
    const char *folder; // the "source folder" the photo is imported from
    const char *file;
    QSize size;
    // The generator is shared between the calls, so a painter's draws also shift the photos after
    // it.
    QImage (*paint)(QSize, QRandomGenerator &);
};

// Landscape and portrait, in a few sizes, as a camera and a phone give them.
// In the order the pages show them.
const PhotoRecipe kPhotos[] = {
    {"Coast", "beach.jpg", {960, 1280}, Beach},
    {"Coast", "sunset.jpg", {1600, 1067}, SunsetSea},
    {"Mountains", "alpine_lake.jpg", {1200, 900}, AlpineLake},
    {"Countryside", "green_hills.jpg", {1400, 1000}, GreenHills},
    {"Countryside", "lavender.jpg", {900, 1200}, LavenderRows},
    {"Mountains", "forest_lake.jpg", {1024, 1365}, ForestLake},
    {"Mountains", "starry_night.jpg", {1000, 1000}, StarryNight},
    {"Desert", "dunes.jpg", {1280, 853}, Dunes},
};

// ---- pages ----------------------------------------------------------------

struct PanelGeometry {
    // The first four are fractions of the page: the cover's height of 0.75 is 900 of 1200 pixels.
    // PanelFrom passes all eight on under these names.
    float left, top, width, height, LM, TM, RM, BM;
};

struct SamplePage {
    // The id of the layout really used, which may differ from the one asked for in kLayouts.
    quint32 layoutId = 0;
    std::vector<std::unique_ptr<CPhotoPanel>> photoPanels;
    // Null on pages without a title; SaveAll then writes no Widgets element.
    std::unique_ptr<CWText> title;
    QString snapshotPath;
};

// The layouts the pages use, by their id in Config/App.config, with the
// panels they are expected to have. A configuration that lacks one gives the
// first layout with as many panels instead, or the geometry written here.
struct LayoutChoice {
    quint32 id;
    // Its size is also the panel count that FindLayout is asked for, so it matters even when the
    // configuration has the layout.
    std::vector<PanelGeometry> fallback;
};

// The lists hold 1 + 2 + 3 + 2 = 8 panels, one for each entry of kPhotos. Main takes a photo for
// every panel by a running index, so both tables have to change together.
const LayoutChoice kLayouts[] = {
    {102, {{0, 0, 1, 0.75f, 0, 0, 0, 0}}}, // cover: photo with title space
    {401, {{0, 0, 1, 0.5f, 1, 1, -2, -1.5f}, {0, 0.5f, 1, 0.5f, 1, 0.5f, -2, -1.5f}}},
    {501,
     {{0, 0, 1, 0.4f, 1, 1, -2, -1.5f},
      {0, 0.4f, 0.5f, 0.6f, 1, 0.5f, -1.5f, -1.5f},
      {0.5f, 0.4f, 0.5f, 0.6f, 0.5f, 0.5f, -1.5f, -1.5f}}},
    {404, {{0, 0, 0.6f, 0.6f, 1, 1, -1.5f, -1.5f}, {0.2f, 0.6f, 0.8f, 0.4f, 0.5f, 0.5f, -1.5f, -1.5f}}},
};

// Looks for a layout with both the id and the panel count, and otherwise gives the first with the
// right count, or null. The result belongs to the configuration; main copies its panels.
const CLayout *FindLayout(quint32 id, int panelCount)
{
    const CLayoutTemplates *templates = ApplicationConfig().LayoutTemplates();
    if (!templates)
        return nullptr;
    const CLayout *sameCount = nullptr;
    for (const auto &layoutTemplate : templates->Templates()) {
        for (int i = 0; i < layoutTemplate->LayoutCount(); ++i) {
            const CLayout *layout = layoutTemplate->LayoutAt(i);
            if (layout->Id() == id && layout->PanelCount() == panelCount)
                return layout;
            if (!sameCount && layout->PanelCount() == panelCount)
                sameCount = layout;
        }
    }
    return sameCount;
}

std::unique_ptr<CPhotoPanel> PanelFrom(const PanelGeometry &g)
{
    CPanelGeometry geometry;
    const std::pair<const char *, float> attributes[] = {
        {"left", g.left}, {"top", g.top}, {"width", g.width}, {"height", g.height},
        {"LM", g.LM},     {"TM", g.TM},   {"RM", g.RM},       {"BM", g.BM},
    };
    // The values travel as text, the form in which attributes are set. QString::number writes six
    // significant digits, so the float 0.4f becomes 0.4.
    for (const auto &[name, value] : attributes)
        geometry.SetAttribute(QString::fromLatin1(name), QString::number(value));
    return std::make_unique<CPhotoPanel>(geometry);
}

// The pages as the page collection writes them: page settings, the layout
// with its panels, and the widgets.
class CSamplePages final : public IPageList {
public:
    // Main reads this output back through CPageCollection, so element names and nesting have to be
    // what that class loads. Pages are written in the order of m_pages.
    void SaveAll(pugi::xml_node pages, const CKestrineProject &project) override
    {
        using XmlValue::Append;
        for (const SamplePage &page : m_pages) {
            pugi::xml_node element = pages.append_child("Page");
            Append(element, "File", project.ToStoredPath(page.snapshotPath));
            Append(element, "Activate", false);
            // The snapshots are still empty files at this point; main turns this on once a page
            // has been drawn.
            Append(element, "UseCanvasDirectly", false);
            Append(element, "PageWidth", project.PageWidth());
            Append(element, "PageHeight", project.PageHeight());
            Append(element, "FrameColor", project.FrameColor());
            Append(element, "FrameSize", project.FrameSize());
            Append(element, "BackgroundColor", project.BackgroundColor());
            Append(element, "PannelMargin", project.PanelMargin());
            pugi::xml_node layout = element.append_child("Layout");
            Append(layout, "ID", quint32(page.layoutId));
            for (const auto &panel : page.photoPanels)
                panel->Save(layout.append_child("Panel"), project);
            if (page.title)
                page.title->Save(element.append_child("Widgets").append_child("Widget"));
        }
    }
    void LoadAll(pugi::xml_node, CKestrineProject &) override {}

    std::vector<SamplePage> m_pages;
};

int Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "make_sample: %s %s\n", what, qUtf8Printable(detail));
    return 1;
}

} // namespace

// Works in two rounds. The first paints and imports the photos, builds the pages and saves the
// project with empty snapshots. The second reopens it from disk, draws each page into its snapshot
// file and saves again. A failed step ends the run with code 1, except that a configuration that
// cannot be loaded only costs its layouts.
int main(int argc, char *argv[])
{
    // Runs during the build, where there is no display; the offscreen
    // platform still gives fonts for the title note.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable has to be set before it. Qt also
    // takes the options it knows out of argc and argv, so the count below sees only the rest.
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return Fail("usage:", QStringLiteral("make_sample APP_CONFIG OUTPUT_LOCATION"));
    const QString location = QString::fromLocal8Bit(argv[2]);
    QString reason;
    if (!LoadApplicationConfig(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(), &reason))
        std::fprintf(stderr, "make_sample: no layouts from the configuration (%s); using its own\n",
                     qUtf8Printable(reason));
    // Also the name of the folder deleted below: whatever lies in it is lost on each run.
    const QString album = QStringLiteral("Holiday");

    // Start from nothing: an older sample would make the project file exist.
    if (!EnsureFolder(location) || !DeleteFolderTree(location + QLatin1Char('/') + album))
        return Fail("cannot prepare", location);

    // Removes itself with the photos when main returns, after the last import.
    QTemporaryDir sources;
    if (!sources.isValid())
        return Fail("no temporary folder", sources.errorString());

    CKestrineProject project;
    if (!project.Create(location, album))
        return Fail("cannot create the project:", project.ErrorString());
    project.SetPageWidth(kPageWidth);
    project.SetPageHeight(kPageHeight);
    project.SetFrameSize(kFrameSize);
    project.SetPanelMargin(kMargin);
    project.SetBackgroundColor(kBackground);
    project.SetFrameColor(kFrameColour);

    // Paint, save where a camera card would have them, import.
    QRandomGenerator rng(20240817);
    CPlainPhotoList photos;
    for (const PhotoRecipe &recipe : kPhotos) {
        const QString folder = sources.path() + QLatin1Char('/') + QLatin1String(recipe.folder);
        const QString source = folder + QLatin1Char('/') + QLatin1String(recipe.file);
        if (!EnsureFolder(folder) || !recipe.paint(recipe.size, rng).save(source, "JPEG", 88))
            return Fail("cannot write", source);
        // The pages get the imported path, because the source goes away with the temporary folder.
        const QString imported = project.ImportPhoto(source);
        if (imported.isEmpty())
            return Fail("cannot import", source);
        photos.AddPhoto(imported);
    }

    // Four pages: a cover with a title, two landscapes stacked, a landscape
    // over two portraits, and a portrait with a landscape below. Photos are
    // left unfitted: the program fits each to its panel when it first draws
    // the page, whatever the canvas size.
    CSamplePages pages;
    int next = 0;
    for (const LayoutChoice &choice : kLayouts) {
        SamplePage page;
        // A new page starts with an empty snapshot file, as the program makes
        // it; the first time the page is shown it is drawn and its snapshot
        // written.
        page.snapshotPath = project.NewPagePath();
        if (!CreateEmptyFile(page.snapshotPath))
            return Fail("cannot create", page.snapshotPath);
        if (const CLayout *layout = FindLayout(choice.id, int(choice.fallback.size()))) {
            page.layoutId = layout->Id();
            // Copies, so that setting photos and brightness leaves the configuration's own panels
            // alone.
            for (const auto &panel : layout->Panels())
                page.photoPanels.push_back(std::make_unique<CPhotoPanel>(*panel));
        } else {
            page.layoutId = choice.id;
            for (const PanelGeometry &g : choice.fallback)
                page.photoPanels.push_back(PanelFrom(g));
        }
        for (auto &panel : page.photoPanels)
            panel->SetPhoto(photos.PhotoAt(next++));
        pages.m_pages.push_back(std::move(page));
    }
    // The night sky is brightened a little in the Image Editor.
    CPhotoPanel &night = *pages.m_pages[3].photoPanels[0];
    // Panel 0 of page 3 has photo 1 + 2 + 3 = 6, counted from 0, which is starry_night.jpg.
    night.SetBrightness(3);
    night.SetContrast(23);
    night.SetSaturation(24);

    auto title = std::make_unique<CWText>();
    const QSize pageSize(kPageWidth, kPageHeight);
    // The cover photo ends at 900 of the page's 1200 pixels; the rectangle's vertical values are
    // 960 and 1060, which is 60 and 160 below it.
    title->RecordScale(pageSize, pageSize);
    // In the space below the cover photo.
    title->SetRect({100, kPageHeight * 3 / 4 + 60, kPageWidth - 100, kPageHeight * 3 / 4 + 160});
    title->SetFontName(QStringLiteral("Arial"));
    title->SetFontSize(40);
    title->SetBold(true);
    title->SetAlignStyle(CWText::AlignCentre);
    title->SetForeColor(kFrameColour);
    title->SetText(QStringLiteral("Summer Holiday"));
    pages.m_pages[0].title = std::move(title);

    if (!project.Save(&photos, &pages))
        return Fail("cannot save the project:", project.ErrorString());

    // Draw every page once, as the program does when a page is shown, so
    // that the page list opens with pictures of the pages rather than
    // empty layouts.
    {
        // Declared first because drawn is given its address and has to be destroyed before it.
        CPlainPageOwner owner;
        CPageCollection drawn(&owner);
        CPlainPhotoList reread;
        const QString file = project.ProjectFile();
        if (!project.Open(&drawn, file, &reread))
            return Fail("cannot reopen the project:", project.ErrorString());
        for (CPageItem *page : drawn.PagesInListOrder()) {
            // The bitmap is prepared first, then written over the empty file that main created at
            // this path.
            CPageRenderer::PrepareExportBitmap(*page);
            if (!CPageRenderer::ExportPageTo(*page, page->Path(), CBitmapHolder::kBmp))
                return Fail("cannot draw the page", page->Path());
            // Set after a successful export only, when the snapshot holds a picture; the save
            // below stores it.
            page->SetUseCanvasDirectly(true);
        }
        if (!project.Save(&reread, &drawn))
            return Fail("cannot save the project:", project.ErrorString());
    }
    std::printf("make_sample: wrote %s\n", qUtf8Printable(project.ProjectFile()));
    return 0;
}
