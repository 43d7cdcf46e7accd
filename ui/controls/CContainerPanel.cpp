#include "ui/controls/CContainerPanel.h"

#include <algorithm>

#include <QResizeEvent>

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
    if (h == 0 || b == 0) {
        // No height to keep a ratio with: the page runs across the area.
        return QRect(area.x(), area.y() + b / 2, a, 0);
    }
    const double ratio = double(w) / double(h);
    if (ratio < double(a) / double(b)) {
        const int width = int(b * ratio);
        return QRect(area.x() + (a - width) / 2, area.y(), width, b);
    }
    const int height = int(a / ratio);
    return QRect(area.x(), area.y() + (b - height) / 2, a, height);
}

CContainerPanel::CContainerPanel(QWidget *parent) : CPanel(parent)
{
    m_borderColor = 0xFF333333;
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
    canvas->show();
}

void CContainerPanel::FitCanvas(int width, int height)
{
    if (!m_canvas)
        return;
    m_canvas->setGeometry(FitCanvasRect(rect(), QSize(width, height)));
    m_canvas->update();
    update();
}

void CContainerPanel::resizeEvent(QResizeEvent *event)
{
    CPanel::resizeEvent(event);
    update();
    const QSize size = event->size();
    if (size.width() <= 0 || size.height() <= 0 || !m_canvas || isMinimized())
        return;
    QSize page(size.width() / 2, size.height() / 2);
    if (m_project && m_project->IsOpen())
        page = QSize(m_project->PageWidth(), m_project->PageHeight());
    FitCanvas(page);
}
