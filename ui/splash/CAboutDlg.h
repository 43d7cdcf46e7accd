#pragma once

// The About box: the logo band, the version, the maker line, the web and
// mail links and OK, on a grey background. Modal, opened from the Help menu.

#include <QDialog>

class CImagePanel;
class CLabelPanel;
class CLinkLabel;
class CImageButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids of the dialog.
    enum : int {
        IDC_VERSION = 400, IDC_MAKER = 401, IDC_LOGO = 402, IDC_WEB_CAPTION = 403,
        IDC_MAIL_CAPTION = 404, IDC_WEB_LINK = 405, IDC_MAIL_LINK = 406, IDOK_BUTTON = 1,
    };
    static constexpr quint32 kBackgroundColour = 0xFF808080;

    explicit CAboutDlg(QWidget *owner = nullptr);

    CImagePanel *Logo() const { return m_logo; }
    CLabelPanel *VersionLabel() const { return m_version; }
    CLabelPanel *MakerLabel() const { return m_maker; }
    CLinkLabel *WebLink() const { return m_webLink; }
    CLinkLabel *MailLink() const { return m_mailLink; }
    CImageButton *OkButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CImagePanel *m_logo = nullptr;
    CLabelPanel *m_version = nullptr;
    CLabelPanel *m_maker = nullptr;
    CLabelPanel *m_webCaption = nullptr;
    CLabelPanel *m_mailCaption = nullptr;
    CLinkLabel *m_webLink = nullptr;
    CLinkLabel *m_mailLink = nullptr;
    CImageButton *m_ok = nullptr;
};
