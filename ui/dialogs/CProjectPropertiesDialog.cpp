/*
 * Shows an open project's page settings on a property page and writes the edited ones back.
 * OnInitDialog loads the controls from the project. OnKillActive checks the numbers and leaves the
 * parsed sides in m_pageWidth and m_pageHeight. OnOK works from those two fields rather than from
 * the edits, so OnKillActive has to succeed first; before that they are 0. The project itself is
 * changed in OnOK and nowhere else here.
 */
#include "ui/dialogs/CProjectPropertiesDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/CKestrineProject.h"
#include "app/base/IUserPrompt.h"
#include "ui/dialogs/CColourPicker.h"
#include "ui/dialogs/CPropertySheet.h"
#include "ui/dialogs/ProjectRules.h"

namespace {

// The spin boxes hold this value until a project's own values are loaded.
constexpr int kSpinStart = 5;

QSpinBox *MakeSpin(QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(0, CProjectPropertiesDialog::kMaxMarginOrFrame);
    spin->setValue(kSpinStart);
    return spin;
}

} // namespace

bool CProjectPropertiesDialog::RunSheet(QWidget *owner, CKestrineProject &project)
{
    CPropertySheet sheet(QStringLiteral("Project"), owner);
    sheet.AddPage(new CProjectPropertiesDialog(&project));
    // No values need copying back, because the page writes to the project itself in OnOK. The
    // result just tells whether the sheet was accepted.
    return sheet.exec() == QDialog::Accepted;
}

