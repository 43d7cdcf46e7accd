/*
 * Builds the About box as a dialog of fixed size whose controls are placed in dialog units, so the
 * whole layout scales with the font. The constructor therefore settles the font first, derives the
 * scale from it, and then makes the children through small local helpers. After that the box only
 * paints its background and closes on OK, Enter or Escape.
 */
#include "ui/splash/CAboutDlg.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>

#include "ui/controls/CImageButton.h"
#include "ui/controls/CImagePanel.h"
#include "ui/controls/CLabelPanel.h"
#include "ui/controls/CLinkLabel.h"
#include "ui/controls/DialogUnits.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/splash/AboutDetails.h"

namespace {

// The dialog template, in dialog units (left, top, width, height).
constexpr QRect kDialogSize(0, 0, 266, 132);
constexpr QRect kLogoRect(0, 0, 266, 48);
// The text rows keep a margin of 12 units on both sides of the 266 wide box: 12 + 242 ends at 254,
// as do the links with 50 + 204 and the OK button with 194 + 60.
constexpr QRect kVersionRect(12, 54, 242, 11);
constexpr QRect kMakerRect(12, 66, 242, 11);
constexpr QRect kWebCaptionRect(12, 82, 36, 11);
// The captions end at 12 + 36 = 48, which leaves a gap of 2 units before the links. Widening a
// caption means moving its link as well.
constexpr QRect kWebLinkRect(50, 82, 204, 11);
constexpr QRect kMailCaptionRect(12, 94, 36, 11);
constexpr QRect kMailLinkRect(50, 94, 204, 11);
constexpr QRect kOkRect(194, 112, 60, 15);

constexpr quint32 kLabelColour = 0xFFFFFFFF;

} // namespace

CAboutDlg::CAboutDlg(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("About Zintu Pagora"));
    setWindowIcon(QApplication::windowIcon());
    QFont dialogFont = font();
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    // The scale must come from the same font the controls are given; with another one the texts
    // would no longer fit the rectangles computed from it.
    const DialogUnitScale scale = DialogUnitScaleOf(dialogFont);
    setFixedSize(DialogRectToPixels(kDialogSize, scale).size());

    auto place = [&](QWidget *control, const QRect &units) {
        control->setGeometry(DialogRectToPixels(units, scale));
    };
    // Makes a text row and returns it for the member that keeps it. The dialog is the parent and
    // deletes the control, so the members own nothing.
    auto label = [&](int id, const QString &text, const QRect &units) {
        auto *panel = new CLabelPanel(this);
        panel->SetControlId(id);
        panel->SetCaption(text);
        panel->SetTextColor(kLabelColour);
        panel->SetLabelFont(dialogFont);
        place(panel, units);
        return panel;
    };
    // The links draw through the image store's fonts: give them the
    // dialog's, added once per run.
    static const int linkFont = thePaintManager.AddFont(dialogFont.family(),
                                                        QFontInfo(dialogFont).pixelSize());
    // Like label, but with a target, which doubles as the tooltip. The font is set twice because
    // drawing goes by the index into the image store, while the label font is the control's own.
    auto link = [&](int id, const QString &text, const QString &target, const QRect &units) {
        auto *panel = new CLinkLabel(this);
        panel->SetFontIndex(linkFont);
        panel->SetControlId(id);
        panel->SetCaption(text);
        panel->SetLinkTarget(target);
        panel->SetLabelFont(dialogFont);
        panel->SetToolTip(target);
        place(panel, units);
        return panel;
    };

    m_logo = new CImagePanel(this);
    m_logo->SetControlId(IDC_LOGO);
    m_logo->SetBkImage(QStringLiteral("logo.png"));
    place(m_logo, kLogoRect);

    // The template says 1.0.0; the running program says what it is.
    m_version = label(IDC_VERSION, QStringLiteral("Version: 1.0.0"), kVersionRect);
    m_version->SetCaption(AboutDetails::kVersionText);
    m_maker = label(IDC_MAKER, AboutDetails::kMakerLine, kMakerRect);
    m_webCaption = label(IDC_WEB_CAPTION, QStringLiteral("Website:"), kWebCaptionRect);
    m_mailCaption = label(IDC_MAIL_CAPTION, QStringLiteral("Email:"), kMailCaptionRect);
    m_webLink = link(IDC_WEB_LINK, AboutDetails::kWebAddress, AboutDetails::kWebAddress, kWebLinkRect);
    m_mailLink = link(IDC_MAIL_LINK, AboutDetails::kMailAddress,
                      AboutDetails::kMailAddress, kMailLinkRect);

    m_ok = new CImageButton(this);
    m_ok->SetControlId(IDOK_BUTTON);
    m_ok->SetCaption(QStringLiteral("OK"));
    place(m_ok, kOkRect);
    // Clicking OK ends the box with the result Accepted, the same as Enter does in keyPressEvent.
    connect(m_ok, &CControl::clicked, this, &QDialog::accept);
    m_ok->setFocus();
}

void CAboutDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the whole box, so nothing of the base class's painting is needed. Qt paints the child
    // controls afterwards, on top of this.
    painter.fillRect(rect(), QColor::fromRgba(kBackgroundColour));
}

void CAboutDlg::keyPressEvent(QKeyEvent *event)
{
    // OK is the default button: Enter closes the box as Escape does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Other keys go to QDialog, which rejects on Escape. Without this call Escape would no longer
    // close the box.
    QDialog::keyPressEvent(event);
}
