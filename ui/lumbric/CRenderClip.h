#pragma once

// Limits drawing on a painter to a rectangle inside the clip it already has,
// until the CRenderClip object is destroyed; clips nest like a stack.

#include <QPainter>
#include <QRect>
#include <QRegion>

#include "ui/lumbric/LumbricExport.h"

class LUMBRIC_API CRenderClip {
public:
    CRenderClip() = default;
    ~CRenderClip();
    CRenderClip(const CRenderClip &) = delete;
    CRenderClip &operator=(const CRenderClip &) = delete;

    // Restricts dc to rect ∩ its current clip; clip restores the previous
    // clip when it is destroyed. A clip object serves one call.
    static void GenerateClip(QPainter *dc, const QRect &rect, CRenderClip &clip);

private:
    QPainter *m_dc = nullptr;
    bool m_hadClipping = false;
    QRegion m_previous;
};
