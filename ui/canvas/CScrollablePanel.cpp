#include "ui/canvas/CScrollablePanel.h"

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

void CScrollablePanel::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (m_buffer.isNull())
        return;
    // The parent's colour first, so a content that leaves parts unpainted
    // shows what lies under the panel.
    m_buffer.fill(palette().window().color());
    {
        QPainter dc(&m_buffer);
        DoPaint(&dc);
    }
    for (const QRect &outline : m_outlines)
        CWidget::XorOutline(m_buffer, outline);
    QPainter painter(this);
    painter.drawImage(0, 0, m_buffer);
}
