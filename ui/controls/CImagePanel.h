#pragma once

// A panel that shows a skin image stretched over its client area (the
// picture band of the About box).

#include "ui/controls/CPanel.h"

class CImagePanel : public CPanel {
    Q_OBJECT
public:
    // The one image mode every panel uses: the image fills the client area.
    static constexpr int kImageModeStretch = 3;

    explicit CImagePanel(QWidget *parent = nullptr);

    int GetImageMode() const { return m_imageMode; }
    void SetImageMode(int mode);

protected:
    void PaintBackImage(QPainter *dc) override;

private:
    int m_imageMode = kImageModeStretch;
};
