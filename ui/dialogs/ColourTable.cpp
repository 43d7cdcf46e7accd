/*
 * Holds the picker's colours in grid order and works out, without widgets, which entry is chosen,
 * hot or hit. One signed index runs through it all: zero and above is a table entry, negative
 * values are the two buttons or nothing. ComputePopupGeometry lays out the window first; CellRect
 * and IndexAt then read that result. CellAt gives hit testing and the Up and Down keys the same
 * view of the part-filled last row.
 */
#include "ui/dialogs/ColourTable.h"

#include <algorithm>

const std::array<NamedColour, kColourCount> &ColourTable()
{
    // The position in this list is the popup index, so reordering moves cells. With too few
    // entries it would still compile, leaving null names at the end.
    static const std::array<NamedColour, kColourCount> kTable = {{
        {"Black", 0xFF000000},          {"Brown", 0xFFA52A00},
        {"Dark Olive Green", 0xFF004040}, {"Dark Green", 0xFF005500},
        {"Dark Teal", 0xFF00005E},      {"Dark blue", 0xFF00008B},
        {"Indigo", 0xFF4B0082},         {"Dark grey", 0xFF282828},
        {"Dark red", 0xFF8B0000},       {"Orange", 0xFFFF6820},
        {"Dark yellow", 0xFF8B8B00},    {"Green", 0xFF009300},
        {"Teal", 0xFF388E8E},           {"Blue", 0xFF0000FF},
        {"Blue-grey", 0xFF7B7BC0},      {"Grey - 40", 0xFF666666},
        {"Red", 0xFFFF0000},            {"Light orange", 0xFFFFAD5B},
        {"Lime", 0xFF32CD32},           {"Sea green", 0xFF3CB371},
        {"Aqua", 0xFF7FFFD4},           {"Light blue", 0xFF7D9EC0},
        {"Violet", 0xFF800080},         {"Grey - 50", 0xFF7F7F7F},
        {"Pink", 0xFFFFC0CB},           {"Gold", 0xFFFFD700},
        {"Yellow", 0xFFFFFF00},         {"Bright green", 0xFF00FF00},
        {"Turquoise", 0xFF40E0D0},      {"Skyblue", 0xFFC0FFFF},
        {"Plum", 0xFF480048},           {"Light grey", 0xFFC0C0C0},
        {"Rose", 0xFFFFE4E1},           {"Tan", 0xFFD2B48C},
        {"Light yellow", 0xFFFFFFE0},   {"Pale green ", 0xFF98FB98},
        {"Pale turquoise", 0xFFAFEEEE}, {"Pale blue", 0xFF68838B},
        {"Lavender", 0xFFE6E6FA},       {"White", 0xFFFFFFFF},
        {"Transparent", kTransparentColour},
    }};
    return kTable;
}

int ChosenIndexFor(quint32 colour, quint32 defaultColour, bool hasDefault, bool hasCustom)
{
    // Tested before the table, so a default colour that is also a table entry marks the button,
    // not the cell.
    if (hasDefault && colour == defaultColour)
        return kIndexDefault;
    const auto &table = ColourTable();
    for (int i = 0; i < kColourCount; ++i) {
        if (table[i].argb == colour)
            return i;
    }
    return hasCustom ? int(kIndexCustom) : int(kIndexNone);
}

namespace {

constexpr int kLastCell = kColourCount - 1;

// The cell at row, column, or kIndexNone when the grid has none there.
int CellAt(int row, int column)
{
    if (row < 0 || column < 0 || column >= kColourColumns)
        return kIndexNone;
    // The last row holds one cell: row 5, column 0 gives 40, while row 5, column 1 gives 41 and so
    // no cell.
    const int index = row * kColourColumns + column;
    return index < kColourCount ? index : int(kIndexNone);
}

} // namespace

