/*
 * Paints a push button from one of four images and lets the space bar work it. Disabled wins over
 * pushed, pushed over hot, and hot over normal; CurrentStateImage and PaintStateImage both hold
 * this order and must be changed together. The key handlers keep m_spaceDown, which both read as a
 * press, and the release emits clicked.
 */
#include "ui/controls/CImageButton.h"

#include <QKeyEvent>

#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"

CImageButton::CImageButton(QWidget *parent) : CButtonBase(parent)
{
    m_bkImage = QStringLiteral("button_normal.png");
}

void CImageButton::SetHoverImage(const QString &name) { m_hoverImage = name; update(); }
void CImageButton::SetPushedImage(const QString &name) { m_pushedImage = name; update(); }
void CImageButton::SetDisabledImage(const QString &name) { m_disabledImage = name; update(); }

void CImageButton::SetImages(const QString &normal, const QString &hover, const QString &pushed,
                             const QString &disabled)
{
    m_bkImage = normal;
    m_hoverImage = hover;
    m_pushedImage = pushed;
    m_disabledImage = disabled;
    update();
}

QString CImageButton::CurrentStateImage() const
{
    if (m_disabled)
        return m_disabledImage;
    // A mouse press counts only while the pointer is over the button: with m_pushed set but m_hot
    // clear, the normal image is chosen. A press by the space bar does not depend on the pointer.
    if ((m_pushed && m_hot) || m_spaceDown)
        return m_pushedImage;
    if (m_hot)
        return m_hoverImage;
    return m_bkImage;
}

void CImageButton::PaintStateImage(QPainter *dc)
{
    // Points at the member itself, not a copy, because a failed draw clears that name below. The
    // image is then not tried again until a setter names one. An empty name draws nothing and does
    // not fall back to the normal image.
    QString *name = &m_bkImage;
    if (m_disabled)
        name = &m_disabledImage;
    else if ((m_pushed && m_hot) || m_spaceDown)
        name = &m_pushedImage;
    else if (m_hot)
        name = &m_hoverImage;
    if (!name->isEmpty()
        && !CRenderEngine::DrawImageString(dc, &thePaintManager, rect(), rect(), *name))
        name->clear();
    if (m_focused) {
        // The dotted focus rectangle, two pixels inside the edge.
        const QRect focus = rect().adjusted(2, 2, -2, -2);
        CRenderEngine::DrawDotRect(dc, focus, 0xFF000000);
    }
}

void CImageButton::keyPressEvent(QKeyEvent *event)
{
    // The space bar presses the button and its release clicks it, as for
    // any push button; the press shows at once.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !m_disabled) {
        // Auto-repeated key events do not get here, so holding the key down is a single press.
        m_spaceDown = true;
        repaint();
        return;
    }
    CButtonBase::keyPressEvent(event);
}

void CImageButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        // A release whose press did not arrive here, such as one made while another widget had the
        // focus, is consumed without a click.
        if (m_spaceDown) {
            // Cleared before the signal, so slots already find the button released. A button
            // disabled while the key was held is released without a click.
            m_spaceDown = false;
            repaint();
            if (!m_disabled)
                emit clicked(m_controlId);
        }
        return;
    }
    CButtonBase::keyReleaseEvent(event);
}
