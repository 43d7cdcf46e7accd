#pragma once

// The "New Project" dialog: the project's name, the folder it is made in,
// the page size (automatic from the first photos, or typed in pixels,
// inches, centimetres or points), the photo margin and frame size in
// pixels, and the frame and background colours. OK checks everything,
// creates the project (CKestrineProject::Create) and writes the settings
// into it; the dialog ends with OK only after the project exists. Every
// problem is told with a message and the dialog stays open with the
// user's entries.
//
//   CNewProjectDialog dialog(project, owner);
//   if (dialog.exec() == QDialog::Accepted) ... the project is open

#include <QDialog>

class CColourPicker;
class CKestrineProject;
class CNumberEdit;
class CPagePreset;
class CPageUint;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class CNewProjectDialog : public QDialog {
    Q_OBJECT
public:
    // Control ids of the dialog.
    enum : int {
        IDC_WIDTH = 1024, IDC_HEIGHT = 1025, IDC_NAME = 1026, IDC_LOCATION = 1027,
        IDC_BROWSE = 1028, IDC_MARGIN_SPIN = 1029, IDC_MARGIN = 1030, IDC_FRAME = 1031,
        IDC_FRAME_SPIN = 1032, IDC_DESCRIPTION = 1035, IDC_BACK_COLOUR = 1036,
        IDC_FRAME_COLOUR = 1037, IDC_PRESET = 1058, IDC_UNIT = 1059,
    };
    static constexpr int kMaxMarginOrFrame = 50;

    static inline const QString kDescription = QStringLiteral(
        "Please enter the width and height. For portrait type pictures, please set the width "
        "smaller than the height; for landscape pictures, it is recommended to set the width "
        "larger.");
    static inline const QString kEnterValidPath = QStringLiteral("Please enter a valid path.");
    static inline const QString kInvalidLocation = QStringLiteral(
        "The location specified is a invalid path or  read-only disk, please check again.");
    static inline const QString kProjectExists = QStringLiteral(
        "The project cannot be created because another project already exists in the "
        "folder:\n'%1'.");
    static inline const QString kCreateFailed =
        QStringLiteral("The project cannot be created , please check again");
    // Under the size with "Auto": where the size comes from. An album made
    // with "Auto" takes the average size of its first three photos once it
    // has more than three (CManiDialog::ApplyAutoPageSize); its pages have
    // the size shown until then.
    static inline const QString kAutoSizeNote = QStringLiteral(
        "Taken from the photos: the average size of the first three, once more than three "
        "are added. Until then pages are %1 x %2 pixels.");

    explicit CNewProjectDialog(CKestrineProject *project, QWidget *owner = nullptr);

    // Runs the dialog on project; true when a project was created.
    static bool Run(QWidget *owner, CKestrineProject &project);

    // The resolution unit conversions use; the screen's unless set (> 0).
    void SetScreenDpi(double dpi) { m_dpi = dpi; }
    double ScreenDpi() const;

    int Unit() const { return m_unit; }
    bool IsAuto() const { return m_auto; }

    QLineEdit *NameEdit() const { return m_name; }
    QLineEdit *LocationEdit() const { return m_location; }
    QPushButton *BrowseButton() const { return m_browse; }
    CNumberEdit *WidthEdit() const { return m_width; }
    CNumberEdit *HeightEdit() const { return m_height; }
    QSpinBox *MarginBox() const { return m_margin; }
    QSpinBox *FrameBox() const { return m_frame; }
    CColourPicker *FrameColourPicker() const { return m_frameColour; }
    CColourPicker *BackColourPicker() const { return m_backColour; }
    CPagePreset *PresetBox() const { return m_preset; }
    CPageUint *UnitBox() const { return m_unitBox; }
    QPlainTextEdit *Description() const { return m_description; }
    // Shown with "Auto" only.
    QLabel *AutoSizeNote() const { return m_autoNote; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

public slots:
    void accept() override;

private:
    void OnPresetChanged();
    // Fills and greys the size boxes for "Auto" and shows its note.
    void ShowAutoSize();
    void OnUnitChanged();
    void OnBrowse();
    // The size check of OK; false (after correcting and telling) when a
    // value had to change.
    bool CheckSize();
    void FocusAndSelect(QLineEdit *edit);

    CKestrineProject *m_project = nullptr; // not owned
    double m_dpi = 0;
    int m_unit = 0;
    bool m_auto = true;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_location = nullptr;
    QPushButton *m_browse = nullptr;
    CNumberEdit *m_width = nullptr;
    CNumberEdit *m_height = nullptr;
    QSpinBox *m_margin = nullptr;
    QSpinBox *m_frame = nullptr;
    CColourPicker *m_frameColour = nullptr;
    CColourPicker *m_backColour = nullptr;
    CPagePreset *m_preset = nullptr;
    CPageUint *m_unitBox = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_autoNote = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
