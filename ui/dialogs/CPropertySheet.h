#pragma once

// A property sheet: a dialog with its pages as tabs and OK and Cancel (no
// Apply). OK asks the current page to let go (OnKillActive), then every
// page's OnOK; Cancel, Escape and the close box run every page's OnCancel.
// Pages are owned by the sheet.
//
//   CPropertySheet sheet(QStringLiteral("Project"), owner);
//   sheet.AddPage(new CProjectPropertiesDialog(project));
//   if (sheet.exec() == QDialog::Accepted) ...

#include <QDialog>
#include <QList>

class CPropertyPage;
class QPushButton;
class QTabWidget;

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CPropertySheet(const QString &title, QWidget *owner = nullptr);

    void AddPage(CPropertyPage *page);
    CPropertyPage *Page(int index) const { return m_pages.value(index); }
    QTabWidget *Tabs() const { return m_tabs; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

public slots:
    void accept() override;
    void reject() override;

private:
    void OnTabChanging(int index);

    QTabWidget *m_tabs = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<CPropertyPage *> m_pages;
    int m_current = -1;
};
