// The splash screen on a real X server: its size, place, life time and
// look with the skin.

#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "ui/splash/CScreenSplash.h"

namespace {

using controls_test::EnsureApplication;

TEST(SplashGuiTest, WithoutItsImageItShowsNothingAndStillCloses)
{
    // Qt needs its application object before any widget exists, so the call stands ahead of the
    // splash.
    EnsureApplication();
    CScreenSplash splash(QStringLiteral("no_such_splash.png"));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowTransparentForInput);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    const qint64 took = clock.elapsed();
    // Nothing closes the dialog from here, so the time exec() blocks is the splash's own life
    // time, which has to pass in full even with no image.
    EXPECT_GT(took, CScreenSplash::kLifeMs);
    EXPECT_LT(took, CScreenSplash::kLifeMs + test_wait::kHangMs); // only a hang
}

TEST(SplashGuiTest, TakesTheImageSizeCentredOnTheScreen)
{
    EnsureApplication();
    controls_test::StoreSolidImage(QStringLiteral("splash_test.png"), {300, 200}, 0x80FF0000);
    CScreenSplash splash(QStringLiteral("splash_test.png"));
    QRect seen;
    // exec() blocks, so the geometry has to be read from a timer that fires while the splash is
    // still up. If it never fired, seen would stay empty and the size check would fail.
    QTimer::singleShot(600, &splash, [&] { seen = splash.frameGeometry(); });
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    const QRect screen = splash.screen()->geometry();
    EXPECT_EQ(seen.size(), QSize(300, 200));
    EXPECT_EQ(seen.center(), screen.center());
}

TEST(SplashGuiTest, ShapeKeepsTheVisiblePixelsOnly)
{
    EnsureApplication();
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(1, 0, qRgba(255, 0, 0, 255));
    // The threshold itself counts as visible and one below it does not. Pixels (1,0) and (2,0)
    // therefore join into a region 2 wide and 1 high, while (3,1) drops out.
    image.setPixel(2, 0, qRgba(255, 0, 0, CScreenSplash::kShapeAlpha));
    image.setPixel(3, 1, qRgba(255, 0, 0, CScreenSplash::kShapeAlpha - 1));
    EXPECT_EQ(CScreenSplash::ShapeOf(image), QRegion(1, 0, 2, 1));
}

TEST(SplashGuiTest, ScreenshotWithTheSkin)
{
    EnsureApplication();
    ASSERT_TRUE(controls_test::LoadSkin());
    CScreenSplash splash(QStringLiteral("screen_splash.png"));
    QImage shot;
    QTimer::singleShot(800, &splash, [&] {
        const QRect where = splash.frameGeometry();
        // Window 0 means the whole screen, so the 20 pixel margin on each side shows what lies
        // around the splash: a 500 by 340 splash gives a 540 by 380 shot.
        shot = splash.screen()->grabWindow(0, where.x() - 20, where.y() - 20, where.width() + 40,
                                           where.height() + 40).toImage();
    });
    splash.exec();
    ASSERT_FALSE(shot.isNull());
    controls_test::SaveArtifact(shot, QStringLiteral("splash.png"));
    EXPECT_EQ(splash.size(), QSize(500, 340));
}

} // namespace
