/*
 * Narrows a painter's clip for the lifetime of a CRenderClip: GenerateClip records the painter and
 * its earlier clip, and the destructor puts that clip back, so the painter must outlive the
 * object.
 */
#include "ui/lumbric/CRenderClip.h"

CRenderClip::~CRenderClip()
{
    if (!m_dc)
        return;
    if (m_hadClipping)
        m_dc->setClipRegion(m_previous, Qt::ReplaceClip);
    else
        m_dc->setClipping(false);
}

void CRenderClip::GenerateClip(QPainter *dc, const QRect &rect, CRenderClip &clip)
{
    if (!dc)
        return;
    if (clip.m_dc) {
        // Reused: give back what the earlier call took before clipping again.
        QPainter *previous = clip.m_dc;
        if (clip.m_hadClipping)
            previous->setClipRegion(clip.m_previous, Qt::ReplaceClip);
        else
            previous->setClipping(false);
    }
    clip.m_dc = dc;
    // The flag is needed because an unclipped painter has only an empty region to report, and
    // restoring that as a clip would hide everything.
    clip.m_hadClipping = dc->hasClipping();
    clip.m_previous = clip.m_hadClipping ? dc->clipRegion() : QRegion();
    dc->setClipRect(rect, clip.m_hadClipping ? Qt::IntersectClip : Qt::ReplaceClip);
}
