#pragma once

// The "Image Editor" page of the "Image Setting" sheet: brightness,
// contrast, saturation and hue of the selected panel's photo on four
// sliders. Each move of a slider applies all four values to the panel and
// redraws the canvas at once, so the user sees the effect while sliding.
// "Default" puts the sliders and the panel back to neutral; Cancel does
// the same and closes, so a cancelled sheet always leaves the photo
// unadjusted; OK keeps the values last applied.
//
//   CImageEditorPage::RunSheet(owner, page);   // page has a selected photo

#include "ui/dialogs/CPropertyPage.h"

class CPageItem;
class CPhotoPanel;
class CTrackbarCtrl;
class QLabel;
class QPushButton;

class CImageEditorPage : public CPropertyPage {
    Q_OBJECT
public:
    struct SliderRange {
        int minimum;
        int maximum;
        int neutral;
    };
    static constexpr SliderRange kBrightness{-20, 20, 0};
    static constexpr SliderRange kContrast{4, 80, 20};
    static constexpr SliderRange kSaturation{0, 60, 20};
    static constexpr SliderRange kHue{-45, 45, 0};

    explicit CImageEditorPage(CPageItem *page, QWidget *parent = nullptr);

    // Runs the "Image Setting" sheet on the page's selected panel; true on OK.
    static bool RunSheet(QWidget *owner, CPageItem &page);

    void OnInitDialog() override;
    void OnCancel() override;

    // What "Default" does.
    void OnDefault();
    // What a slider's notification does: all four positions to the panel.
    void OnSliderNotify(CTrackbarCtrl *slider, int position);

    CTrackbarCtrl *Brightness() const { return m_brightness; }
    CTrackbarCtrl *Contrast() const { return m_contrast; }
    CTrackbarCtrl *Saturation() const { return m_saturation; }
    CTrackbarCtrl *Hue() const { return m_hue; }
    QPushButton *DefaultButton() const { return m_default; }

private:
    CPhotoPanel *Panel() const;
    void ResetSliders();
    void RedrawPage();

    CPageItem *m_page = nullptr; // not owned
    CTrackbarCtrl *m_brightness = nullptr;
    CTrackbarCtrl *m_contrast = nullptr;
    CTrackbarCtrl *m_saturation = nullptr;
    CTrackbarCtrl *m_hue = nullptr;
    QPushButton *m_default = nullptr;
};
