#pragma once

// A windowless push button: hot while the mouse is inside, pushed while the
// left button that went down on it is held inside it, and a "click"
// notification through its manager when that button is released inside.

#include "ui/controls/CLabelUI.h"

// Button state bits.
enum : unsigned {
    UISTATE_FOCUSED = 0x01,
    UISTATE_DISABLED = 0x04,
    UISTATE_HOT = 0x08,
    UISTATE_PUSHED = 0x10,
    UISTATE_CAPTURED = 0x40,
};

class CButtonUI : public CLabelUI {
public:
    CButtonUI();

    void PaintStateImage(QPainter *dc) override;
    void Event(TControlEvent &event) override;
    QString GetClass() const override;
    bool Activate() override;

    unsigned GetButtonState() const { return m_buttonState; }

    QString GetNormalImage() const { return m_normalImage; }
    void SetNormalImage(const QString &name) { m_normalImage = name; }
    QString GetHotImage() const { return m_hotImage; }
    void SetHotImage(const QString &name) { m_hotImage = name; }
    QString GetPushedImage() const { return m_pushedImage; }
    void SetPushedImage(const QString &name) { m_pushedImage = name; }
    QString GetFocusedImage() const { return m_focusedImage; }
    void SetFocusedImage(const QString &name) { m_focusedImage = name; }
    QString GetDisabledImage() const { return m_disabledImage; }
    void SetDisabledImage(const QString &name) { m_disabledImage = name; }

protected:
    // Brings the focused and disabled bits in line with the flags.
    void RefreshStateBits();

    QString m_normalImage;
    QString m_hotImage;
    QString m_pushedImage;
    QString m_focusedImage;
    QString m_disabledImage;
    unsigned m_buttonState = 0;
};
