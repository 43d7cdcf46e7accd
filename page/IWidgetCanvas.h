#pragma once

// What a widget needs from the page canvas window it sits on: its size and
// resolution, repainting, the mouse cursor, and the XOR outline drawn on the
// screen while a widget is dragged. The canvas window implements it; tests
// record the calls. Widgets never include widget headers.

#include <QRect>
#include <QSize>
#include <Qt>

class IWidgetCanvas {
public:
    virtual ~IWidgetCanvas() = default;

    // The canvas window's client size in pixels.
    virtual QSize ClientSize() const = 0;
    // Vertical resolution of the canvas's screen in dots per inch.
    virtual double LogicalDpiY() const = 0;
    // Schedules a repaint of the whole canvas.
    virtual void Invalidate(bool erase = true) = 0;
    // Repaints the canvas at once.
    virtual void RedrawNow() = 0;
    virtual void SetCursor(Qt::CursorShape shape) = 0;
    // Toggles the drag outline of rect on the screen: drawing the same
    // outline twice removes it (CWidget::XorOutline shows how).
    virtual void XorOutline(const QRect &rect) = 0;
};
