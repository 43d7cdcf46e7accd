// The main window's layout arithmetic: anchoring to the client edges, the
// canvas toolbar's centring, the place of a window that is not maximised,
// and the whole control table resized the way the window resizes it.

#include <map>

#include <gtest/gtest.h>

#include "ui/main/MainCommandIds.h"
#include "ui/main/MainWindowLayout.h"

using namespace mainwin;

namespace {

TEST(MainWindowLayoutTest, AnchoredRectKeepsDistancesToTheAnchoredEdges)
{
    // A control at (10, 20) sized 100 x 50 in a 400 x 300 client: 290 from
    // the right, 230 from the bottom.
    const EdgeDistances d = RecordDistances(QRect(10, 20, 100, 50), QSize(400, 300));
    ASSERT_EQ(d.right, 290);
    ASSERT_EQ(d.bottom, 230);

    const struct {
        const char *name;
        unsigned anchors;
        QSize client;
        int minBottom;
        QRect expected;
    } cases[] = {
        {"not anchored: stays", kAnchorNone, QSize(800, 600), 0, QRect(10, 20, 100, 50)},
        {"left and top: stays", kAnchorLeft | kAnchorTop, QSize(800, 600), 0, QRect(10, 20, 100, 50)},
        {"left and right: stretches", kAnchorLeft | kAnchorRight, QSize(800, 600), 0,
         QRect(10, 20, 500, 50)},
        {"right only: moves with the right edge", kAnchorRight | kAnchorTop, QSize(800, 600), 0,
         QRect(410, 20, 100, 50)},
        {"top and bottom: stretches", kAnchorTop | kAnchorBottom, QSize(800, 600), 0,
         QRect(10, 20, 100, 350)},
        {"bottom only: moves with the bottom edge", kAnchorBottom, QSize(800, 600), 0,
         QRect(10, 320, 100, 50)},
        {"all four: stretches both ways", kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
         QSize(500, 400), 0, QRect(10, 20, 200, 150)},
        {"shrunk below the distances: no negative size",
         kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom, QSize(200, 200), 0,
         QRect(10, 20, 0, 0)},
        {"a status bar taller than the bottom distance keeps its room",
         kAnchorTop | kAnchorBottom, QSize(400, 300), 240, QRect(10, 20, 100, 40)},
        {"a status bar lower than the distance changes nothing", kAnchorTop | kAnchorBottom,
         QSize(400, 300), 20, QRect(10, 20, 100, 50)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnchoredRect(d, c.anchors, c.client, c.minBottom), c.expected);
    }
}

TEST(MainWindowLayoutTest, CentredBetweenKeepsTopAndSize)
{
    const struct {
        QRect rect;
        int left, right;
        int expectedLeft;
    } cases[] = {
        {QRect(0, 40, 100, 30), 200, 600, 350},
        {QRect(999, 40, 101, 30), 200, 600, 349},  // odd spare room: left half
        {QRect(0, 5, 300, 30), 100, 300, 50},       // wider than the gap: overhangs both sides
    };
    for (const auto &c : cases) {
        const QRect moved = CentredBetween(c.rect, c.left, c.right);
        EXPECT_EQ(moved.left(), c.expectedLeft);
        EXPECT_EQ(moved.top(), c.rect.top());
        EXPECT_EQ(moved.size(), c.rect.size());
    }
}

TEST(MainWindowLayoutTest, RestoredWindowIsTheWorkAreaInsetByAHundred)
{
    EXPECT_EQ(RestoredWindowRect(QRect(0, 0, 1600, 1000)), QRect(100, 100, 1400, 800));
    // A second monitor to the right with a panel at its top.
    EXPECT_EQ(RestoredWindowRect(QRect(1920, 32, 1280, 992)), QRect(2020, 132, 1080, 792));
}

TEST(MainWindowLayoutTest, ControlTableResizesAsTheWindowDoes)
{
    // The template at two pixels per dialog unit, grown by 300 x 200.
    const QSize client(kTemplateSize.width() * 2, kTemplateSize.height() * 2);
    const QSize grown = client + QSize(300, 200);
    std::map<int, QRect> before;
    std::map<int, QRect> after;
    for (const ControlPlacement &p : MainWindowControls()) {
        const QRect pixels(p.dialogUnits.x() * 2, p.dialogUnits.y() * 2, p.dialogUnits.width() * 2,
                           p.dialogUnits.height() * 2);
        const EdgeDistances d = RecordDistances(pixels, client);
        EXPECT_EQ(AnchoredRect(d, p.anchors, client), pixels) << p.id << " moves without a resize";
        before[p.id] = pixels;
        after[p.id] = AnchoredRect(d, p.anchors, grown);
    }
    ASSERT_EQ(after.size(), 12u) << "every control of the window is in the table once";

    const struct {
        int id;
        QPoint move;
        QSize grow;
    } expected[] = {
        {IDC_MAIN_TOOLBAR, {0, 0}, {300, 0}},
        {IDC_PAGE_LIST, {0, 0}, {0, 200}},
        {IDC_PHOTO_LIST, {300, 0}, {0, 200}},
        {IDC_CANVAS_FRAME, {0, 0}, {300, 200}},
        {IDC_ADD_IMAGE, {300, 0}, {0, 0}},
        {IDC_DELETE_IMAGE, {300, 0}, {0, 0}},
        {IDC_CLEAR_IMAGES, {300, 0}, {0, 0}},
        {IDC_ADD_PAGE, {0, 0}, {0, 0}},
        {IDC_ADD_PAGE_LAYOUT, {0, 0}, {0, 0}},
        {IDC_DELETE_PAGE, {0, 0}, {0, 0}},
        {IDC_CLEAR_PAGES, {0, 0}, {0, 0}},
        {IDC_CANVAS_TOOLBAR, {0, 0}, {0, 0}},  // centred by the window afterwards
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(after[e.id].topLeft() - before[e.id].topLeft(), e.move);
        EXPECT_EQ(after[e.id].size() - before[e.id].size(), e.grow);
    }

    // The canvas toolbar of the template already sits between the lists'
    // edges within a dialog unit; centred, it stays in the canvas column.
    const QRect pages = after[IDC_PAGE_LIST];
    const QRect photos = after[IDC_PHOTO_LIST];
    const QRect bar = CentredBetween(after[IDC_CANVAS_TOOLBAR], pages.left() + pages.width(),
                                     photos.left());
    EXPECT_EQ((bar.left() - (pages.left() + pages.width()))
                  - (photos.left() - (bar.left() + bar.width())),
              0);
}

} // namespace
