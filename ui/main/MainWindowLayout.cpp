/*
 * Holds the control table and computes rectangles from plain numbers, touching no widget.
 * Distances recorded at one client size are turned by AnchoredRect into a place at another, so
 * both sizes and the control must be in the same unit; nothing here converts the table's dialog
 * units.
 */
#include "ui/main/MainWindowLayout.h"

#include <algorithm>

#include "ui/main/MainCommandIds.h"

namespace mainwin {

const std::vector<ControlPlacement> &MainWindowControls()
{
    static const std::vector<ControlPlacement> controls = {
        {IDC_MAIN_TOOLBAR, QRect(0, 0, 615, 24), kAnchorLeft | kAnchorTop | kAnchorRight},
        {IDC_ADD_PAGE, QRect(2, 29, 23, 14), kAnchorNone},
        {IDC_ADD_PAGE_LAYOUT, QRect(26, 29, 11, 14), kAnchorNone},
        {IDC_DELETE_PAGE, QRect(39, 29, 30, 14), kAnchorNone},
        {IDC_CLEAR_PAGES, QRect(72, 29, 30, 14), kAnchorNone},
        {IDC_CANVAS_TOOLBAR, QRect(241, 26, 153, 18), kAnchorTop | kAnchorCentreBetweenLists},
        {IDC_ADD_IMAGE, QRect(515, 29, 30, 14), kAnchorRight | kAnchorTop},
        {IDC_DELETE_IMAGE, QRect(549, 29, 30, 14), kAnchorRight | kAnchorTop},
        {IDC_CLEAR_IMAGES, QRect(582, 29, 30, 14), kAnchorRight | kAnchorTop},
        {IDC_PAGE_LIST, QRect(1, 47, 101, 290), kAnchorLeft | kAnchorTop | kAnchorBottom},
        {IDC_CANVAS_FRAME, QRect(104, 47, 409, 290),
         kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom},
        {IDC_PHOTO_LIST, QRect(514, 47, 101, 290), kAnchorRight | kAnchorTop | kAnchorBottom},
    };
    return controls;
}

EdgeDistances RecordDistances(const QRect &control, const QSize &client)
{
    EdgeDistances d;
    d.left = control.left();
    d.top = control.top();
    // Uses left + width because QRect::right() is one less. The photo list in the template gives
    // 615 - (514 + 101) = 0.
    d.right = client.width() - (control.left() + control.width());
    d.bottom = client.height() - (control.top() + control.height());
    d.size = control.size();
    return d;
}

QRect AnchoredRect(const EdgeDistances &d, unsigned anchors, const QSize &client, int minBottom)
{
    // kAnchorCentreBetweenLists has no effect here: such a control keeps its recorded left until
    // CentredBetween moves it.
    int left = d.left;
    int width = d.size.width();
    if ((anchors & kAnchorLeft) && (anchors & kAnchorRight)) {
        // The canvas frame, 104 from the left and 102 from the right, becomes 594 wide in a client
        // of 800; a client too small gives 0, not a negative width.
        width = std::max(0, client.width() - d.left - d.right);
    } else if (anchors & kAnchorRight) {
        left = client.width() - d.right - width;
    }

    int top = d.top;
    int height = d.size.height();
    // With 12 recorded and a minBottom of 20, the control ends 20 above the client's bottom edge.
    const int bottom = std::max(d.bottom, minBottom);
    if ((anchors & kAnchorTop) && (anchors & kAnchorBottom)) {
        height = std::max(0, client.height() - d.top - bottom);
    } else if (anchors & kAnchorBottom) {
        top = client.height() - bottom - height;
    }
    return QRect(left, top, width, height);
}

// Between 102 and 514, a width of 153 leaves 259 spare, so the left becomes 102 + 129 = 231. A
// rectangle wider than the gap sticks out on both sides.
QRect CentredBetween(const QRect &rect, int left, int right)
{
    QRect moved = rect;
    // Integer halving as the window always did it: the spare room's left half.
    moved.moveLeft(left + (right - left - rect.width()) / 2);
    return moved;
}

QRect RestoredWindowRect(const QRect &workArea)
{
    return workArea.adjusted(kRestoredInset, kRestoredInset, -kRestoredInset, -kRestoredInset);
}

} // namespace mainwin
