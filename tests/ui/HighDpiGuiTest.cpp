// The page canvas on a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2):
// it is drawn at the screen's pixels, not at half of them and scaled up, and
// an empty panel's hint shows whole. The scale factor must be set before the
// application starts, so the case runs itself again in a process of its own
// with the variable set.

#include <cstdlib>

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

#include "page/CBitmapHolder.h"
#include "tests/support/Wait.h"
#include "tests/ui/ChildRunSupport.h"
#include "tests/ui/CanvasTestSupport.h"

using namespace editing_test;

namespace {

// The bounding box of the pixels in image (within area) darker than grey.
QRect InkBox(const QImage &image, QRect area)
{
    QRect box;
    area = area & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(HighDpiCanvasTest, TheCanvasIsDrawnAtTheScreensPixelsAndTheHintShowsWhole)
{
    if (!child_run::RunInChild({}, {QStringLiteral("QT_SCALE_FACTOR=2")}))
        return;
    EnsureApplication();
    ScopedConfig config;
    ASSERT_TRUE(config.ok);
    SetLastSpecifiedLayout(ScopedConfig::Layout(13));
    TestProject project;
    ASSERT_TRUE(project.ok);
    CRecordingPrompt prompt;
    EditingWindow ui{project.project};
    ui.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
    ASSERT_EQ(ui.canvas->devicePixelRatioF(), 2.0) << "QT_SCALE_FACTOR=2 did not take";
    const QString photo = MakePhoto(project.Folder(), QStringLiteral("photo.png"), QSize(1600, 1200), 0xFF3060D0);
    ASSERT_EQ(ui.photos->AddItem(photo), 0);
    ASSERT_EQ(ui.pages->AddItem(project.project.NewPagePath()), 0);
    ASSERT_TRUE(ui.DropPhoto(0, QPoint(300, 100))); // panel 1; panels 0 and 2 stay empty
    ASSERT_TRUE(test_wait::RunQueuedWork());

    QImage shown = ui.canvas->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(800, 1000)) << "the canvas's device pixels";
    shown.setDevicePixelRatio(1);
    SaveArtifact(shown, QStringLiteral("canvas_device_ratio_2.png"));

    // The empty panel 0 (the left half) as the page draws it at the
    // screen's pixels: white, its hint in 12-point Arial at 96 dpi, centred.
    const QRect panel(0, 0, 400, 1000); // in device pixels
    QImage expected(panel.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    CBitmapHolder::HoldPageResolution(expected);
    expected.setDevicePixelRatio(2);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(12);
    const QString hint = QStringLiteral("Drag and Drop photo here");
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, 200, 500), Qt::AlignCenter, hint);
    }
    expected.setDevicePixelRatio(1);
    const QRect hintBox = InkBox(expected, expected.rect());
    ASSERT_FALSE(hintBox.isEmpty());
    const QRect shownBox = InkBox(shown, panel.adjusted(2, 2, -2, -2)); // inside its border
    // The whole hint, not cut at the panel's edge or its own box.
    EXPECT_EQ(shownBox, hintBox);
    const QFontMetricsF metrics(font, &expected);
    EXPECT_GT(hintBox.width(), 2 * metrics.horizontalAdvance(hint) * 0.9);
    // Sharp at the device's pixels: the same pixels as drawn directly at
    // that resolution (a half-resolution drawing scaled up differs in most
    // of the letters' pixels).
    int differing = 0, inked = 0;
    for (int y = hintBox.top(); y <= hintBox.bottom(); ++y)
        for (int x = hintBox.left(); x <= hintBox.right(); ++x) {
            const int want = qGray(expected.pixel(x, y));
            const int got = qGray(shown.pixel(x, y));
            inked += want < 200;
            differing += std::abs(want - got) > 40;
        }
    ASSERT_GT(inked, 100);
    EXPECT_LT(differing, inked / 20) << differing << " of " << inked;

    // Edges fall between any two device pixels: an image scaled up from
    // half the resolution has every pixel doubled, so the two pixels of a
    // pair (2k, 2k + 1) never differ there.
    int oddEdges = 0;
    for (int y = hintBox.top(); y <= hintBox.bottom(); ++y)
        for (int x = (hintBox.left() | 1); x <= hintBox.right(); x += 2)
            oddEdges += std::abs(qGray(shown.pixel(x, y)) - qGray(shown.pixel(x - 1, y))) > 60;
    EXPECT_GT(oddEdges, 20);

    // A narrower canvas: the hint is wider than panel 0 (150 of 183 pixels)
    // and wraps instead of being cut by the panels drawn after it.
    ui.canvas->setGeometry(200, 20, 300, 375);
    ASSERT_TRUE(test_wait::RunQueuedWork());
    QImage narrow = ui.canvas->grab().toImage();
    ASSERT_EQ(narrow.size(), QSize(600, 750));
    narrow.setDevicePixelRatio(1);
    SaveArtifact(narrow, QStringLiteral("canvas_device_ratio_2_narrow.png"));
    const auto inkIn = [](const QImage &image, const QRect &area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(image.pixel(x, y)) < 128;
        return count;
    };
    const int whole = inkIn(expected, expected.rect()); // the hint unwrapped, unclipped
    const int inPanel = inkIn(narrow, QRect(2, 2, 296, 746));
    EXPECT_GT(inPanel, whole * 0.92) << inPanel << " of " << whole;
    EXPECT_LT(inPanel, whole * 1.08) << inPanel << " of " << whole;
    const QRect narrowBox = InkBox(narrow, QRect(2, 2, 296, 746));
    EXPECT_GT(narrowBox.left(), 2);
    EXPECT_LT(narrowBox.right(), 297);
}
