#include "ui/controls/CDoubleBufferDC.h"

#include <QPaintDevice>

CDoubleBufferDC::CDoubleBufferDC(QPainter *target, const QRect &rect, bool copyBack)
    : m_target(target), m_rect(rect), m_copyBack(copyBack)
{
    if (!target || !target->isActive() || rect.width() <= 0 || rect.height() <= 0)
        return;
    // The buffer has the target's pixel density, so text and images stay
    // sharp on high-density screens.
    const qreal ratio = target->device() ? target->device()->devicePixelRatioF() : 1.0;
    m_own = QImage(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (m_own.isNull())
        return;
    m_own.setDevicePixelRatio(ratio);
    m_own.fill(Qt::transparent);
    m_dc = std::make_unique<QPainter>(&m_own);
    m_dc->setFont(target->font());
    m_dc->setPen(target->pen());
    m_dc->setBackground(target->background());
    m_dc->setBackgroundMode(target->backgroundMode());
    m_dc->setLayoutDirection(target->layoutDirection());
    m_dc->translate(-rect.topLeft());
    m_active = true;
}

CDoubleBufferDC::CDoubleBufferDC(QImage *bitmap) : m_bitmap(bitmap)
{
    if (!bitmap || bitmap->isNull())
        return;
    m_rect = QRect(QPoint(0, 0), bitmap->deviceIndependentSize().toSize());
    m_dc = std::make_unique<QPainter>(bitmap);
}

CDoubleBufferDC::~CDoubleBufferDC()
{
    if (m_active && m_copyBack)
        CopyBack();
    m_dc.reset();
}

void CDoubleBufferDC::CopyBack()
{
    if (!m_active || !m_target)
        return;
    // The buffer starts transparent, so whatever lies under the control
    // (its parent's background) shows through the parts left unpainted.
    m_dc->end();
    m_target->drawImage(m_rect.topLeft(), m_own);
    m_dc->begin(&m_own);
    m_dc->translate(-m_rect.topLeft());
}
