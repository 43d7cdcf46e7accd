#include "ui/canvas/CScrollablePanel.h"

#include <cmath>

#include <QPaintEvent>
#include <QPainter>

#include "page/CWidget.h"
#include "ui/lumbric/CRenderEngine.h"

CScrollablePanel::CScrollablePanel(QWidget *parent) : CPanel(parent)
{
    // Everything is painted from the buffer; Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void CScrollablePanel::SetFrameWidth(int width)
{
    if (m_frameWidth == width)
        return;
    m_frameWidth = width;
    update();
}

void CScrollablePanel::SetFrameColor(quint32 colour)
{
    if (m_frameColor == colour)
        return;
    m_frameColor = colour;
    update();
}

void CScrollablePanel::DoPaint(QPainter *dc)
{
    PaintBackColor(dc);
    PaintBackImage(dc);
    PaintContent(dc);
    PaintBorder(dc);
    PaintText(dc);
}

void CScrollablePanel::PaintContent(QPainter *) {}

void CScrollablePanel::PaintBorder(QPainter *dc)
{
    if (m_frameColor == 0 || m_frameWidth <= 0)
        return;
    CRenderEngine::DrawRect(dc, rect(), m_frameWidth, m_frameColor);
}

void CScrollablePanel::ToggleOutline(const QRect &rect)
{
    const qsizetype at = m_outlines.indexOf(rect);
    if (at >= 0)
        m_outlines.removeAt(at);
    else
        m_outlines.append(rect);
    update();
}

void CScrollablePanel::ClearOutlines()
{
    if (m_outlines.isEmpty())
        return;
    m_outlines.clear();
    update();
}

QSize CScrollablePanel::BufferSize(const QSize &logical, qreal ratio)
{
    if (!(ratio > 0))
        ratio = 1;
    return QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio)));
}

void CScrollablePanel::paintEvent(QPaintEvent *event)
{
    if (width() <= 0 || height() <= 0)
        return;
    // The buffer has the screen's device pixels: on a high-density screen
    // the content is drawn at its resolution, not scaled up from half of it.
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const QSize pixels = BufferSize(size(), ratio);
    if (m_buffer.size() != pixels || m_buffer.devicePixelRatio() != ratio) {
        m_buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_buffer.setDevicePixelRatio(ratio);
    }
    if (m_buffer.isNull())
        return;
    // The parent's colour first, so a content that leaves parts unpainted
    // shows what lies under the panel.
    m_buffer.fill(palette().window().color());
    {
        QPainter dc(&m_buffer);
        // Only what is exposed: a zoomed canvas is much larger than the
        // part of it in view.
        dc.setClipRegion(event->region());
        DoPaint(&dc);
    }
    // Outlines are XORed into the buffer's pixels: their rectangles in
    // device pixels, one device pixel wide.
    for (const QRect &outline : m_outlines) {
        const QRect device(QPoint(int(std::floor(outline.left() * ratio)), int(std::floor(outline.top() * ratio))),
                           BufferSize(outline.size(), ratio));
        CWidget::XorOutline(m_buffer, device);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_buffer);
}
