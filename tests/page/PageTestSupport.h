#pragma once

// Stand-ins for the page list and the canvas window in page tests. The
// canvas paints the current page through the real renderer when asked to
// redraw at once, as the window does, so the canvas cache and the snapshot
// files behave as in the program.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/IPageOwner.h"
#include "page/IWidgetCanvas.h"

inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "test_page";
    static char *argv[] = {name, nullptr};
    // Never destroyed: an exit-time destructor would run after Qt's globals.
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

class CTestCanvas : public IWidgetCanvas {
public:
    QSize ClientSize() const override { return size; }
    double LogicalDpiY() const override { return 96; }
    void Invalidate(bool) override { ++invalidations; }
    void RedrawNow() override
    {
        ++redraws;
        if (!page)
            return;
        QImage screen(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&screen);
        CPageRenderer::RenderToCanvas(*page, &painter, QRect(QPoint(0, 0), size));
    }
    void SetCursor(Qt::CursorShape shape) override { cursor = shape; }
    void XorOutline(const QRect &) override {}

    QSize size{400, 500};
    CPageItem *page = nullptr; // the page shown, if any
    int invalidations = 0;
    int redraws = 0;
    Qt::CursorShape cursor = Qt::ArrowCursor;
};

class CTestOwner : public CPlainPageOwner {
public:
    IWidgetCanvas *Canvas() const override { return canvas; }
    QSize ThumbnailSize() const override { return QSize(120, 110); }
    void RefreshPage(const QString &key) override { refreshed.append(key); }
    void SelectPage(const QString &key) override
    {
        CPlainPageOwner::SelectPage(key);
        selections.append(key);
    }
    void PostPageChanged() override { ++notifications; }

    CTestCanvas *canvas = nullptr;
    QStringList refreshed;
    QStringList selections;
    int notifications = 0;
};
