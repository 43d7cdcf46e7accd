/*
 * Places a page canvas inside a frame, fitted or zoomed, and scrolls it. FitCanvas stores the page
 * size and SetZoom the zoom; both end in PlaceCanvas, which works out the fit again from the
 * current frame, scales it, decides on the scroll bars and sets the canvas geometry. Bar movements
 * lead back to PlaceCanvas too, so m_placing blocks re-entry while the bars are being changed. A
 * resize goes through FitCanvas, which keeps the zoom as far as the new limit allows.
 */
#include "ui/controls/CContainerPanel.h"

#include <algorithm>
#include <cmath>

#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/CKestrineProject.h"

QRect CContainerPanel::FitCanvasRect(const QRect &client, const QSize &pageSize)
{
    // A small frame (a small window) keeps a thinner margin, so the page
    // it has room for is not eaten by the margin.
    const int margin = std::clamp(std::min(client.width(), client.height()) / 16, 0, int(kFitMargin));
    const QRect area = client.marginsRemoved(QMargins(margin, margin, margin, margin));
    const int a = qMax(0, area.width());
    const int b = qMax(0, area.height());
    const int w = qMax(0, pageSize.width());
    const int h = qMax(0, pageSize.height());
    if (w <= a && h <= b)
        return QRect(area.x() + (a - w) / 2, area.y() + (b - h) / 2, w, h);
    // Also keeps the two divisions by a height below from dividing by zero.
    if (h == 0 || b == 0) {
        // No height to keep a ratio with: the page runs across the area.
        return QRect(area.x(), area.y() + b / 2, a, 0);
    }
    const double ratio = double(w) / double(h);
    // The narrower shape decides which side is filled. In an 800 x 600 client the area is 760 x
    // 560 (ratio 1.36): a 500 x 1000 page (0.5) fills the height as 280 x 560, while a 1000 x 500
    // page (2.0) fills the width as 760 x 380.
    if (ratio < double(a) / double(b)) {
        const int width = int(b * ratio);
        return QRect(area.x() + (a - width) / 2, area.y(), width, b);
    }
    const int height = int(a / ratio);
    return QRect(area.x(), area.y() + (b - height) / 2, a, height);
}

double CContainerPanel::MostZoom(const QSize &fitSize, const QSize &pageSize, double ratio)
{
    if (fitSize.width() <= 0 || fitSize.height() <= 0 || pageSize.width() <= 0)
        return 1.0;
    // Written as a negation so that a NaN ratio is replaced as well.
    if (!(ratio > 0))
        ratio = 1.0;
    const double byPage = kMostPageScale * pageSize.width() / fitSize.width();
    const double pixels = double(fitSize.width()) * fitSize.height() * ratio * ratio;
    // Zoom multiplies both sides, so the pixel count grows with its square; hence the root. For a
    // 760 x 380 fit of a 1000 x 500 page at ratio 1, byPage is 2.63 and byMemory about 6.4, so
    // 2.63 is the limit.
    const double byMemory = std::sqrt(kLargestCanvasPixels / pixels);
    return std::max(1.0, std::min(byPage, byMemory));
}

int CContainerPanel::PlaceAlong(int size, int viewLength, int scroll)
{
    if (size <= viewLength)
        return (viewLength - size) / 2;
    // With size 1000, view 600 and scroll 500, the scroll is held to 400 and the canvas starts at
    // -400, its far edge meeting the end of the view.
    return -std::clamp(scroll, 0, size - viewLength);
}

CContainerPanel::CContainerPanel(QWidget *parent) : CPanel(parent)
{
    m_borderColor = 0xFF333333;
    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    m_vertical = new QScrollBar(Qt::Vertical, this);
    m_horizontal->setAccessibleName(QStringLiteral("Scroll the page sideways"));
    m_vertical->setAccessibleName(QStringLiteral("Scroll the page up and down"));
    for (QScrollBar *bar : {m_horizontal, m_vertical}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        // setRange and setValue can emit this signal as well as the user's scrolling; PlaceCanvas
        // returns at once if it is the one changing the bars.
        connect(bar, &QScrollBar::valueChanged, this, [this] { PlaceCanvas(); });
    }
}

void CContainerPanel::SetCanvas(CControl *canvas)
{
    if (m_canvas == canvas)
        return;
    m_canvas = canvas;
    if (!canvas)
        return;
    canvas->setParent(this);
    canvas->SetControlId(kCanvasControlId);
    canvas->setObjectName(QStringLiteral("ImageView"));
    canvas->setWindowTitle(QStringLiteral("ImageView"));
    canvas->setGeometry(rect().marginsRemoved(
        QMargins(kInitialMargin, kInitialMargin, kInitialMargin, kInitialMargin)));
    if (canvas->GetBkColor() != kCanvasBkColor || canvas->GetBkColor2() != kCanvasBkColor2) {
        canvas->SetBkColor(kCanvasBkColor);
        canvas->SetBkColor2(kCanvasBkColor2);
        canvas->update();
    }
    // Qt hides a widget when setParent is called on it, so it has to be shown again.
    canvas->show();
}

void CContainerPanel::FitCanvas(int width, int height)
{
    // Stored even without a canvas, since PlaceCanvas and MostZoom read the page size from here.
    m_pageSize = QSize(width, height);
    if (!m_canvas)
        return;
    // The limit depends on the frame and the page, so a zoom that was allowed before may now be
    // too large. MostZoom is at least 1, which keeps the clamp bounds in order.
    m_zoom = std::clamp(m_zoom, 1.0, MostZoom());
    PlaceCanvas();
    m_canvas->update();
    update();
}

