/*
 * Draws a control's caption through the render engine, translating its placement into DrawText
 * flags. An empty caption draws nothing.
 */
#include "ui/controls/CLabelUI.h"

#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"

quint32 CLabelUI::AlignmentToDrawTextFlags(int alignment)
{
    // Every caption is one line that ends with an ellipsis when it is cut.
    const quint32 base = DT_SINGLELINE | DT_END_ELLIPSIS;
    // Placements are compared as whole values. A combination such as 2 | 16 = 18 matches no case
    // and, like UIALIGN_TOPLEFT itself, ends in the default.
    switch (alignment) {
    case UIALIGN_TOPCENTER: return base | DT_TOP | DT_CENTER;
    case UIALIGN_TOPRIGHT: return base | DT_TOP | DT_RIGHT;
    case UIALIGN_MIDDLELEFT: return base | DT_VCENTER | DT_LEFT;
    case UIALIGN_MIDDLECENTER: return base | DT_VCENTER | DT_CENTER;
    case UIALIGN_MIDDLERIGHT: return base | DT_VCENTER | DT_RIGHT;
    case UIALIGN_BOTTOMLEFT: return base | DT_BOTTOM | DT_LEFT;
    case UIALIGN_BOTTOMCENTER: return base | DT_BOTTOM | DT_CENTER;
    case UIALIGN_BOTTOMRIGHT: return base | DT_BOTTOM | DT_RIGHT;
    default: return base | DT_TOP | DT_LEFT;
    }
}

void CLabelUI::PaintText(QPainter *dc)
{
    if (m_text.isEmpty())
        return;
    // The text inset is taken off the control's rectangle first, so alignment and the ellipsis
    // refer to the smaller area.
    CRenderEngine::DrawTextW(dc, &thePaintManager, ShrinkRect(m_pos, m_textInset), m_text,
                             m_enabled ? m_textColor : m_disabledTextColor, m_font,
                             AlignmentToDrawTextFlags(m_textAlign));
}
