#include <algorithm>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CPhotoReferenceCount.h"
#include "page/CImageCache.h"
#include "page/CPhotoPanel.h"

namespace {

class PhotoPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPhotoReferenceCount::Clear();
        CImageCache::Instance().Clear();
    }
    void TearDown() override { CImageCache::Instance().Clear(); }
};

CPhotoPanel MakePanel(float left, float top, float width, float height, float lm = 0,
                      float tm = 0, float rm = 0, float bm = 0)
{
    CPanelGeometry geometry;
    geometry.SetAttribute("left", QString::number(left));
    geometry.SetAttribute("TOP", QString::number(top));
    geometry.SetAttribute("Width", QString::number(width));
    geometry.SetAttribute("height", QString::number(height));
    geometry.SetAttribute("lm", QString::number(lm));
    geometry.SetAttribute("tm", QString::number(tm));
    geometry.SetAttribute("rm", QString::number(rm));
    geometry.SetAttribute("bm", QString::number(bm));
    return CPhotoPanel(geometry);
}

// Three vertical bands: red, green, blue from left to right, each a third
// of the width; in a wide photo the middle band is what a square panel shows.
QImage Bands(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 4, height, Qt::red);
    p.fillRect(width / 4, 0, width - width / 2, height, Qt::green);
    p.fillRect(width - width / 4, 0, width / 4, height, Qt::blue);
    return image;
}

} // namespace

TEST_F(PhotoPanelTest, PanelRectUsesFrameAndMarginInAreaPixels)
{
    // Frame 10, margin 5 on an 800 x 600 page: W' = 780, H' = 580.
    const CPhotoPanel p = MakePanel(0, 0.5f, 0.5f, 0.25f, 1, 2, -1.5f, 0.5f);
    const FloatRect r = p.PanelRect(10, 5, 800, 600);
    EXPECT_FLOAT_EQ(r.x, 15);      // 10 + 0 + 1 * 5
    EXPECT_FLOAT_EQ(r.width, 382.5f); // 0.5 * 780 - 1.5 * 5
    EXPECT_FLOAT_EQ(r.y, 310);     // 10 + 290 + 10
    EXPECT_FLOAT_EQ(r.height, 147.5f); // 145 + 2.5
}

TEST_F(PhotoPanelTest, FitSourceCropsToThePanelAspect)
{
    struct Case {
        float pw, ph;
        int iw, ih;
        FloatRect expected;
        bool drag;
    } const cases[] = {
        {100, 100, 400, 300, {50, 0, 300, 300}, true},
        {100, 100, 300, 400, {0, 50, 300, 300}, false},
        {100, 100, 400, 400, {0, 0, 400, 400}, false}, // equal aspects: second branch
        // 99.9 is fitted as 99: a = 0.99, so width 0.99 * 300 = 297.
        {99.9f, 100, 400, 300, {51.5f, 0, 297, 300}, true},
        {200, 100, 400, 400, {0, 100, 400, 200}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " " << c.iw << "x" << c.ih);
        CPhotoPanel p;
        p.FitSource(c.pw, c.ph, c.iw, c.ih);
        EXPECT_FLOAT_EQ(p.SourcePart().x, c.expected.x);
        EXPECT_FLOAT_EQ(p.SourcePart().y, c.expected.y);
        EXPECT_FLOAT_EQ(p.SourcePart().width, c.expected.width);
        EXPECT_FLOAT_EQ(p.SourcePart().height, c.expected.height);
        EXPECT_EQ(p.DragFlag(), c.drag);
        EXPECT_TRUE(p.IsSourceCalced());
        EXPECT_EQ(p.PhotoWidth(), c.iw);
        EXPECT_EQ(p.PhotoHeight(), c.ih);
    }

    // A panel squeezed to nothing shows the whole photo instead of storing
    // a division by zero.
    CPhotoPanel flat;
    flat.FitSource(100, 0.5f, 400, 300);
    EXPECT_EQ(flat.SourcePart(), (FloatRect{0, 0, 400, 300}));
}

