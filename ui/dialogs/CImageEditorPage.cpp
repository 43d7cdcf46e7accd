/*
 * Ties four sliders to the colour adjustments of one photo panel, with the sliders holding the
 * values while the sheet is open. OnInitDialog copies the panel's values into the sliders; after
 * that data flows the other way, each notification writing all four positions to the panel and
 * redrawing the canvas. The panel is looked up anew for each action, so every path copes with no
 * page or no selected panel.
 */
#include "ui/dialogs/CImageEditorPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "ui/dialogs/CPropertySheet.h"
#include "ui/dialogs/CTrackbarCtrl.h"

namespace {

void ApplyRange(CTrackbarCtrl *slider, const CImageEditorPage::SliderRange &range)
{
    // The range goes in through the quiet setter because the constructor connects the sliders
    // before it calls ResetSliders; a notification here would write half-set values to the panel.
    slider->SetRangeQuietly(range.minimum, range.maximum, range.neutral);
    // Integer division: contrast, 4 to 80, gets a tick every 7 steps (76 / 10), and hue, -45 to
    // 45, every 9.
    slider->setTickInterval((range.maximum - range.minimum) / 10);
}

} // namespace

bool CImageEditorPage::RunSheet(QWidget *owner, CPageItem &page)
{
    CPropertySheet sheet(QStringLiteral("Image Setting"), owner);
    sheet.AddPage(new CImageEditorPage(&page));
    return sheet.exec() == QDialog::Accepted;
}

CImageEditorPage::CImageEditorPage(CPageItem *page, QWidget *parent)
    : CPropertyPage(QStringLiteral("Image Editor"), parent), m_page(page)
{
    m_brightness = new CTrackbarCtrl(this);
    m_contrast = new CTrackbarCtrl(this);
    m_saturation = new CTrackbarCtrl(this);
    m_hue = new CTrackbarCtrl(this);
    m_default = new QPushButton(QStringLiteral("Default"), this);
    // In a dialog a push button is auto-default, so Enter could otherwise trigger it and discard
    // the adjustments.
    m_default->setAutoDefault(false);

    auto *group = new QGroupBox(QStringLiteral("Static"), this);
    auto *grid = new QGridLayout(group);
    const std::pair<const char *, CTrackbarCtrl *> rows[] = {
        {"Brightness:", m_brightness},
        {"Contrast:", m_contrast},
        {"Saturation:", m_saturation},
        {"Hue:", m_hue},
    };
    int row = 0;
    for (const auto &[text, slider] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), group), row, 0);
        grid->addWidget(slider, row, 1);
        slider->setMinimumWidth(240);
        connect(slider, &CTrackbarCtrl::sliderNotify, this, &CImageEditorPage::OnSliderNotify);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    auto *hint = new QLabel(QStringLiteral("Click the track or scroll mouse wheel to set value.\n"
                                           "Click \"Default\" button restore to unmodifyed."),
                            this);
    connect(m_default, &QPushButton::clicked, this, &CImageEditorPage::OnDefault);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(m_default, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bottom);
    layout->addStretch(1);

    ResetSliders();
}

CPhotoPanel *CImageEditorPage::Panel() const
{
    return m_page ? m_page->SelectedPanel() : nullptr;
}

void CImageEditorPage::ResetSliders()
{
    ApplyRange(m_brightness, kBrightness);
    ApplyRange(m_contrast, kContrast);
    ApplyRange(m_saturation, kSaturation);
    ApplyRange(m_hue, kHue);
}

void CImageEditorPage::OnInitDialog()
{
    // Neutral positions come first, so they stand when the early return below is taken for a
    // missing or unadjusted panel.
    ResetSliders();
    const CPhotoPanel *panel = Panel();
    if (!panel || !panel->IsAdjusted())
        return;
    // Values read from a file may carry fractions: the slider shows the
    // whole part.
    m_brightness->SetPosQuietly(int(panel->Brightness()));
    // The cast cuts towards zero, so 20.9 shows as 20. The panel keeps its fraction until a slider
    // moves; then OnSliderNotify writes whole numbers for all four values.
    m_contrast->SetPosQuietly(int(panel->Contrast()));
    m_saturation->SetPosQuietly(int(panel->Saturation()));
    m_hue->SetPosQuietly(int(panel->Hue()));
}

void CImageEditorPage::RedrawPage()
{
    if (!m_page)
        return;
    // The canvas must draw the photo anew through its new colour matrix,
    // not show the page's last snapshot.
    m_page->SetUseCanvasDirectly(false);
    m_page->RedrawCanvasNow();
}

void CImageEditorPage::OnSliderNotify(CTrackbarCtrl *, int)
{
    CPhotoPanel *panel = Panel();
    if (!panel)
        return;
    panel->SetBrightness(float(m_brightness->value()));
    panel->SetContrast(float(m_contrast->value()));
    panel->SetSaturation(float(m_saturation->value()));
    panel->SetHue(float(m_hue->value()));
    RedrawPage();
}

void CImageEditorPage::OnDefault()
{
    // The sliders reset quietly, so the panel has to be reset separately below.
    ResetSliders();
    if (CPhotoPanel *panel = Panel())
        panel->ResetAdjustments();
    RedrawPage();
}

void CImageEditorPage::OnCancel()
{
    OnDefault();
}
