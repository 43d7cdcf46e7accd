#pragma once

// What the colour picker and its popup share, apart from the widgets: the
// 41 named colours in grid order (8 columns, 6 rows), the popup's special
// indices, the messages the popup and the picker send, the choice of the
// initially chosen entry, keyboard navigation in the popup, and the
// popup's geometry and hit testing.
//
// Colours are 0xAARRGGBB; 0x00FFFFFF stands for "transparent" and is drawn
// as a checkerboard.

#include <array>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

struct NamedColour {
    const char *name;
    quint32 argb;
};

inline constexpr int kColourCount = 41;
inline constexpr int kColourColumns = 8;
inline constexpr int kColourRows = (kColourCount + kColourColumns - 1) / kColourColumns;
inline constexpr quint32 kTransparentColour = 0x00FFFFFF;

const std::array<NamedColour, kColourCount> &ColourTable();

// The popup's index of the "Automatic" button, of the "More..." button, and
// of nothing; table entries are 0..40.
enum PopupIndex : int { kIndexDefault = -3, kIndexCustom = -2, kIndexNone = -1 };

// The messages of the popup (to the picker) and of the picker (to its
// parent, with the picker's control id). Each carries an ARGB colour.
enum ColourPickerMessage : int {
    kCpnSelChange = 2025,    // the hot entry of the popup changed
    kCpnDropDown = 2026,     // the popup opened
    kCpnCloseUp = 2027,      // the popup ended, either way
    kCpnSelEndOk = 2028,     // a colour was accepted and stored
    kCpnSelEndCancel = 2029, // left without a choice; the initial colour is back
};

// The GDI form of a colour: red in bits 0-7, blue in bits 16-23, no alpha.
constexpr quint32 ToSystemColour(quint32 argb)
{
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

// The entry marked as chosen when the popup opens on colour: the default
// button when colour is the default colour and there is a default button;
// else the first table entry of that value; else the custom button when
// there is one; else none.
int ChosenIndexFor(quint32 colour, quint32 defaultColour, bool hasDefault, bool hasCustom);

// The hot index after an arrow key in the popup (see the .cpp for the walk
// through the grid and the two buttons).
enum class PopupKey { Left, Right, Up, Down };
int NavigatePopup(int current, PopupKey key, bool hasDefault, bool hasCustom);

// Where things are in the popup window (client coordinates).
struct PopupGeometry {
    int box = 18;        // cell size
    int margin = 2;      // the system edge width
    QSize window;
    QRect defaultButton; // empty without a default text
    QRect customButton;  // empty without a custom text
    int gridTop = 0;     // top of row 0 (margin plus the default block)

    QRect CellRect(int index) const;
    // The entry at a client point: a button, a cell, or kIndexNone outside
    // the grid and the buttons.
    int IndexAt(const QPoint &point) const;
};

// box is raised to 2 x margin + 7 when that is larger; textSize is the
// larger of the two texts' sizes (ignored when neither button exists).
PopupGeometry ComputePopupGeometry(int box, int margin, QSize textSize, bool hasDefault,
                                   bool hasCustom);
