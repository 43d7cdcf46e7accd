// The colour picker's table, the entry chosen when the popup opens, the
// arrow-key walk through the popup and its geometry.

#include <gtest/gtest.h>

#include "ui/dialogs/ColourTable.h"

namespace {

TEST(ColourTable, FortyOneNamedColoursInGridOrder)
{
    const auto &table = ColourTable();
    ASSERT_EQ(table.size(), 41u);
    EXPECT_STREQ(table[0].name, "Black");
    EXPECT_EQ(table[9].argb, 0xFFFF6820u);
    EXPECT_STREQ(table[35].name, "Pale green ");
    EXPECT_STREQ(table[39].name, "White");
    EXPECT_EQ(table[40].argb, kTransparentColour);
    EXPECT_EQ(kColourRows, 6);
    EXPECT_EQ(ToSystemColour(0xFFFF0000), 0x000000FFu);
    EXPECT_EQ(ToSystemColour(0xFF0A141E), 0x001E140Au);
}

TEST(ColourTable, ChosenEntryWhenThePopupOpens)
{
    // The default colour is white: the button wins over the White cell.
    EXPECT_EQ(ChosenIndexFor(0xFFFFFFFF, 0xFFFFFFFF, true, true), kIndexDefault);
    EXPECT_EQ(ChosenIndexFor(0xFFFFFFFF, 0xFFFFFFFF, false, true), 39);
    EXPECT_EQ(ChosenIndexFor(kTransparentColour, 0xFFFFFFFF, true, true), 40);
    EXPECT_EQ(ChosenIndexFor(0xFF123456, 0xFFFFFFFF, true, true), kIndexCustom);
    EXPECT_EQ(ChosenIndexFor(0xFF123456, 0xFFFFFFFF, true, false), kIndexNone);
    // Only the exact value counts, alpha included.
    EXPECT_EQ(ChosenIndexFor(0x7FFF0000, 0xFFFFFFFF, true, true), kIndexCustom);
}

struct NavigationCase {
    int from;
    PopupKey key;
    bool hasDefault;
    bool hasCustom;
    int to;
};

TEST(ColourTable, ArrowKeysWalkTheGridAndButtons)
{
    const int D = kIndexDefault;
    const int C = kIndexCustom;
    const NavigationCase cases[] = {
        // Right: reading order, past the end to More..., then Automatic, then cell 0.
        {0, PopupKey::Right, true, true, 1},
        {7, PopupKey::Right, true, true, 8},
        {40, PopupKey::Right, true, true, C},
        {40, PopupKey::Right, true, false, D},
        {40, PopupKey::Right, false, false, 0},
        {D, PopupKey::Right, true, true, 0},
        {C, PopupKey::Right, true, true, D},
        {C, PopupKey::Right, false, true, 0},
        // Left: back in reading order.
        {8, PopupKey::Left, true, true, 7},
        {0, PopupKey::Left, true, true, D},
        {0, PopupKey::Left, false, true, C},
        {0, PopupKey::Left, false, false, 40},
        {D, PopupKey::Left, true, true, C},
        {D, PopupKey::Left, true, false, 40},
        {C, PopupKey::Left, true, true, 40},
        // Down: the cell below; no cell below goes to the buttons.
        {3, PopupKey::Down, true, true, 11},
        {32, PopupKey::Down, true, true, 40},
        {33, PopupKey::Down, true, true, C},
        {40, PopupKey::Down, true, true, C},
        {40, PopupKey::Down, true, false, D},
        {40, PopupKey::Down, false, false, 0},
        {C, PopupKey::Down, true, true, D},
        {C, PopupKey::Down, false, true, 0},
        {D, PopupKey::Down, true, true, 0},
        // Up: the cell above; from the first row to the buttons.
        {11, PopupKey::Up, true, true, 3},
        {40, PopupKey::Up, true, true, 32},
        {5, PopupKey::Up, true, true, D},
        {5, PopupKey::Up, false, true, C},
        {5, PopupKey::Up, false, false, 40},
        {D, PopupKey::Up, true, true, C},
        {D, PopupKey::Up, true, false, 40},
        {C, PopupKey::Up, true, true, 40},
        // Nothing hot yet.
        {kIndexNone, PopupKey::Right, true, true, 0},
        {kIndexNone, PopupKey::Up, true, true, 40},
    };
    for (const NavigationCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(int(c.key)) + " default "
                     + std::to_string(c.hasDefault) + " custom " + std::to_string(c.hasCustom));
        EXPECT_EQ(NavigatePopup(c.from, c.key, c.hasDefault, c.hasCustom), c.to);
    }
}

TEST(ColourTable, PopupGeometryAndHitTesting)
{
    const PopupGeometry g = ComputePopupGeometry(18, 2, QSize(60, 14), true, true);
    const int button = 14 + 4 * 2 + 2;
    EXPECT_EQ(g.box, 18);
    EXPECT_EQ(g.window.width(), 2 * 2 + 8 * 18);
    EXPECT_EQ(g.defaultButton, QRect(2, 2, 148 - 4, button));
    EXPECT_EQ(g.gridTop, 2 + button + 4);
    const int gridBottom = 2 * 2 + 6 * 18 + button + 4;
    EXPECT_EQ(g.customButton.top(), gridBottom);
    EXPECT_EQ(g.window.height(), gridBottom + g.customButton.height() + 4);

    EXPECT_EQ(g.CellRect(9), QRect(2 + 18, g.gridTop + 18, 18, 18));
    EXPECT_EQ(g.IndexAt(g.CellRect(9).center()), 9);
    EXPECT_EQ(g.IndexAt(g.CellRect(40).center()), 40);
    // Beside the last cell in its row there is no cell.
    EXPECT_EQ(g.IndexAt(g.CellRect(40).center() + QPoint(18, 0)), kIndexNone);
    EXPECT_EQ(g.IndexAt(g.defaultButton.center()), kIndexDefault);
    EXPECT_EQ(g.IndexAt(g.customButton.center()), kIndexCustom);

    // A wide text widens the window; a small box is raised to fit the edges.
    const PopupGeometry wide = ComputePopupGeometry(4, 2, QSize(300, 14), true, false);
    EXPECT_EQ(wide.box, 11);
    EXPECT_EQ(wide.window.width(), 300 + 4 + 4);
    EXPECT_TRUE(wide.customButton.isEmpty());
    const PopupGeometry bare = ComputePopupGeometry(18, 2, QSize(), false, false);
    EXPECT_EQ(bare.window, QSize(148, 112));
    EXPECT_EQ(bare.gridTop, 2);
}

} // namespace
