// Zooming a photo inside its panel: the limits (the fill, one photo pixel
// per page pixel), the point under the pointer kept, the part kept inside
// the photo, panning a zoomed part both ways, and broken input left alone.

#include <cmath>

#include <gtest/gtest.h>

#include "page/CPhotoPanel.h"
#include "page/PanelZoom.h"

namespace {

using namespace panelzoom;

// A 4000 x 3000 photo in a 400 x 600 panel: the fill is 2000 x 3000 in the
// middle; at most zoom the part is 400 x 600.
const QSize kPhoto(4000, 3000);
const QSizeF kPanel(400, 600);

TEST(PanelZoomTest, TheFillIsFitSourcesCropAndZoomStaysBetweenItAndOnePhotoPixelPerPagePixel)
{
    const FloatRect fill = FillPart(kPanel, kPhoto);
    EXPECT_EQ(fill, (FloatRect{1000, 0, 2000, 3000}));
    EXPECT_DOUBLE_EQ(LeastWidth(kPanel, kPhoto), 400);

    // The same rectangle as a panel fitted by FitSource.
    CPhotoPanel panel;
    panel.FitSource(400, 600, 4000, 3000);
    EXPECT_EQ(panel.SourcePart(), fill);

    const struct {
        const char *name;
        double factor;
        FloatRect expected; // from the fill, zoomed around the middle
    } cases[] = {
        {"in by two", 2, {1500, 750, 1000, 1500}},
        {"in past the limit", 100, {1800, 1200, 400, 600}},
        {"out past the fill", 0.5, fill},
        {"no change", 1, fill},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Zoom(fill, c.factor, QPointF(0.5, 0.5), kPanel, kPhoto), c.expected);
    }
    // Step by step in and out again: the same limits.
    FloatRect part = fill;
    for (int step = 0; step < 40; ++step)
        part = Zoom(part, kStep, QPointF(0.3, 0.8), kPanel, kPhoto);
    EXPECT_FLOAT_EQ(part.width, 400);
    EXPECT_FLOAT_EQ(part.height, 600);
    EXPECT_NEAR(ZoomOf(part, kPanel, kPhoto), 5.0, 1e-6);
    for (int step = 0; step < 40; ++step)
        part = Zoom(part, 1 / kStep, QPointF(0.3, 0.8), kPanel, kPhoto);
    EXPECT_FLOAT_EQ(part.width, fill.width);
    EXPECT_FLOAT_EQ(part.height, fill.height);
    EXPECT_FLOAT_EQ(part.y, 0) << "the fill spans the photo's height";

    // A photo with fewer pixels than its panel has no room to zoom.
    const FloatRect small = FillPart(QSizeF(800, 600), QSize(400, 300));
    EXPECT_EQ(Zoom(small, 2, QPointF(0.5, 0.5), QSizeF(800, 600), QSize(400, 300)), small);
}

TEST(PanelZoomTest, ThePhotoPointUnderThePointerStaysUnlessThePartWouldLeaveThePhoto)
{
    const FloatRect fill = FillPart(kPanel, kPhoto);
    const struct {
        QPointF anchor;
        FloatRect expected;
    } cases[] = {
        // At the anchor the photo point x = 1000 + 0.25 * 2000 = 1500 stays.
        {{0.25, 0.5}, {1250, 750, 1000, 1500}},
        // The top left corner stays the top left corner.
        {{0, 0}, {1000, 0, 1000, 1500}},
        {{1, 1}, {2000, 1500, 1000, 1500}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor.x() << "," << c.anchor.y());
        const FloatRect zoomed = Zoom(fill, 2, c.anchor, kPanel, kPhoto);
        EXPECT_EQ(zoomed, c.expected);
        EXPECT_FLOAT_EQ(zoomed.x + c.anchor.x() * zoomed.width, fill.x + c.anchor.x() * fill.width);
    }
    // Zoomed out near the photo's edge: held inside the photo.
    const FloatRect nearEdge{3500, 2300, 400, 600};
    const FloatRect out = Zoom(nearEdge, 0.5, QPointF(0, 0), kPanel, kPhoto);
    EXPECT_FLOAT_EQ(out.width, 800);
    EXPECT_FLOAT_EQ(out.x + out.width, 4000);
    EXPECT_FLOAT_EQ(out.y + out.height, 3000);
}

TEST(PanelZoomTest, AZoomedPartPansBothWaysAndAFillOnlyAlongItsFreeDirection)
{
    const FloatRect zoomed{1500, 750, 1000, 1500};
    EXPECT_EQ(Pan(zoomed, 100, -50, kPhoto), (FloatRect{1400, 800, 1000, 1500}));
    EXPECT_EQ(Pan(zoomed, 5000, -5000, kPhoto), (FloatRect{0, 1500, 1000, 1500}));
    const FloatRect fill = FillPart(kPanel, kPhoto);
    EXPECT_EQ(Pan(fill, 100, -50, kPhoto), (FloatRect{900, 0, 2000, 3000}));

    // The panel pans its zoomed photo both ways, its fill one way only.
    CPhotoPanel panel;
    panel.FitSource(400, 600, 4000, 3000);
    EXPECT_FALSE(panel.Pan(0, 40)) << "a fill wider than its panel moves sideways only";
    EXPECT_TRUE(panel.Pan(40, 0));
    EXPECT_FLOAT_EQ(panel.SourcePart().x, 960);
}

TEST(PanelZoomTest, BrokenPartsAndSizesAreLeftAsTheyAre)
{
    const FloatRect broken{0, 0, 0, 0};
    EXPECT_EQ(Zoom(broken, 2, QPointF(0.5, 0.5), kPanel, kPhoto), broken);
    const FloatRect nan{std::nanf(""), 0, 100, 100};
    const FloatRect zoomedNan = Zoom(nan, 2, QPointF(0.5, 0.5), kPanel, kPhoto);
    EXPECT_TRUE(std::isnan(zoomedNan.x));
    const FloatRect fill = FillPart(kPanel, kPhoto);
    EXPECT_EQ(Zoom(fill, 2, QPointF(0.5, 0.5), QSizeF(0, 600), kPhoto), fill);
    EXPECT_EQ(Zoom(fill, 2, QPointF(0.5, 0.5), kPanel, QSize()), fill);
    EXPECT_EQ(Zoom(fill, std::nan(""), QPointF(0.5, 0.5), kPanel, kPhoto), fill);
    EXPECT_EQ(Zoom(fill, -2, QPointF(0.5, 0.5), kPanel, kPhoto), fill);
    // An anchor off the panel counts as its edge.
    EXPECT_EQ(Zoom(fill, 2, QPointF(-3, 7), kPanel, kPhoto), Zoom(fill, 2, QPointF(0, 1), kPanel, kPhoto));
}

} // namespace