double CContainerPanel::MostZoom() const
{
    const QRect fit = FitCanvasRect(rect(), m_pageSize);
    return MostZoom(fit.size(), m_pageSize, devicePixelRatioF());
}

void CContainerPanel::PlaceCanvas()
{
    if (!m_canvas || m_placing)
        return;
    m_placing = true;
    const QRect fit = FitCanvasRect(rect(), m_pageSize);
    if (m_zoom <= 1.0) {
        m_horizontal->hide();
        m_vertical->hide();
        m_canvas->setGeometry(fit);
        m_placing = false;
        return;
    }
    const QSize size(int(std::lround(fit.width() * m_zoom)), int(std::lround(fit.height() * m_zoom)));
    // Each bar takes room from the other direction: settle which are needed.
    const int thickness = m_vertical->sizeHint().width();
    const int height = m_horizontal->sizeHint().height();
    bool across = false, down = false;
    // The second pass catches a bar that is needed only because of the other. With 16-pixel bars
    // in an 800 x 600 frame, a 790 x 700 canvas first needs only the vertical bar; that leaves 784
    // across, so the second pass adds the horizontal one.
    for (int pass = 0; pass < 2; ++pass) {
        across = size.width() > width() - (down ? thickness : 0);
        down = size.height() > this->height() - (across ? height : 0);
    }
    const QSize view(width() - (down ? thickness : 0), this->height() - (across ? height : 0));
    m_horizontal->setVisible(across);
    m_vertical->setVisible(down);
    if (across) {
        m_horizontal->setGeometry(0, view.height(), view.width(), height);
        // The range ends where the far edge of the canvas meets the view, the same bound
        // PlaceAlong uses.
        m_horizontal->setRange(0, size.width() - view.width());
        m_horizontal->setPageStep(view.width());
        m_horizontal->setSingleStep(std::max(1, view.width() / 20));
        m_horizontal->raise();
    }
    if (down) {
        m_vertical->setGeometry(view.width(), 0, thickness, view.height());
        m_vertical->setRange(0, size.height() - view.height());
        m_vertical->setPageStep(view.height());
        m_vertical->setSingleStep(std::max(1, view.height() / 20));
        m_vertical->raise();
    }
    // Read after setRange, which may have pulled the value into the new range. A hidden bar's old
    // value is left out.
    const int x = PlaceAlong(size.width(), view.width(), across ? m_horizontal->value() : 0);
    const int y = PlaceAlong(size.height(), view.height(), down ? m_vertical->value() : 0);
    m_canvas->setGeometry(QRect(QPoint(x, y), size));
    // The canvas's focus frame follows the part in view.
    m_canvas->update();
    m_placing = false;
}

void CContainerPanel::SetZoom(double zoom, const QPoint &anchor)
{
    if (!m_canvas)
        return;
    zoom = std::clamp(zoom, 1.0, MostZoom());
    if (zoom == m_zoom)
        return;
    // The page point under the anchor, as fractions of the canvas.
    const QRect before = m_canvas->geometry();
    const double fx = before.width() > 0 ? double(anchor.x() - before.x()) / before.width() : 0.5;
    const double fy = before.height() > 0 ? double(anchor.y() - before.y()) / before.height() : 0.5;
    m_zoom = zoom;
    // Sets the bars' ranges for the new zoom first; otherwise setValue below would be cut off at
    // the old ranges.
    PlaceCanvas();
    const QRect after = m_canvas->geometry();
    // Scrolled so that the same point comes back under the anchor.
    m_placing = true;
    // For a canvas at x 20, 760 wide, and an anchor at 400, fx is 0.5. Zoomed to 1520 wide, the
    // value is 760 - 400 = 360, so the canvas starts at -360 and its middle is at 400 again.
    // m_placing is set so that both bars move before the single placement that follows.
    m_horizontal->setValue(int(std::lround(fx * after.width() - anchor.x())));
    m_vertical->setValue(int(std::lround(fy * after.height() - anchor.y())));
    m_placing = false;
    PlaceCanvas();
    update();
}

void CContainerPanel::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // One wheel notch is 120, giving a full zoom step; finer devices send less and get a
        // matching part, such as 60 for the square root of the step.
        if (delta.y() != 0)
            SetZoom(m_zoom * std::pow(kZoomStep, delta.y() / 120.0), event->position().toPoint());
        event->accept();
        return;
    }
    // A zoomed page scrolls; Shift or a sideways wheel scrolls across.
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || delta.x() != 0;
    QScrollBar *bar = sideways ? m_horizontal : m_vertical;
    const int amount = sideways ? (delta.x() != 0 ? delta.x() : delta.y()) : delta.y();
    if (bar->isVisible() && amount != 0) {
        // A notch moves three single steps, and turning the wheel up lowers the value. Multiplying
        // before dividing keeps small deltas from rounding to nothing: with a step of 40, a delta
        // of 1 still moves one pixel.
        bar->setValue(bar->value() - amount * bar->singleStep() * 3 / 120);
        event->accept();
        return;
    }
    // With no bar to move in that direction, the event is left for the parent widget.
    event->ignore();
}

void CContainerPanel::resizeEvent(QResizeEvent *event)
{
    CPanel::resizeEvent(event);
    update();
    const QSize size = event->size();
    if (size.width() <= 0 || size.height() <= 0 || !m_canvas || isMinimized())
        return;
    // Stands in as the page size when no project is open: an 800 x 600 frame gets a 400 x 300
    // canvas.
    QSize page(size.width() / 2, size.height() / 2);
    if (m_project && m_project->IsOpen())
        page = QSize(m_project->PageWidth(), m_project->PageHeight());
    FitCanvas(page);
}
