/*
 * Draws the inherited background image only in stretch mode; with any other mode value nothing is
 * drawn for it.
 */
#include "ui/controls/CImagePanel.h"

CImagePanel::CImagePanel(QWidget *parent) : CPanel(parent) {}

void CImagePanel::SetImageMode(int mode)
{
    m_imageMode = mode;
    update();
}

void CImagePanel::PaintBackImage(QPainter *dc)
{
    if (m_imageMode == kImageModeStretch)
        CPanel::PaintBackImage(dc);
}
