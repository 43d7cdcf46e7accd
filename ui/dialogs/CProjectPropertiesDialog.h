#pragma once

// The "Basic" page of the "Project" sheet: the open project's page size,
// photo margin, frame size and colours, with its name and folder shown
// read-only. OK checks the numbers' ranges (page sides 100 to 5000, margin
// and frame 0 to 100), limits the frame and the margin to a sixth of the
// shorter side (correcting and telling, then accepting the corrected
// values) and writes everything into the project.
//
//   CPropertySheet sheet(QStringLiteral("Project"), owner);
//   sheet.AddPage(new CProjectPropertiesDialog(&project));

#include "ui/dialogs/CProjectSetable.h"
#include "ui/dialogs/CPropertyPage.h"

class CColourPicker;
class QLineEdit;
class QSpinBox;

class CProjectPropertiesDialog : public CPropertyPage, public CProjectSetable {
    Q_OBJECT
public:
    static constexpr int kMaxMarginOrFrame = 100;

    explicit CProjectPropertiesDialog(CKestrineProject *project, QWidget *parent = nullptr);

    // Runs the "Project" sheet on project; true on OK.
    static bool RunSheet(QWidget *owner, CKestrineProject &project);

    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnOK() override;

    QLineEdit *NameEdit() const { return m_name; }
    QLineEdit *LocationEdit() const { return m_location; }
    QLineEdit *WidthEdit() const { return m_width; }
    QLineEdit *HeightEdit() const { return m_height; }
    QSpinBox *MarginBox() const { return m_margin; }
    QSpinBox *FrameBox() const { return m_frame; }
    CColourPicker *FrameColourPicker() const { return m_frameColour; }
    CColourPicker *BackColourPicker() const { return m_backColour; }

private:
    // Reads an unsigned number from edit within the range, telling the
    // user otherwise.
    bool ReadSide(QLineEdit *edit, unsigned &value);

    QLineEdit *m_name = nullptr;
    QLineEdit *m_location = nullptr;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QSpinBox *m_margin = nullptr;
    QSpinBox *m_frame = nullptr;
    CColourPicker *m_frameColour = nullptr;
    CColourPicker *m_backColour = nullptr;
    unsigned m_pageWidth = 0;
    unsigned m_pageHeight = 0;
};
