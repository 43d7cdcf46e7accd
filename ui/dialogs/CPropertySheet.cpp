/*
 * Runs a tabbed dialog in which pages can veto being left or closed. m_current remembers the page
 * last accepted as current, because a tab change is reported only after the tabs have switched; a
 * refusal is therefore answered by switching back. OK asks that page first and then commits them
 * all in tab order.
 */
#include "ui/dialogs/CPropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/dialogs/CPropertyPage.h"

CPropertySheet::CPropertySheet(const QString &title, QWidget *owner) : QDialog(owner)
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(false);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CPropertySheet::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CPropertySheet::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnTabChanging);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
}

void CPropertySheet::AddPage(CPropertyPage *page)
{
    // The list and the tabs grow together, so a tab index is also an index into m_pages.
    m_pages.append(page);
    m_tabs->addTab(page, page->Caption());
    if (m_current < 0)
        m_current = 0;
}

void CPropertySheet::OnTabChanging(int index)
{
    // A page that will not let go keeps the sheet on it.
    if (m_current >= 0 && m_current != index && m_current < m_pages.size()
        && !m_pages[m_current]->OnKillActive()) {
        // Switching back would emit currentChanged again and re-enter this method.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_current);
        return;
    }
    m_current = index;
}

void CPropertySheet::accept()
{
    if (m_current >= 0 && m_current < m_pages.size() && !m_pages[m_current]->OnKillActive())
        return;
    for (CPropertyPage *page : std::as_const(m_pages)) {
        // A page the user never opened still gets its values before OK.
        page->EnsureInitialised();
        // Pages before a refusing one have already run their OnOK and run it again at the next OK,
        // so OnOK must bear repeating.
        if (!page->OnOK())
            return;
    }
    QDialog::accept();
}

void CPropertySheet::reject()
{
    // Pages never opened are told too, so OnCancel cannot rely on OnInitDialog having run.
    for (CPropertyPage *page : std::as_const(m_pages))
        page->OnCancel();
    QDialog::reject();
}
