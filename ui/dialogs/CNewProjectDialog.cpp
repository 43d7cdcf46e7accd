/*
 * Collects the settings of a new project and writes them to the project object only once that
 * object has created the project on disk. The size boxes hold numbers in the unit named by m_unit,
 * and every check and conversion goes through pixels at ScreenDpi. The preset and unit handlers
 * keep boxes and m_unit in step; accept then runs its checks in order and returns at the first
 * failure, leaving the dialog open. Until Create is called the open project is only read, so
 * cancelling leaves it as it was.
 */
#include "ui/dialogs/CNewProjectDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/CKestrineProject.h"
#include "app/base/IUserPrompt.h"
#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"
#include "ui/dialogs/CColourPicker.h"
#include "ui/dialogs/CNumberEdit.h"
#include "ui/dialogs/CPagePreset.h"
#include "ui/dialogs/CPageUint.h"
#include "ui/dialogs/CPropertyPage.h"
#include "ui/dialogs/FolderPicker.h"
#include "ui/dialogs/PageUnits.h"
#include "ui/dialogs/ProjectRules.h"

namespace {

// Higher than kMaxMarginOrFrame (50), so the spin boxes do accept 60, for example; the range check
// at the start of accept turns it down.
constexpr int kSpinMaximum = 100;
// Stays in the box only when the dialog has no project; otherwise the constructor replaces it with
// the project's value.
constexpr int kSpinStart = 5;

QSpinBox *MakeSpin(QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(0, kSpinMaximum);
    spin->setValue(kSpinStart);
    spin->setAccelerated(true);
    return spin;
}

// "~" and "~/..." name the home folder, as in any Linux path field.
QString ExpandHome(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) drops the tilde but keeps the slash, so "~/Albums" becomes the home path followed by
    // "/Albums".
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    // Other forms, "~name" among them, pass through unchanged, and so does an empty path, which
    // accept tests for afterwards.
    return path;
}

} // namespace

bool CNewProjectDialog::Run(QWidget *owner, CKestrineProject &project)
{
    CNewProjectDialog dialog(&project, owner);
    return dialog.exec() == QDialog::Accepted;
}

