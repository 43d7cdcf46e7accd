#pragma once

// The frame around the page canvas: it holds the canvas window and places it
// at the page size of the window's project, centred, scaled down to fit its
// aspect ratio when the frame is too small.

#include <QPointer>
#include <QRect>
#include <QSize>

#include "ui/controls/CPanel.h"

class CKestrineProject;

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<CControl> m_canvas;
    const CKestrineProject *m_project = nullptr;
};
