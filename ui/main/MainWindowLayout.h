#pragma once

// The arithmetic of the main window's layout, apart from the widgets: the
// control table of the window template in dialog units, how each control
// keeps its distances to the client edges when the window is resized, the
// centring of the canvas toolbar between the two lists, and where a window
// that is not maximised is put.

#include <vector>

#include <QRect>
#include <QSize>

namespace mainwin {

// The window template's client size in dialog units.
inline constexpr QSize kTemplateSize{615, 349};

// Which client edges a control keeps its distance to.
enum Anchor : unsigned {
    kAnchorNone = 0,
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
    // Horizontally centred between the page list's right edge and the photo
    // list's left edge (the canvas toolbar).
    kAnchorCentreBetweenLists = 16,
};

struct ControlPlacement {
    int id;
    QRect dialogUnits;  // left, top, width, height
    unsigned anchors;
};

// The window's controls in template order.
const std::vector<ControlPlacement> &MainWindowControls();

// A control's distances to the four client edges, recorded once.
struct EdgeDistances {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    QSize size;
};
EdgeDistances RecordDistances(const QRect &control, const QSize &client);

// Where a control goes in a client of the given size. Anchored to both
// opposite edges it stretches; to one it keeps that distance and its size;
// to neither it keeps its recorded place. A control anchored to the bottom
// keeps at least minBottom pixels free below it (the status bar's height).
QRect AnchoredRect(const EdgeDistances &distances, unsigned anchors, const QSize &client,
                   int minBottom = 0);

// A rectangle moved horizontally so that it is centred between left and
// right (its top and size kept).
QRect CentredBetween(const QRect &rect, int left, int right);

// The place of a window that is not maximised: the work area of its
// monitor, inset by 100 pixels on every side.
inline constexpr int kRestoredInset = 100;
QRect RestoredWindowRect(const QRect &workArea);

} // namespace mainwin
