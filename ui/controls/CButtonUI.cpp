/*
 * Keeps a button's look and click logic in one set of state bits: focus and mouse events switch
 * bits in m_buttonState and ask for a repaint, and painting picks an image from them. A press sets
 * the captured bit, which the later move and release cases depend on, and a release inside ends in
 * Activate, which sends the notification. Focus events and unlisted ones go on to CLabelUI; the
 * mouse and cursor cases end here.
 */
#include "ui/controls/CButtonUI.h"

#include <QWidget>

#include "ui/controls/CDUIManager.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"

CButtonUI::CButtonUI()
    : m_normalImage(QStringLiteral("dui_button_normal.png")),
      m_hotImage(QStringLiteral("dui_button_hover.png")),
      m_pushedImage(QStringLiteral("dui_button_pushed.png"))
{
    m_textColor = 0xFFFFFFFF;
}

void CButtonUI::RefreshStateBits()
{
    if (m_focused)
        m_buttonState |= UISTATE_FOCUSED;
    else
        m_buttonState &= ~UISTATE_FOCUSED;
    if (!m_enabled)
        m_buttonState |= UISTATE_DISABLED;
    else
        m_buttonState &= ~UISTATE_DISABLED;
}

void CButtonUI::PaintStateImage(QPainter *dc)
{
    // The enabled and focused flags can differ from the bits set by events, so the bits are
    // brought in line before an image is chosen.
    RefreshStateBits();
    QString *picked = nullptr;
    // The first match wins: a disabled button never shows its pushed or hot image, and focus shows
    // only when nothing else applies.
    if (m_buttonState & UISTATE_DISABLED)
        picked = &m_disabledImage;
    else if (m_buttonState & UISTATE_PUSHED)
        picked = &m_pushedImage;
    else if (m_buttonState & UISTATE_HOT)
        picked = &m_hotImage;
    else if (m_buttonState & UISTATE_FOCUSED)
        picked = &m_focusedImage;
    if (picked && !picked->isEmpty()) {
        if (CRenderEngine::DrawImageString(dc, &thePaintManager, m_pos, m_paint, *picked))
            return;
        // A name that fails to draw is emptied, so later paints go straight to the normal image
        // instead of trying it again.
        picked->clear();
    }
    if (!m_normalImage.isEmpty()
        && !CRenderEngine::DrawImageString(dc, &thePaintManager, m_pos, m_paint, m_normalImage))
        m_normalImage.clear();
}

void CButtonUI::Event(TControlEvent &event)
{
    switch (event.type) {
    case UIEVENT_SETFOCUS:
        m_buttonState |= UISTATE_FOCUSED;
        Invalidate();
        break;
    case UIEVENT_KILLFOCUS:
        m_buttonState &= ~UISTATE_FOCUSED;
        Invalidate();
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (m_enabled && m_pos.contains(event.ptMouse)) {
            m_buttonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        // Captured outlasts pushed: dragging out lifts the button, dragging back in pushes it
        // again, and only the release ends the capture.
        if (m_buttonState & UISTATE_CAPTURED) {
            if (m_pos.contains(event.ptMouse))
                m_buttonState |= UISTATE_PUSHED;
            else
                m_buttonState &= ~UISTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_buttonState & UISTATE_CAPTURED) {
            // Cleared before the click goes out: a listener may open a
            // dialog, and the button must not stay pushed behind it.
            const bool inside = m_pos.contains(event.ptMouse);
            m_buttonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
            Invalidate();
            if (inside)
                Activate();
        }
        return;
    case UIEVENT_MOUSEENTER:
        if (m_enabled) {
            m_buttonState |= UISTATE_HOT;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSELEAVE:
        if (m_enabled) {
            m_buttonState &= ~UISTATE_HOT;
            Invalidate();
        }
        return;
    case UIEVENT_SETCURSOR:
        if (m_manager && m_manager->GetHostWindow())
            m_manager->GetHostWindow()->setCursor(Qt::PointingHandCursor);
        return;
    default:
        break;
    }
    CLabelUI::Event(event);
}

QString CButtonUI::GetClass() const { return QStringLiteral("Button"); }

bool CButtonUI::Activate()
{
    // The base class can refuse the activation, and then no click is sent. Without a manager the
    // activation still counts as done.
    if (!CLabelUI::Activate())
        return false;
    if (m_manager)
        m_manager->SendNotify(this, CStdString(L"click"));
    return true;
}
