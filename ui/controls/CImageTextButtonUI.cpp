/*
 * Paints a toolbar button's state as a coloured fill and its icon within the inset area.
 * PaintBackColor picks the fill from the state bits, and PaintBackImage gets the icon's two
 * rectangles from PlaceIcon and hands them to the render engine as a text modifier. Nothing is
 * drawn as a state image.
 */
#include "ui/controls/CImageTextButtonUI.h"

#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"

// Works on edges, not sizes. A 24x24 icon in a 90x36 button with insets of 2 has 86x32 to fill:
// dest becomes 2,6 to 26,30 and the whole image is the source. A 24x40 icon is too tall, so dest
// spans 2 to 34 vertically and the source rows are 4 to 36. The icon is never scaled.
CImageTextButtonUI::IconPlacement CImageTextButtonUI::PlaceIcon(const QSize &controlSize,
                                                                const QMargins &inset,
                                                                const QSize &imageSize)
{
    const int rl = inset.left(), rt = inset.top();
    const int rr = controlSize.width() - inset.right(), rb = controlSize.height() - inset.bottom();
    const int rw = rr - rl, rh = rb - rt;
    const int w = imageSize.width(), h = imageSize.height();

    int dl = rl, dt = rt, dr = rr, db = rb;
    int sl = 0, st = 0, sr = w, sb = h;
    if (w < rw)
        dr = rl + w;
    else
        sr = rw;
    if (h < rh) {
        dt = rt + (rh - h) / 2;
        db = dt + h;
    } else {
        st = (h - rh) / 2;
        sb = st + rh;
    }
    return {LumbricRect(dl, dt, dr, db), LumbricRect(sl, st, sr, sb)};
}

CImageTextButtonUI::CImageTextButtonUI()
{
    m_borderColor = 0;
}

void CImageTextButtonUI::PaintBackColor(QPainter *dc)
{
    // Brings m_buttonState up to date before its bits are tested.
    RefreshStateBits();
    quint32 fill = 0;
    bool outline = false;
    if (m_buttonState & UISTATE_DISABLED) {
        fill = m_disabledBkColor;
    } else if (m_buttonState & UISTATE_PUSHED) {
        fill = m_pushedBkColor;
        outline = true;
    } else if (m_buttonState & UISTATE_HOT) {
        fill = m_hotBkColor;
        outline = true;
    } else {
        // In the normal state there is no fill, so what was painted beneath the button stays
        // visible.
        return;
    }
    CRenderEngine::DrawColor(dc, m_pos, fill);
    if (outline)
        CRenderEngine::DrawRect(dc, m_pos, m_borderWidth, kStateBorderColor);
}

void CImageTextButtonUI::PaintBackImage(QPainter *dc)
{
    if (m_bkImage.isEmpty())
        return;
    const TImageInfo *image = thePaintManager.GetImage(m_bkImage);
    if (!image)
        return;   // an unknown icon draws nothing but stays asked for
    const IconPlacement place = PlaceIcon(m_pos.size(), m_inset, QSize(image->width, image->height));
    const QRect &d = place.dest;
    const QRect &s = place.source;
    // The modifier takes right and bottom edges, written as x + width and y + height because
    // QRect::right() and bottom() are one less.
    const QString modify = QStringLiteral("dest='%1,%2,%3,%4' source='%5,%6,%7,%8' fade='%9'")
                               .arg(d.x()).arg(d.y()).arg(d.x() + d.width()).arg(d.y() + d.height())
                               .arg(s.x()).arg(s.y()).arg(s.x() + s.width()).arg(s.y() + s.height())
                               .arg(m_enabled ? 255 : 64);
    // A failed draw clears the name, so later paints stop at the empty test above, unlike an
    // unknown icon, which is looked up again at each paint.
    if (!CRenderEngine::DrawImageString(dc, &thePaintManager, m_pos, m_paint, m_bkImage, modify))
        m_bkImage.clear();
}

// Deliberately empty, so the inherited version does not run.
void CImageTextButtonUI::PaintStateImage(QPainter *) {}

QString CImageTextButtonUI::GetClass() const { return QStringLiteral("ImageTextButton"); }