CNewProjectDialog::CNewProjectDialog(CKestrineProject *project, QWidget *owner)
    : QDialog(owner), m_project(project)
{
    setWindowTitle(QStringLiteral("New Project"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_name = new QLineEdit(this);
    m_location = new QLineEdit(this);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setFixedWidth(32);
    // Keeps Enter in a text field on the OK button instead of opening the folder picker.
    m_browse->setAutoDefault(false);
    m_preset = new CPagePreset(this);
    m_unitBox = new CPageUint(this);
    m_width = new CNumberEdit(this);
    m_height = new CNumberEdit(this);
    m_margin = MakeSpin(this);
    m_frame = MakeSpin(this);
    m_frameColour = new CColourPicker(this);
    m_frameColour->SetControlId(IDC_FRAME_COLOUR);
    m_backColour = new CColourPicker(this);
    m_backColour->SetControlId(IDC_BACK_COLOUR);
    m_description = new QPlainTextEdit(this);
    m_description->setReadOnly(true);
    m_description->setFocusPolicy(Qt::NoFocus);
    // Room for three lines of text in the current font, plus 12 pixels for the surroundings.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 12);
    m_autoNote = new QLabel(this);
    m_autoNote->setWordWrap(true);

    auto *projectBox = new QGroupBox(QStringLiteral("Project"), this);
    auto *projectGrid = new QGridLayout(projectBox);
    projectGrid->addWidget(new QLabel(QStringLiteral("Name:"), projectBox), 0, 0);
    projectGrid->addWidget(m_name, 0, 1, 1, 2);
    projectGrid->addWidget(new QLabel(QStringLiteral("Output Folder:"), projectBox), 1, 0);
    projectGrid->addWidget(m_location, 1, 1);
    projectGrid->addWidget(m_browse, 1, 2);
    projectGrid->setColumnStretch(1, 1);

    auto *pageBox = new QGroupBox(QStringLiteral("Page"), this);
    auto *pageGrid = new QGridLayout(pageBox);
    auto label = [pageBox](const QString &text) { return new QLabel(text, pageBox); };
    pageGrid->addWidget(label(QStringLiteral("Preset:")), 0, 0);
    pageGrid->addWidget(m_preset, 0, 1);
    pageGrid->addWidget(m_unitBox, 0, 3);
    pageGrid->addWidget(label(QStringLiteral("Width:")), 1, 0);
    pageGrid->addWidget(m_width, 1, 1);
    pageGrid->addWidget(label(QStringLiteral("Height:")), 1, 2);
    pageGrid->addWidget(m_height, 1, 3);
    pageGrid->addWidget(m_autoNote, 2, 1, 1, 3);
    pageGrid->addWidget(label(QStringLiteral("Photo Margin:")), 3, 0);
    auto *marginRow = new QHBoxLayout;
    marginRow->addWidget(m_margin, 1);
    marginRow->addWidget(label(QStringLiteral("Pixel")));
    pageGrid->addLayout(marginRow, 3, 1);
    pageGrid->addWidget(label(QStringLiteral("Frame Size:")), 3, 2);
    auto *frameRow = new QHBoxLayout;
    frameRow->addWidget(m_frame, 1);
    frameRow->addWidget(label(QStringLiteral("Pixel")));
    pageGrid->addLayout(frameRow, 3, 3);
    pageGrid->addWidget(label(QStringLiteral("Frame Color:")), 4, 0);
    pageGrid->addWidget(m_frameColour, 4, 1);
    pageGrid->addWidget(label(QStringLiteral("Back Color:")), 4, 2);
    pageGrid->addWidget(m_backColour, 4, 3);
    pageGrid->addWidget(m_description, 5, 0, 1, 4);
    pageGrid->setColumnStretch(1, 1);
    pageGrid->setColumnStretch(3, 1);
    pageGrid->setColumnMinimumWidth(2, 80);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CNewProjectDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CNewProjectDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(projectBox);
    layout->addWidget(pageBox);
    layout->addWidget(buttons);
    setMinimumWidth(480);

    // The order follows the way a size is typed, not the grid: the unit box sits in the row above
    // width and height but is reached after them.
    setTabOrder(m_name, m_location);
    setTabOrder(m_location, m_browse);
    setTabOrder(m_browse, m_preset);
    setTabOrder(m_preset, m_width);
    setTabOrder(m_width, m_height);
    setTabOrder(m_height, m_unitBox);
    setTabOrder(m_unitBox, m_margin);
    setTabOrder(m_margin, m_frame);
    setTabOrder(m_frame, m_frameColour);
    setTabOrder(m_frameColour, m_backColour);

    // Initialisation: limits, then the project's current settings.
    m_width->SetRange(0, kMaxPageSide);
    m_height->SetRange(0, kMaxPageSide);
    if (m_project) {
        m_margin->setValue(m_project->PanelMargin());
        m_frame->setValue(m_project->FrameSize());
        m_backColour->SetColour(m_project->BackgroundColor());
        m_frameColour->SetColour(m_project->FrameColor());
        m_width->SetValue(m_project->PageWidth());
        m_height->SetValue(m_project->PageHeight());
    }
    m_description->setPlainText(kDescription);
    // Must be set before ShowAutoSize, which converts the project's pixel size into the unit named
    // by m_unit.
    m_unit = kUnitPixels;
    m_auto = true;
    ShowAutoSize();
    m_preset->setCurrentIndex(m_preset->findData(CPagePreset::kAuto));
    m_unitBox->setCurrentIndex(m_unitBox->findData(int(kUnitPixels)));
    // Connected only after the first selections are made, so setting those does not run the
    // handlers while the dialog is still being built. The queued calls below run them once from
    // the event loop instead.
    connect(m_preset, &QComboBox::currentIndexChanged, this, &CNewProjectDialog::OnPresetChanged);
    connect(m_unitBox, &QComboBox::currentIndexChanged, this, &CNewProjectDialog::OnUnitChanged);
    connect(m_browse, &QPushButton::clicked, this, &CNewProjectDialog::OnBrowse);
    // Both boxes report their first selection as if the user had made it,
    // once the dialog is up.
    QMetaObject::invokeMethod(this, &CNewProjectDialog::OnPresetChanged, Qt::QueuedConnection);
    // Runs after the queued preset call, so the boxes are already filled. With pixels as both old
    // and new unit it leaves the size unchanged.
    QMetaObject::invokeMethod(this, &CNewProjectDialog::OnUnitChanged, Qt::QueuedConnection);
    m_name->setFocus();
}

// Takes the size from the project and not from the boxes, so going back to "Auto" discards
// whatever a format or the user had put there. Without a project both sides show 0.
void CNewProjectDialog::ShowAutoSize()
{
    // "Auto" leaves the new project the open project's page size (accept
    // writes no size) until its photos set one: the boxes show that size,
    // greyed, and the note says where the size will come from.
    const int width = m_project ? m_project->PageWidth() : 0;
    const int height = m_project ? m_project->PageHeight() : 0;
    const double dpi = ScreenDpi();
    m_width->SetValue(PixelsToUnit(width, m_unit, dpi));
    m_height->SetValue(PixelsToUnit(height, m_unit, dpi));
    m_width->setEnabled(false);
    m_height->setEnabled(false);
    // The note gives the size in pixels whatever the unit box says, while the boxes above it
    // follow m_unit.
    m_autoNote->setText(kAutoSizeNote.arg(width).arg(height));
    m_autoNote->show();
}

double CNewProjectDialog::ScreenDpi() const
{
    // Zero, the initial m_dpi, means no resolution was set. The screen is then asked at each call,
    // so the value is not cached between conversions.
    return m_dpi > 0 ? m_dpi : ScreenDpiX(this);
}

void CNewProjectDialog::OnPresetChanged()
{
    // The flag reaches the project only with the project this dialog
    // creates: cancelling must not change the project that is open.
    m_auto = m_preset->CurrentPreset() == CPagePreset::kAuto;
    m_width->setReadOnly(m_auto);
    m_height->setReadOnly(m_auto);
    if (m_auto) {
        // Reads the project's size again and disables the boxes; the other branch has to enable
        // them again and hide the note.
        ShowAutoSize();
        return;
    }
    m_autoNote->hide();
    m_width->setEnabled(true);
    m_height->setEnabled(true);
    // A format fills in its size in the unit shown, and the user may still
    // change it; "Custom" starts from nothing with the width to type.
    const QSize size = CPagePreset::SizeOf(m_preset->CurrentPreset());
    // A QSize is empty when either side is zero or less, so a preset without a real size takes
    // this branch.
    if (size.isEmpty()) {
        m_width->SetValue(0);
        m_height->SetValue(0);
        m_width->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Format sizes come in pixels and are converted for display: at 96 dpi, 960 pixels show as 10
    // when the unit is inches.
    const double dpi = ScreenDpi();
    m_width->SetValue(PixelsToUnit(size.width(), m_unit, dpi));
    m_height->SetValue(PixelsToUnit(size.height(), m_unit, dpi));
}

// Converts the numbers in the boxes from the old unit to the new one by way of pixels. At 96 dpi,
// 10 inches become 960 pixels and then 25.4 centimetres. This works on the greyed boxes of "Auto"
// as well.
void CNewProjectDialog::OnUnitChanged()
{
    const int unit = m_unitBox->CurrentUnit();
    const double dpi = ScreenDpi();
    const double width = UnitToPixels(m_width->GetValue(), m_unit, dpi);
    const double height = UnitToPixels(m_height->GetValue(), m_unit, dpi);
    m_width->SetValue(PixelsToUnit(width, unit, dpi));
    m_height->SetValue(PixelsToUnit(height, unit, dpi));
    // Changed last, because until here m_unit describes the numbers still in the boxes. Setting it
    // earlier would read the old numbers in the new unit.
    m_unit = unit;
}

void CNewProjectDialog::OnBrowse()
{
    const QString folder = PickFolder(this);
    // An empty result means no folder was picked; the location already typed then stays.
    if (!folder.isEmpty())
        m_location->setText(folder);
}

void CNewProjectDialog::FocusAndSelect(QLineEdit *edit)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

// Compares in pixels, whatever unit is shown, and writes corrected sides back in that unit. One
// call can correct several values and show several messages; the user then sees the new values and
// has to press OK again. It runs for "Auto" too, on the size shown in the greyed boxes.
bool CNewProjectDialog::CheckSize()
{
    const double dpi = ScreenDpi();
    const double width = UnitToPixels(m_width->GetValue(), m_unit, dpi);
    const double height = UnitToPixels(m_height->GetValue(), m_unit, dpi);
    const PageSizeCheck check =
        CheckNewPageSize(width, height, unsigned(m_frame->value()), unsigned(m_margin->value()));

    auto correctSide = [&](CNumberEdit *edit, bool tooLarge, bool tooSmall, double pixels,
                           const QString &message) {
        // A side that is too large is replaced without a message, with the cursor put at the end
        // of the new number. A side that is too small is replaced too, but its message is shown
        // before the focus moves to the box.
        if (tooLarge) {
            edit->SetValue(PixelsToUnit(pixels, m_unit, dpi));
            edit->setFocus(Qt::OtherFocusReason);
            edit->end(false);
        } else if (tooSmall) {
            edit->SetValue(PixelsToUnit(pixels, m_unit, dpi));
            ShowMessage(message);
            edit->setFocus(Qt::OtherFocusReason);
        }
    };
    correctSide(m_width, check.widthTooLarge, check.widthTooSmall, check.width, kPageWidthTooSmall);
    // Handled after the width, so when both sides are wrong the height box ends up with the focus.
    correctSide(m_height, check.heightTooLarge, check.heightTooSmall, check.height,
                kPageHeightTooSmall);
    if (check.frameCorrected) {
        m_frame->setValue(int(check.frameSize));
        ShowMessage(kPageFrameTooLarge);
    }
    if (check.marginCorrected) {
        m_margin->setValue(int(check.photoMargin));
        ShowMessage(kPhotoMarginTooLarge);
    }
    return check.ok;
}

// Nothing is written to the project before step 6, so each early return leaves the open project
// alone. The name is checked before the location, so a bad name does not leave a newly made folder
// behind.
void CNewProjectDialog::accept()
{
    // 1. The controls' own limits, then the size check.
    if (!CPropertyPage::CheckIntegerRange(m_margin, m_margin->value(), 0, kMaxMarginOrFrame)
        || !CPropertyPage::CheckIntegerRange(m_frame, m_frame->value(), 0, kMaxMarginOrFrame))
        return;
    // Comes after the range checks, so the frame and margin it works with are already within 0 to
    // 50.
    if (!CheckSize())
        return;

    // 2. The name.
    const QString name = m_name->text();
    if (IsInvalidProjectName(name)) {
        ShowMessage(kInvalidProjectNameMessage);
        FocusAndSelect(m_name);
        return;
    }

    // 3-4. The location: made when it does not exist yet.
    QString location = ExpandHome(m_location->text());
    // Tested before the separator is added, so an empty entry is reported as missing and not
    // carried on as a path.
    if (location.isEmpty()) {
        ShowMessage(kEnterValidPath);
        FocusAndSelect(m_location);
        return;
    }
    // The project folder is formed below by plain joining, so the location has to end in a
    // separator: "/home/Albums/" and "Trip" give "/home/Albums/Trip".
    EnsureTrailingSeparator(location);
    // EnsureFolder is tried only when the folder is missing. A folder made here stays on disk even
    // if a later step stops.
    if (!IsExistingFolder(location) && !EnsureFolder(location)) {
        ShowMessage(kInvalidLocation);
        FocusAndSelect(m_location);
        return;
    }

    // 5. Never over another project.
    const QString folder = location + name;
    // Only a folder holding all three subfolders counts as a project. One with just "Photos" in
    // it, say, passes and is left to Create.
    if (IsExistingFolder(folder)
        && IsExistingFolder(folder + QStringLiteral("/Photos"))
        && IsExistingFolder(folder + QStringLiteral("/Pages"))
        && IsExistingFolder(folder + QStringLiteral("/Publish"))) {
        ShowMessage(kProjectExists.arg(folder));
        FocusAndSelect(m_name);
        return;
    }

    // 6. Create.
    if (!m_project || !m_project->Create(location, name)) {
        // Also reached when the dialog was given no project. None of the settings below are
        // written in either case.
        ShowMessage(kCreateFailed);
        return;
    }

    // 7. The settings of the new project.
    m_project->SetAutoPageSize(m_auto);
    if (!m_auto) {
        const double dpi = ScreenDpi();
        // Adding 0.5 before the cut to int rounds to the nearest pixel: 8.27 inches at 96 dpi are
        // 793.92 pixels and give 794, where the cast alone would give 793.
        m_project->SetPageWidth(int(UnitToPixels(m_width->GetValue(), m_unit, dpi) + 0.5));
        m_project->SetPageHeight(int(UnitToPixels(m_height->GetValue(), m_unit, dpi) + 0.5));
    }
    m_project->SetFrameSize(m_frame->value());
    m_project->SetFrameColor(m_frameColour->Colour());
    m_project->SetPanelMargin(m_margin->value());
    m_project->SetBackgroundColor(m_backColour->Colour());
    // Follows the setters, so the mark covers the settings just written.
    m_project->SetModified(true);
    // The base class version closes the dialog with Accepted, which Run reports as true. An
    // unqualified accept() would call this method again.
    QDialog::accept();
}