TEST_F(PhotoPanelTest, PanStaysInsideThePhotoAndAlongItsDirection)
{
    CPhotoPanel wide;
    wide.FitSource(100, 100, 400, 300); // (50, 0, 300, 300), moves sideways
    EXPECT_TRUE(wide.Pan(-1000, 0));     // mouse far to the left
    EXPECT_EQ(wide.SourcePart(), (FloatRect{100, 0, 300, 300}));
    EXPECT_FALSE(wide.Pan(-5, 0)); // already at the right edge
    EXPECT_FALSE(wide.Pan(0, 40)); // vertical moves are ignored
    EXPECT_TRUE(wide.Pan(30, -70));
    EXPECT_EQ(wide.SourcePart(), (FloatRect{70, 0, 300, 300}));
    EXPECT_TRUE(wide.Pan(1000, 0));
    EXPECT_EQ(wide.SourcePart().x, 0);

    CPhotoPanel tall;
    tall.FitSource(100, 100, 300, 400); // (0, 50, 300, 300), moves up and down
    EXPECT_FALSE(tall.Pan(25, 0));
    EXPECT_TRUE(tall.Pan(0, 20));
    EXPECT_EQ(tall.SourcePart(), (FloatRect{0, 30, 300, 300}));
    EXPECT_TRUE(tall.Pan(7, -500));
    EXPECT_EQ(tall.SourcePart(), (FloatRect{0, 100, 300, 300}));
}

TEST_F(PhotoPanelTest, AdjustmentSettersClamp)
{
    CPhotoPanel p;
    p.SetContrast(100);
    p.SetBrightness(-30);
    p.SetSaturation(-1);
    p.SetHue(-60);
    EXPECT_EQ(p.Contrast(), 80);
    EXPECT_EQ(p.Brightness(), -20);
    EXPECT_EQ(p.Saturation(), 0);
    EXPECT_EQ(p.Hue(), -45);
    EXPECT_TRUE(p.IsAdjusted());
    p.SetContrast(1);
    p.SetBrightness(25);
    p.SetSaturation(61);
    p.SetHue(45.5f);
    EXPECT_EQ(p.Contrast(), 4);
    EXPECT_EQ(p.Brightness(), 20);
    EXPECT_EQ(p.Saturation(), 60);
    EXPECT_EQ(p.Hue(), 45);

    CPhotoPanel r;
    r.SetRotate(400);
    EXPECT_EQ(r.Rotate(), 360);
    r.SetRotate(-90);
    EXPECT_EQ(r.Rotate(), 0);
    r.SetRotate(90);
    EXPECT_EQ(r.Rotate(), 90);
    EXPECT_FALSE(r.IsAdjusted());

    p.SetRotate(180);
    p.ResetAdjustments();
    EXPECT_FALSE(p.IsAdjusted());
    EXPECT_EQ(p.Contrast(), 20);
    EXPECT_EQ(p.Brightness(), 0);
    EXPECT_EQ(p.Saturation(), 20);
    EXPECT_EQ(p.Hue(), 0);
    EXPECT_EQ(p.Rotate(), 0);
}