CProjectPropertiesDialog::CProjectPropertiesDialog(CKestrineProject *project, QWidget *parent)
    : CPropertyPage(QStringLiteral("Basic"), parent), CProjectSetable(project)
{
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    m_location = new QLineEdit(this);
    m_location->setReadOnly(true);
    // Signs, letters and a tenth digit cannot be typed, but an empty edit still passes this
    // pattern, so ReadSide has to deal with it. Both edits share the validator; they do not own
    // it, the page does.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), this);
    m_width = new QLineEdit(this);
    m_width->setValidator(digits);
    m_height = new QLineEdit(this);
    m_height->setValidator(digits);
    m_margin = MakeSpin(this);
    m_frame = MakeSpin(this);
    m_frameColour = new CColourPicker(this);
    m_frameColour->SetControlId(1037);
    m_backColour = new CColourPicker(this);
    m_backColour->SetControlId(1036);

    auto *projectBox = new QGroupBox(QStringLiteral("Project"), this);
    auto *projectGrid = new QGridLayout(projectBox);
    projectGrid->addWidget(new QLabel(QStringLiteral("Name:"), projectBox), 0, 0);
    projectGrid->addWidget(m_name, 0, 1);
    projectGrid->addWidget(new QLabel(QStringLiteral("Location:"), projectBox), 1, 0);
    projectGrid->addWidget(m_location, 1, 1);
    projectGrid->setColumnStretch(1, 1);

    auto *pageBox = new QGroupBox(QStringLiteral("Page"), this);
    auto *grid = new QGridLayout(pageBox);
    auto label = [pageBox](const QString &text) { return new QLabel(text, pageBox); };
    grid->addWidget(label(QStringLiteral("Width:")), 0, 0);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(label(QStringLiteral("Height:")), 0, 2);
    grid->addWidget(m_height, 0, 3);
    grid->addWidget(label(QStringLiteral("Photo Margin:")), 1, 0);
    auto *marginRow = new QHBoxLayout;
    marginRow->addWidget(m_margin, 1);
    marginRow->addWidget(label(QStringLiteral("Pixel")));
    grid->addLayout(marginRow, 1, 1);
    grid->addWidget(label(QStringLiteral("Frame Size:")), 1, 2);
    auto *frameRow = new QHBoxLayout;
    frameRow->addWidget(m_frame, 1);
    frameRow->addWidget(label(QStringLiteral("Pixel")));
    grid->addLayout(frameRow, 1, 3);
    grid->addWidget(label(QStringLiteral("Frame Color:")), 2, 0);
    grid->addWidget(m_frameColour, 2, 1);
    grid->addWidget(label(QStringLiteral("Back Color:")), 2, 2);
    grid->addWidget(m_backColour, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(2, 80);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(projectBox);
    layout->addWidget(pageBox);
    layout->addStretch(1);
    setMinimumWidth(440);
}

void CProjectPropertiesDialog::OnInitDialog()
{
    m_margin->setValue(kSpinStart);
    m_frame->setValue(kSpinStart);
    // The spin boxes are reset before this test, so they show the start value even with no open
    // project.
    if (!m_project || !m_project->IsOpen())
        return;
    // A spin box clamps what it is given to its range, so a stored margin of 150 would show as
    // 100, and OK would then write 100.
    m_margin->setValue(m_project->PanelMargin());
    m_frame->setValue(m_project->FrameSize());
    m_backColour->SetColour(m_project->BackgroundColor());
    m_frameColour->SetColour(m_project->FrameColor());
    m_width->setText(QString::number(m_project->PageWidth()));
    m_height->setText(QString::number(m_project->PageHeight()));
    m_name->setText(m_project->Name());
    m_location->setText(m_project->ProjectFolder());
}

// Writes value only when the text is a number within the limits, so a failed read leaves the
// earlier one in place. Empty text fails the conversion and gets the message, with the edit
// focused and selected for retyping.
bool CProjectPropertiesDialog::ReadSide(QLineEdit *edit, unsigned &value)
{
    bool ok = false;
    const qint64 number = edit->text().toLongLong(&ok);
    if (!ok) {
        ShowMessage(QStringLiteral("Please enter an integer."));
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return false;
    }
    if (!CheckIntegerRange(edit, number, kMinPageSide, kMaxPageSide))
        return false;
    // The range check comes before this cast, so the number is known to fit an unsigned.
    value = unsigned(number);
    return true;
}

bool CProjectPropertiesDialog::OnKillActive()
{
    // The chain stops at the first field that fails, so the user is told about one problem at a
    // time. The width may already be stored when the height fails.
    return ReadSide(m_width, m_pageWidth) && ReadSide(m_height, m_pageHeight)
        && CheckIntegerRange(m_margin, m_margin->value(), 0, kMaxMarginOrFrame)
        && CheckIntegerRange(m_frame, m_frame->value(), 0, kMaxMarginOrFrame);
}

bool CProjectPropertiesDialog::OnOK()
{
    // The limit depends on the page size just entered, not on the project's old one. On a 400 x
    // 300 page a sixth of the shorter side is 50, so a frame of 80 comes back as 50, differs from
    // the box and is corrected below.
    const FrameMarginLimit limit = LimitFrameAndMargin(
        m_pageWidth, m_pageHeight, unsigned(m_frame->value()), unsigned(m_margin->value()));
    if (limit.frameSize != unsigned(m_frame->value())) {
        // The box is corrected before the message appears, and the writing below reads the box, so
        // what the user sees is what gets stored. Frame and margin are tested separately, so both
        // messages can appear in one OK.
        m_frame->setValue(int(limit.frameSize));
        ShowMessage(kPageFrameTooLarge);
    }
    if (limit.photoMargin != unsigned(m_margin->value())) {
        m_margin->setValue(int(limit.photoMargin));
        ShowMessage(kPhotoMarginTooLarge);
    }
    // The writes come after both corrections. Without an open project they are skipped.
    if (m_project && m_project->IsOpen()) {
        m_project->SetPageWidth(int(m_pageWidth));
        m_project->SetPageHeight(int(m_pageHeight));
        m_project->SetFrameSize(m_frame->value());
        m_project->SetFrameColor(m_frameColour->Colour());
        m_project->SetPanelMargin(m_margin->value());
        m_project->SetBackgroundColor(m_backColour->Colour());
    }
    // A correction does not hold the sheet open; the corrected values count as accepted.
    return true;
}
