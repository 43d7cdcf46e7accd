#pragma once

// The frame around the page canvas: it holds the canvas window and places it
// at the page size of the window's project, centred, scaled down to fit its
// aspect ratio when the frame is too small.
//
// The canvas can be zoomed from there (1, the fit, up to MostZoom): a
// larger canvas than the frame scrolls with the frame's scroll bars, the
// wheel (Shift + wheel sideways) and Ctrl + wheel zooms around the pointer.
// The canvas draws at its own size either way, so the page's photos and
// notes are drawn at the screen's pixels, never scaled up.

#include <QPointer>
#include <QRect>
#include <QSize>

#include "ui/controls/CPanel.h"

class CKestrineProject;
class QScrollBar;

class CContainerPanel : public CPanel {
    Q_OBJECT
public:
    // The control id and window title the canvas gets.
    static constexpr int kCanvasControlId = 0x7700;
    static constexpr quint32 kCanvasBkColor = 0xFFF9F9F9;
    static constexpr quint32 kCanvasBkColor2 = 0xFFEDEDED;
    static constexpr int kFitMargin = 20;      // around the fitted canvas
    static constexpr int kInitialMargin = 30;  // around a canvas before the first fit

    // Where a page of pageSize goes in a frame whose client rectangle is
    // client: at its own size when it fits inside the client shrunk by 20
    // (by a sixteenth of its smaller side when that is less), otherwise as
    // large as fits with its aspect ratio; centred either way.
    static QRect FitCanvasRect(const QRect &client, const QSize &pageSize);

    // Canvas zoom: one step of Ctrl + wheel, Ctrl++ and Ctrl+-; the canvas
    // is at most twice the page's pixels (but never smaller than the fit)
    // and at most kLargestCanvasPixels device pixels.
    static constexpr double kZoomStep = 1.25;
    static constexpr double kMostPageScale = 2.0;
    static constexpr double kLargestCanvasPixels = 12e6;

    // The most zoom for a fit of fitSize showing a page of pageSize at a
    // device pixel ratio: at least 1.
    static double MostZoom(const QSize &fitSize, const QSize &pageSize, double ratio);
    // Where a canvas of size goes along one side of a view of length
    // viewLength scrolled by scroll: centred when it fits, else at -scroll
    // (scroll held within 0 .. size - viewLength).
    static int PlaceAlong(int size, int viewLength, int scroll);

    explicit CContainerPanel(QWidget *parent = nullptr);

    // Takes canvas as the frame's canvas window (a child from now on):
    // placed 30 pixels inside the frame, id 0x7700, title "ImageView",
    // a light grey gradient behind the page.
    void SetCanvas(CControl *canvas);
    CControl *GetCanvas() const { return m_canvas; }

    // The project whose page size a resize fits the canvas to; without an
    // open one the canvas takes half the frame. Not owned.
    void SetProject(const CKestrineProject *project) { m_project = project; }

    // Places the canvas for a page of width × height.
    void FitCanvas(int width, int height);
    void FitCanvas(const QSize &pageSize) { FitCanvas(pageSize.width(), pageSize.height()); }

    // The canvas zoom (1: the page fitted, as FitCanvas places it).
    double Zoom() const { return m_zoom; }
    // Zooms to zoom (held within 1 .. MostZoom) keeping the page point under
    // anchor (frame coordinates) where it is, as far as the scroll allows.
    void SetZoom(double zoom, const QPoint &anchor);
    void SetZoom(double zoom) { SetZoom(zoom, rect().center()); }
    void ZoomIn() { SetZoom(m_zoom * kZoomStep); }
    void ZoomOut() { SetZoom(m_zoom / kZoomStep); }
    void ZoomToFit() { SetZoom(1.0); }
    double MostZoom() const;

    QScrollBar *HorizontalBar() const { return m_horizontal; }
    QScrollBar *VerticalBar() const { return m_vertical; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Places the canvas for the page size, zoom and scroll bars.
    void PlaceCanvas();
    QSize PageSizeShown() const;

    QPointer<CControl> m_canvas;
    const CKestrineProject *m_project = nullptr;
    QSize m_pageSize;   // of the last FitCanvas
    double m_zoom = 1.0;
    QScrollBar *m_horizontal = nullptr;
    QScrollBar *m_vertical = nullptr;
    bool m_placing = false;
};
