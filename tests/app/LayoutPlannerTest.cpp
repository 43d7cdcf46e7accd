// Pages planned from the shipped layouts for runs of photos of different
// shapes: the layout matches the photos' shapes, the photos go to the
// panels that fit them, every photo is used once in order, and
// neighbouring pages differ.

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "app/CApplicationConfig.h"
#include "app/CLayout.h"
#include "app/LayoutPlanner.h"

namespace {

const QSize L(4000, 3000); // landscape
const QSize P(3000, 4000); // portrait
const QSize S(2000, 2000); // square
const QSize W(6000, 2000); // panorama

// A square page, for which the shipped layouts are drawn.
const CPagePlacement kPlacement{QSize(1000, 1000), 6, 6};

class LayoutPlannerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString reason;
        ASSERT_TRUE(LoadApplicationConfig(QStringLiteral(PAGORA_SOURCE_DIR "/Config/App.config"), &reason))
            << qPrintable(reason);
    }
    static void TearDownTestSuite() { FreeApplicationConfig(); }
};

TEST_F(LayoutPlannerTest, TheLayoutMatchesTheShapesOfThePhotos)
{
    const struct {
        const char *name;
        QList<QSize> photos;
        const char *layout;
        QList<int> panels; // photo index per panel
    } cases[] = {
        {"four landscapes", {L, L, L, L}, "Four photos", {0, 1, 2, 3}},
        {"two portraits", {P, P}, "Two portrait photos", {0, 1}},
        {"landscape then portraits", {L, P, P}, "Landscape over two portraits", {0, 1, 2}},
        {"a panorama", {W}, "One panorama", {0}},
        {"two panoramas", {W, W}, "Two panoramas", {0, 1}},
        {"a square", {S}, "Full page photo", {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<CPlannedPage> pages =
            LayoutPlanner::Plan(LayoutPlanner::ConfiguredLayouts(), c.photos, kPlacement);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0].layout->Name(), QLatin1String(c.layout));
        EXPECT_EQ(pages[0].photos, c.panels);
    }
}

TEST_F(LayoutPlannerTest, PhotosGoToThePanelsThatCropThemLeast)
{
    // A portrait first on a page whose first panel is a landscape one: the
    // portrait takes a portrait panel instead of its place in reading order.
    const QList<QSize> photos{P, L, L};
    const QList<CPlannedPage> pages = LayoutPlanner::Plan(LayoutPlanner::ConfiguredLayouts(), photos, kPlacement);
    ASSERT_EQ(pages.size(), 1);
    const CLayout &layout = *pages[0].layout;
    ASSERT_EQ(layout.PanelCount(), 3);
    double planned = 0;
    double inReadingOrder = 0;
    for (int k = 0; k < 3; ++k) {
        const FloatRect rect = PanelRect(*layout.PanelAt(k), kPlacement.frameSize, kPlacement.margin,
                                         kPlacement.pageSize);
        const QSizeF panel(rect.width, rect.height);
        ASSERT_GE(pages[0].photos[k], 0);
        planned += LayoutPlanner::CropCost(QSizeF(photos[pages[0].photos[k]]), panel);
        inReadingOrder += LayoutPlanner::CropCost(QSizeF(photos[k]), panel);
        if (pages[0].photos[k] == 0) {
            EXPECT_LT(rect.width, rect.height) << "the portrait is in a portrait panel";
        }
    }
    EXPECT_LT(planned, inReadingOrder - 0.1) << qPrintable(layout.Name());
}

TEST_F(LayoutPlannerTest, EveryPhotoIsUsedOnceInOrderAndNeighbouringPagesDiffer)
{
    QRandomGenerator random(17);
    for (const int count : {1, 5, 12, 30, 101}) {
        SCOPED_TRACE(count);
        QList<QSize> photos;
        for (int i = 0; i < count; ++i)
            photos.append(QList<QSize>{L, P, L, S, W}[random.bounded(5)]);
        const QList<CPlannedPage> pages = LayoutPlanner::Plan(LayoutPlanner::ConfiguredLayouts(), photos, kPlacement);
        ASSERT_FALSE(pages.isEmpty());
        int expected = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const CPlannedPage &page = pages[p];
            ASSERT_EQ(page.photos.size(), page.layout->PanelCount());
            QList<int> shown;
            for (const int photo : page.photos) {
                if (photo >= 0) {
                    shown.append(photo);
                } else {
                    EXPECT_EQ(p, pages.size() - 1) << "an empty panel before the last page";
                }
            }
            std::sort(shown.begin(), shown.end());
            for (const int photo : shown)
                EXPECT_EQ(photo, expected++) << "page " << p;
            if (p > 0) {
                EXPECT_NE(page.layout, pages[p - 1].layout) << "pages " << p - 1 << " and " << p;
            }
        }
        EXPECT_EQ(expected, count);
    }

    // Nothing to lay out, or nothing to lay it out with.
    EXPECT_TRUE(LayoutPlanner::Plan(LayoutPlanner::ConfiguredLayouts(), {}, kPlacement).isEmpty());
    EXPECT_TRUE(LayoutPlanner::Plan({}, {L}, kPlacement).isEmpty());
}

} // namespace
