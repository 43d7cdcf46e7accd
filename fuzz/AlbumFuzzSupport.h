#pragma once

// What the fuzz targets that open whole albums share: a canvas and a page
// list without a window, at small sizes (the geometry is the same at any
// size), and a check that stops the run where it fails.

#include <QImage>
#include <QPainter>
#include <QSize>

#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/IPageOwner.h"
#include "page/IWidgetCanvas.h"

namespace fuzzsupport {

inline const QSize kCanvasSize(64, 48);
inline const QSize kThumbnailBox(40, 30);

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class CFuzzCanvas final : public IWidgetCanvas {
public:
    QSize ClientSize() const override { return kCanvasSize; }
    double LogicalDpiY() const override { return 96; }
    void Invalidate(bool) override {}
    void RedrawNow() override {}
    void SetCursor(Qt::CursorShape) override {}
    void XorOutline(const QRect &) override {}
};

class CFuzzOwner final : public CPlainPageOwner {
public:
    IWidgetCanvas *Canvas() const override { return const_cast<CFuzzCanvas *>(&canvas); }
    QSize ThumbnailSize() const override { return kThumbnailBox; }
    CFuzzCanvas canvas;
};

// Draws every page on the canvas and for publishing.
inline void DrawPages(const CPageCollection &pages)
{
    QImage screen(kCanvasSize, QImage::Format_ARGB32_Premultiplied);
    QImage exported(kCanvasSize, QImage::Format_RGB32);
    for (CPageItem *page : pages.PagesInListOrder()) {
        {
            QPainter painter(&screen);
            CPageRenderer::RenderToCanvas(*page, &painter, QRect(QPoint(0, 0), kCanvasSize));
        }
        CPageRenderer::RenderExport(*page, exported);
    }
}

} // namespace fuzzsupport