// The walk is a ring: the cells, the custom button, the default button, then the first cell again,
// and backward keys take it in reverse. A button that does not exist is skipped.
int NavigatePopup(int current, PopupKey key, bool hasDefault, bool hasCustom)
{
    // Nothing hot yet: forward keys start at the first cell, backward keys
    // at the last.
    if (current == kIndexNone)
        return key == PopupKey::Right || key == PopupKey::Down ? 0 : kLastCell;
    // An index naming an absent button is dropped here, after the test above, so it reaches the
    // last return of its key group: cell 0 going forward, the last cell going backward.
    if (current == kIndexCustom && !hasCustom)
        current = kIndexNone;
    if (current == kIndexDefault && !hasDefault)
        current = kIndexNone;

    switch (key) {
    case PopupKey::Right:
    case PopupKey::Down:
        if (current == kIndexDefault)
            return 0;
        if (current == kIndexCustom)
            return hasDefault ? int(kIndexDefault) : 0;
        if (current >= 0) {
            // Down keeps the column: 32 goes to 40, but 33 would need cell 41 and so leaves the
            // grid, as Right does from 40.
            const int next = key == PopupKey::Right
                                 ? (current + 1 < kColourCount ? current + 1 : int(kIndexNone))
                                 : CellAt(current / kColourColumns + 1, current % kColourColumns);
            if (next != kIndexNone)
                return next;
            if (hasCustom)
                return kIndexCustom;
            return hasDefault ? int(kIndexDefault) : 0;
        }
        return 0;
    case PopupKey::Left:
    case PopupKey::Up:
        if (current == kIndexCustom)
            return kLastCell;
        if (current == kIndexDefault)
            return hasCustom ? int(kIndexCustom) : kLastCell;
        if (current >= 0) {
            // Left from cell 0 gives -1, and Up from the top row asks for row -1, which has no
            // cell; both leave the grid.
            const int previous = key == PopupKey::Left
                                     ? current - 1
                                     : CellAt(current / kColourColumns - 1,
                                              current % kColourColumns);
            if (previous >= 0)
                return previous;
            if (hasDefault)
                return kIndexDefault;
            return hasCustom ? int(kIndexCustom) : kLastCell;
        }
        return kLastCell;
    }
    return current;
}

QRect PopupGeometry::CellRect(int index) const
{
    if (index < 0 || index >= kColourCount)
        return QRect();
    const int column = index % kColourColumns;
    const int row = index / kColourColumns;
    // With box 18, margin 2 and gridTop 2, index 10 is row 1, column 2, so its corner is at 38,
    // 20.
    return QRect(column * box + margin, row * box + gridTop, box, box);
}

int PopupGeometry::IndexAt(const QPoint &point) const
{
    if (!customButton.isEmpty() && customButton.contains(point))
        return kIndexCustom;
    if (!defaultButton.isEmpty() && defaultButton.contains(point))
        return kIndexDefault;
    const int x = point.x() - margin;
    const int y = point.y() - gridTop;
    // Must come before the division, which truncates towards zero: -1 / 18 is 0 and would count a
    // point in the margin as the first row or column.
    if (x < 0 || y < 0)
        return kIndexNone;
    return CellAt(y / box, x / box);
}

PopupGeometry ComputePopupGeometry(int box, int margin, QSize textSize, bool hasDefault,
                                   bool hasCustom)
{
    PopupGeometry g;
    g.margin = margin;
    // A margin of 2 needs only 11, so a box of 18 stays; a margin of 6 raises it to 19.
    g.box = std::max(box, 2 * margin + 7);
    int width = 2 * margin + kColourColumns * g.box;
    int height = 2 * margin + kColourRows * g.box;
    g.gridTop = margin;

    int buttonHeight = 0;
    if (hasDefault || hasCustom) {
        buttonHeight = textSize.height() + 4 * margin + 2;
        const int buttonWidth = textSize.width() + 2 * margin;
        width = std::max(width, buttonWidth + 2 * margin);
    }
    // The default block has to be added before the custom button is placed, because it pushes down
    // both the grid and the height that button starts from.
    if (hasDefault) {
        g.defaultButton = QRect(margin, margin, width - 2 * margin, buttonHeight);
        height += buttonHeight + 2 * margin;
        g.gridTop += buttonHeight + 2 * margin;
    }
    if (hasCustom) {
        // The height so far is the button's top. For box 18, margin 2 and no default button that
        // is 4 + 6 * 18 = 112, just below the grid's end at 110.
        g.customButton = QRect(margin, height, width - 2 * margin, margin + buttonHeight);
        height += g.customButton.height() + 2 * margin;
    }
    g.window = QSize(width, height);
    return g;
}
