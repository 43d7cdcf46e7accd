#include "ui/controls/CButtonBase.h"

#include <QMouseEvent>

CButtonBase::CButtonBase(QWidget *parent) : CControl(parent) {}

void CButtonBase::mousePressEvent(QMouseEvent *event)
{
    CControl::mousePressEvent(event);
    update();
}

void CButtonBase::mouseReleaseEvent(QMouseEvent *event)
{
    // Repaint first: a click handler may open a modal dialog, and the
    // button must not look pushed behind it.
    if (event->button() == Qt::LeftButton) {
        m_pushed = false;
        repaint();
    }
    CControl::mouseReleaseEvent(event);
    update();
}

void CButtonBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click is a press like the first.
    if (!m_disabled && event->button() == Qt::LeftButton)
        mousePressEvent(event);
}

void CButtonBase::mouseMoveEvent(QMouseEvent *event)
{
    const bool wasHot = m_hot;
    CControl::mouseMoveEvent(event);
    if (m_hot != wasHot || m_pushed)
        update();
}

void CButtonBase::enterEvent(QEnterEvent *event)
{
    CControl::enterEvent(event);
    update();
}

void CButtonBase::leaveEvent(QEvent *event)
{
    CControl::leaveEvent(event);
    update();
}

void CButtonBase::focusInEvent(QFocusEvent *event)
{
    CControl::focusInEvent(event);
    update();
}

void CButtonBase::focusOutEvent(QFocusEvent *event)
{
    CControl::focusOutEvent(event);
    update();
}

void CButtonBase::changeEvent(QEvent *event)
{
    CControl::changeEvent(event);
    update();
}
