#pragma once

// A windowless control with a caption, drawn on one line with an end
// ellipsis at one of nine placements.

#include "ui/controls/CWindowLessControl.h"

// Caption placements (one value, not a bit set).
enum : int {
    UIALIGN_TOPLEFT = 1, UIALIGN_TOPCENTER = 2, UIALIGN_TOPRIGHT = 4,
    UIALIGN_MIDDLELEFT = 16, UIALIGN_MIDDLECENTER = 32, UIALIGN_MIDDLERIGHT = 64,
    UIALIGN_BOTTOMLEFT = 256, UIALIGN_BOTTOMCENTER = 512, UIALIGN_BOTTOMRIGHT = 1024,
};

class CLabelUI : public CWindowLessControl {
public:
    // The DrawText flags of a placement; unknown values place top left.
    static quint32 AlignmentToDrawTextFlags(int alignment);

    void PaintText(QPainter *dc) override;

    quint32 GetTextColor() const { return m_textColor; }
    void SetTextColor(quint32 colour) { m_textColor = colour; }
    quint32 GetDisabledTextColor() const { return m_disabledTextColor; }
    void SetDisabledTextColor(quint32 colour) { m_disabledTextColor = colour; }
    int GetFont() const { return m_font; }
    void SetFont(int index) { m_font = index; }
    int GetTextAlign() const { return m_textAlign; }
    void SetTextAlign(int alignment) { m_textAlign = alignment; }
    QMargins GetTextInset() const { return m_textInset; }
    void SetTextInset(const QMargins &inset) { m_textInset = inset; }

protected:
    quint32 m_textColor = 0xFF000000;
    quint32 m_disabledTextColor = 0xFFA7A6AA;
    int m_font = -1;
    int m_textAlign = UIALIGN_MIDDLECENTER;
    QMargins m_textInset;
};