TEST_F(PhotoPanelTest, PhotoReferencesFollowThePanels)
{
    const QString a = "/photos/a.jpg";
    const QString b = "/photos/b.jpg";
    {
        CPhotoPanel p;
        p.SetPhoto(a);
        p.SetPhoto(a); // the same path again changes nothing
        EXPECT_EQ(CPhotoReferenceCount::UseCount(a), 1);
        {
            CPhotoPanel copy(p);
            EXPECT_EQ(copy.PhotoPath(), a);
            EXPECT_EQ(CPhotoReferenceCount::UseCount(a), 2);
            CPhotoPanel assigned;
            assigned.SetPhoto(b);
            assigned = p;
            EXPECT_EQ(CPhotoReferenceCount::UseCount(a), 3);
            EXPECT_EQ(CPhotoReferenceCount::UseCount(b), 0);
        }
        EXPECT_EQ(CPhotoReferenceCount::UseCount(a), 1);
        p.SetPhoto(b);
        EXPECT_EQ(CPhotoReferenceCount::UseCount(a), 0);
        EXPECT_EQ(CPhotoReferenceCount::UseCount(b), 1);

        p.FitSource(10, 10, 40, 30);
        p.SetHue(10);
        p.Reset();
        EXPECT_FALSE(p.HasPhoto());
        EXPECT_EQ(CPhotoReferenceCount::UseCount(b), 0);
        EXPECT_EQ(p.SourcePart(), FloatRect());
        EXPECT_FALSE(p.IsSourceCalced());
        EXPECT_FALSE(p.DragFlag());
        EXPECT_FALSE(p.IsAdjusted());
        EXPECT_EQ(p.PhotoWidth(), 0);
        p.SetPhoto(a);
    }
    EXPECT_EQ(CPhotoReferenceCount::UseCount(a), 0); // the destructor gave it back
}

