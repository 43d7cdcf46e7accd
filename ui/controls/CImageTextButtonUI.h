#pragma once

// The toolbar button: an icon (the background image) at the left of the
// inset area and a caption, over a fill that shows the hot, pushed and
// disabled states.

#include "ui/controls/CButtonUI.h"

class CImageTextButtonUI : public CButtonUI {
public:
    // Where an icon of imageSize is drawn in a button of controlSize with
    // inset: dest relative to the button's top-left corner, source in the
    // image's pixels. A small icon sits at the left, centred vertically; a
    // large one is cut on the right and equally at top and bottom.
    struct IconPlacement {
        QRect dest;
        QRect source;
    };
    static IconPlacement PlaceIcon(const QSize &controlSize, const QMargins &inset,
                                   const QSize &imageSize);

    CImageTextButtonUI();

    void PaintBackColor(QPainter *dc) override;
    void PaintBackImage(QPainter *dc) override;
    void PaintStateImage(QPainter *dc) override;
    QString GetClass() const override;

    quint32 GetPushedBkColor() const { return m_pushedBkColor; }
    void SetPushedBkColor(quint32 colour) { m_pushedBkColor = colour; }
    quint32 GetHotBkColor() const { return m_hotBkColor; }
    void SetHotBkColor(quint32 colour) { m_hotBkColor = colour; }
    quint32 GetDisabledBkColor() const { return m_disabledBkColor; }
    void SetDisabledBkColor(quint32 colour) { m_disabledBkColor = colour; }

    // The outline drawn around the hot and pushed fills.
    static constexpr quint32 kStateBorderColor = 0xFF0A246A;

protected:
    quint32 m_pushedBkColor = 0xFF8592B5;
    quint32 m_hotBkColor = 0xFFB6BDD2;
    quint32 m_disabledBkColor = 0;
};
