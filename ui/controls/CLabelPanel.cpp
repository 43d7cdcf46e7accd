/*
 * Draws a label's caption directly with QPainter. The panel's text style is first turned into
 * DrawText flags, and those are then translated into Qt alignment flags.
 */
#include "ui/controls/CLabelPanel.h"

#include "ui/lumbric/CRenderEngine.h"

CLabelPanel::CLabelPanel(QWidget *parent) : CImagePanel(parent)
{
    m_textStyle = TS_WORDBREAK | TS_VCENTER;
    m_textInset = QMargins(1, 1, 1, 1);
}

void CLabelPanel::SetLabelFont(const QFont &font)
{
    setFont(font);
    update();
}

void CLabelPanel::PaintText(QPainter *dc)
{
    if (m_caption.isEmpty())
        return;
    // Labels draw with the widget's own font, never wrapped.
    const quint32 style = TextStyleToDrawTextFlags(m_textStyle & ~TS_WORDBREAK);
    const QRect r = rect().marginsRemoved(m_textInset);
    // The alpha byte is forced to opaque, so a colour given as 0x00112233 is drawn as 0xFF112233.
    const quint32 colour = m_disabled ? kDisabledLabelColor : (m_textColor | 0xFF000000);

    // An ampersand marks a mnemonic: "&Name" shows an underlined N, and a literal one must be
    // doubled.
    int flags = Qt::TextShowMnemonic;
    flags |= (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Centring and bottom alignment count only together with the single-line flag; otherwise the
    // text starts at the top.
    if ((style & DT_SINGLELINE) && (style & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((style & DT_SINGLELINE) && (style & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (style & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;

    // Save and restore keep the clip, font and pen from reaching whatever is painted next with dc.
    dc->save();
    dc->setClipRect(r, Qt::IntersectClip);
    dc->setFont(font());
    dc->setPen(QColor::fromRgba(colour));
    dc->drawText(r, flags, m_caption);
    dc->restore();
}
