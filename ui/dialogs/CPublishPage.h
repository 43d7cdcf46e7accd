#pragma once

// The "Publish" page of the "Publish Setting" sheet: the output type (HTML,
// EXE, PLAIN or PDF), the viewer's title, background music and page colour
// (HTML and EXE), the image format (PLAIN), the resolution and bleed (PDF),
// the output location and whether to open the result afterwards. The
// location must be set before the page can be left. OK stores the location
// and the output type in the project, for PLAIN the image format and for
// PDF the resolution and bleed; a change of the format is stored at once.
// The page starts with the output type the album last published.
//
//   CPublishPage *page = new CPublishPage(&project);
//   sheet.AddPage(page);
//   if (sheet.exec() == QDialog::Accepted) pipeline.Publish(page->Settings());

#include <functional>

#include "publish/PublishSettings.h"
#include "ui/dialogs/CProjectSetable.h"
#include "ui/dialogs/CPropertyPage.h"

class CColourPicker;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPublishPage : public CPropertyPage, public CProjectSetable {
    Q_OBJECT
public:
    enum : int {
        IDC_HTML = 1010, IDC_EXE = 1011, IDC_PLAIN = 1012, IDC_BACK_COLOUR = 1021,
        IDC_TITLE = 1024, IDC_SOUND = 1025, IDC_LOCATION = 1027, IDC_BROWSE_LOCATION = 1028,
        IDC_BROWSE_SOUND = 1029, IDC_AUTO_OPEN = 1051, IDC_FORMAT = 1058,
        IDC_PDF = 1013, IDC_DPI = 1059, IDC_BLEED = 1060,
    };
    static constexpr quint32 kInitialBackColour = 0xFFC0C0C0;
    static inline const QString kNoLocation =
        QStringLiteral("Please select publish location first!");
    static inline const QString kMusicFilter = QStringLiteral("Music File(*.mp3)");

    explicit CPublishPage(CKestrineProject *project, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnOK() override;

    // What the page holds: the run's settings (location and, for PLAIN,
    // format as stored in the project).
    // The output folder as typed or chosen: absolute (a relative one is
    // taken from the album's folder), ending in a separator; empty when none.
    QString Location() const;
    PublishSettings Settings() const;
    PublishType OutputType() const { return m_type; }

    // The music files chosen in the file dialog (empty when cancelled);
    // tests replace it. nullptr restores the file dialog.
    using MusicChooser = std::function<QStringList(QWidget *owner)>;
    static void SetMusicChooser(MusicChooser chooser);

    // The text BgSound takes from a music choice: the file's path, or for
    // several files the folder they are in.
    static QString SoundText(const QStringList &files);

    QRadioButton *TypeButton(PublishType type) const;
    QLineEdit *TitleEdit() const { return m_title; }
    QLineEdit *SoundEdit() const { return m_sound; }
    QPushButton *SoundButton() const { return m_soundButton; }
    CColourPicker *BackColourPicker() const { return m_backColour; }
    QComboBox *FormatBox() const { return m_format; }
    QLineEdit *LocationEdit() const { return m_location; }
    QPushButton *LocationButton() const { return m_locationButton; }
    QCheckBox *AutoOpenBox() const { return m_autoOpen; }
    QCheckBox *RightToLeftBox() const { return m_rightToLeft; }
    QCheckBox *LargeImagesBox() const { return m_largeImages; }
    QSpinBox *DpiBox() const { return m_dpi; }
    QDoubleSpinBox *BleedBox() const { return m_bleed; }

private:
    void OnTypeClicked(PublishType type);
    void OnFormatChanged();
    void OnBrowseLocation();
    void OnBrowseSound();
    int SelectedFormat() const;

    PublishType m_type = PublishType::Html;
    QRadioButton *m_html = nullptr;
    QRadioButton *m_exe = nullptr;
    QRadioButton *m_plain = nullptr;
    QRadioButton *m_pdf = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_sound = nullptr;
    QPushButton *m_soundButton = nullptr;
    CColourPicker *m_backColour = nullptr;
    QComboBox *m_format = nullptr;
    QLineEdit *m_location = nullptr;
    QPushButton *m_locationButton = nullptr;
    QCheckBox *m_autoOpen = nullptr;
    QCheckBox *m_rightToLeft = nullptr;
    QCheckBox *m_largeImages = nullptr;
    QSpinBox *m_dpi = nullptr;
    QDoubleSpinBox *m_bleed = nullptr;
};