TEST_F(PhotoPanelTest, DrawPhotoFillsThePanelWithTheCentreCrop)
{
    const QImage photo = Bands(400, 300); // green spans x 100..299
    const struct {
        const char *name;
        PhotoDrawOptions options;
    } cases[] = {
        {"drawn once", {}},
        {"repainted from a cached copy",
         {.repaintsOver = true, .cachesReducedPhoto = true, .smoothsAdjustedEdges = false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PhotoDrawOptions &options = c.options;
        QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::black);
        CPhotoPanel p;
        {
            QPainter painter(&target);
            p.DrawPhoto(painter, FloatRect{50, 50, 100, 100}, photo, 0xFFFFFFFF, 0, options);
            EXPECT_FALSE(painter.hasClipping());
        }
        // The 300-pixel-wide centre (x 50..349) fills the panel: red and
        // blue quarters show only in its outer sixths.
        EXPECT_EQ(p.SourcePart(), (FloatRect{50, 0, 300, 300}));
        EXPECT_EQ(target.pixel(100, 100), qRgb(0, 255, 0));
        EXPECT_EQ(target.pixel(52, 60), qRgb(255, 0, 0));
        EXPECT_EQ(target.pixel(147, 140), qRgb(0, 0, 255));
        EXPECT_EQ(target.pixel(49, 100), qRgb(0, 0, 0)); // nothing outside the panel
        EXPECT_EQ(target.pixel(150, 100), qRgb(0, 0, 0));

        // Panned to the right edge the red quarter leaves the panel.
        p.Pan(-1000, 0);
        QPainter painter(&target);
        p.DrawPhoto(painter, FloatRect{50, 50, 100, 100}, photo, 0xFFFFFFFF, 0, options);
        painter.end();
        EXPECT_EQ(target.pixel(52, 60), qRgb(0, 255, 0));
        EXPECT_EQ(target.pixel(147, 140), qRgb(0, 0, 255));
    }
}

// A painter that shows more pixels than its units (a high-DPI screen's
// bitmap, a page drawn at twice its size) gets the photo reduced to its
// pixels, not to its units and then blown up.
TEST_F(PhotoPanelTest, DrawPhotoReducesToTheDevicesPixels)
{
    // Stripes a pixel wide: at a quarter they are grey, at half they stay.
    QImage stripes(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    auto spread = [](const QImage &image) {
        int lowest = 255, highest = 0;
        for (int x = 20; x < 180; ++x) {
            lowest = std::min(lowest, qGray(image.pixel(x, 100)));
            highest = std::max(highest, qGray(image.pixel(x, 100)));
        }
        return highest - lowest;
    };
    const struct {
        const char *name;
        PhotoDrawOptions options;
    } cases[] = {{"drawn once", {}}, {"from a cached copy", {.repaintsOver = true, .cachesReducedPhoto = true}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage ratio(200, 200, QImage::Format_ARGB32_Premultiplied);
        ratio.setDevicePixelRatio(2);
        QImage scaled(200, 200, QImage::Format_ARGB32_Premultiplied);
        QImage plain(100, 100, QImage::Format_ARGB32_Premultiplied);
        for (QImage *target : {&ratio, &scaled, &plain}) {
            CPhotoPanel p;
            QPainter painter(target);
            if (target == &scaled)
                painter.scale(2, 2);
            p.DrawPhoto(painter, FloatRect{0, 0, 100, 100}, stripes, 0xFFFFFFFF, 0, c.options);
        }
        EXPECT_GT(spread(ratio), 200) << "a screen of ratio 2";
        EXPECT_GT(spread(scaled), 200) << "a painter scaled by 2";
        EXPECT_LT(spread(plain.scaled(200, 200)), 60) << "the photo's stripes cannot show at a quarter";
    }
}

TEST_F(PhotoPanelTest, DrawPhotoAppliesTheMatrixAndTheRotation)
{
    QImage grey(40, 40, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    CPhotoPanel p;
    p.SetContrast(40); // doubles every channel
    {
        QPainter painter(&target);
        p.DrawPhoto(painter, FloatRect{0, 0, 40, 40}, grey, 0xFFFFFFFF, 2,
                    PhotoDrawOptions{.cachesReducedPhoto = true});
    }
    EXPECT_EQ(target.pixel(20, 20), qRgb(200, 200, 200));

    // Turned by 90 degrees about the panel's centre: the top of a photo
    // that is red above and blue below ends up on the panel's right.
    QImage halves(40, 40, QImage::Format_RGB32);
    halves.fill(Qt::blue);
    QPainter(&halves).fillRect(0, 0, 40, 20, Qt::red);
    CPhotoPanel turned;
    turned.SetRotate(90);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        turned.DrawPhoto(painter, FloatRect{0, 0, 40, 40}, halves, 0xFFFFFFFF, 0, PhotoDrawOptions{});
        EXPECT_FALSE(painter.hasClipping());
        EXPECT_TRUE(painter.transform().isIdentity());
    }
    EXPECT_EQ(target.pixel(35, 20), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(5, 20), qRgb(0, 0, 255));
}

// The canvas redraws a panel over its own earlier drawing: a turned photo
// leaves the panel's corners uncovered and smoothed edges fall on partly
// covered pixels, so without clearing the panel the old photo would show.
TEST_F(PhotoPanelTest, RepaintingOverAnEarlierDrawingLeavesNoTrace)
{
    QImage red(60, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(60, 60, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const FloatRect rect{20.4f, 20.6f, 50.3f, 50.5f};
    const PhotoDrawOptions options{.repaintsOver = true};

    QImage fresh(100, 100, QImage::Format_ARGB32_Premultiplied);
    fresh.fill(Qt::white);
    QImage reused = fresh;
    CPhotoPanel once;
    once.SetRotate(30);
    CPhotoPanel twice = once;
    {
        QPainter painter(&fresh);
        once.DrawPhoto(painter, rect, blue, 0xFFFFFFFF, 0, options);
    }
    {
        QPainter painter(&reused);
        twice.DrawPhoto(painter, rect, red, 0xFFFFFFFF, 0, options);
        twice.DrawPhoto(painter, rect, blue, 0xFFFFFFFF, 0, options);
    }
    EXPECT_EQ(reused, fresh);
}

TEST_F(PhotoPanelTest, TurningAPhotoUsedOnceRewritesTheFile)
{
    QTemporaryDir dir;
    CKestrineProject project;
    ASSERT_TRUE(project.Create(dir.path(), "Album"));
    const QString path = project.PhotosFolder() + "photo.jpg";
    ASSERT_TRUE(Bands(60, 30).save(path, "JPEG", 100));

    CPhotoPanel p;
    p.SetPhoto(path);
    p.FitSource(10, 10, 60, 30);
    ASSERT_TRUE(p.TurnPhotoFile(true, project));
    EXPECT_EQ(p.PhotoPath(), path);
    EXPECT_FALSE(p.IsSourceCalced());
    EXPECT_EQ(CPhotoReferenceCount::UseCount(path), 1);
    EXPECT_EQ(QDir(project.PhotosFolder()).entryList(QDir::Files), QStringList{"photo.jpg"});

    // The same name now holds a JPEG of the photo turned clockwise: the red
    // left edge is at the top.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(3), QByteArray("\xFF\xD8\xFF"));
    file.close();
    CImageCache::Instance().Clear();
    const QImage *reread = CImageCache::Instance().Get(path);
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(reread->size(), QSize(30, 60));
    EXPECT_GT(qRed(reread->pixel(15, 2)), 200);
    EXPECT_GT(qBlue(reread->pixel(15, 57)), 200);

    // Counter-clockwise turns it back.
    ASSERT_TRUE(p.TurnPhotoFile(false, project));
    CImageCache::Instance().Clear();
    ASSERT_EQ(CImageCache::Instance().Get(path)->size(), QSize(60, 30));
}

TEST_F(PhotoPanelTest, TurningASharedPhotoTurnsACopy)
{
    QTemporaryDir dir;
    CKestrineProject project;
    ASSERT_TRUE(project.Create(dir.path(), "Album"));
    const QString path = project.PhotosFolder() + "shared.png";
    const QImage original = Bands(60, 30);
    ASSERT_TRUE(original.save(path, "PNG"));

    CPhotoPanel turned, other;
    turned.SetPhoto(path);
    other.SetPhoto(path);
    ASSERT_TRUE(turned.TurnPhotoFile(true, project));

    // The other panel still shows the untouched file.
    EXPECT_EQ(other.PhotoPath(), path);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), original);
    EXPECT_EQ(CPhotoReferenceCount::UseCount(path), 1);

    const QString copy = turned.PhotoPath();
    EXPECT_NE(copy, path);
    EXPECT_TRUE(copy.startsWith(project.PhotosFolder()));
    EXPECT_TRUE(copy.endsWith(".png")) << "the copy keeps the photo's format";
    EXPECT_EQ(CPhotoReferenceCount::UseCount(copy), 1);
    const QImage onDisk(copy);
    ASSERT_EQ(onDisk.size(), QSize(30, 60));
    EXPECT_EQ(CImageCache::Instance().Get(copy)->size(), QSize(30, 60));

    // A second shared turn in the same millisecond never overwrites the
    // first copy.
    CPhotoPanel third;
    third.SetPhoto(copy);
    ASSERT_TRUE(turned.TurnPhotoFile(true, project));
    EXPECT_NE(turned.PhotoPath(), copy);
    EXPECT_EQ(QImage(copy).size(), QSize(30, 60));
}

TEST_F(PhotoPanelTest, TurningAMissingPhotoFailsAndKeepsIt)
{
    QTemporaryDir dir;
    CKestrineProject project;
    ASSERT_TRUE(project.Create(dir.path(), "Album"));
    CPhotoPanel p;
    p.SetPhoto("/nowhere/gone.jpg");
    EXPECT_FALSE(p.TurnPhotoFile(true, project));
    // It stays until the user takes it out: it may come back.
    EXPECT_EQ(p.PhotoPath(), QStringLiteral("/nowhere/gone.jpg"));
    EXPECT_EQ(CPhotoReferenceCount::UseCount("/nowhere/gone.jpg"), 1);
    EXPECT_FALSE(QFileInfo::exists("/nowhere/gone.jpg"));
    CPhotoPanel empty;
    EXPECT_FALSE(empty.TurnPhotoFile(false, project));
}
