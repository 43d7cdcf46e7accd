#pragma once

// A text label window drawn with the widget's own font (set by the dialog
// that owns it), single line, grey when disabled.

#include <QFont>

#include "ui/controls/CImagePanel.h"

class CLabelPanel : public CImagePanel {
    Q_OBJECT
public:
    // The colour of a disabled label, RGB(192, 192, 192).
    static constexpr quint32 kDisabledLabelColor = 0xFFC0C0C0;

    explicit CLabelPanel(QWidget *parent = nullptr);

    // The label's font object; the owning dialog sets it.
    void SetLabelFont(const QFont &font);

protected:
    void PaintText(QPainter *dc) override;
};
