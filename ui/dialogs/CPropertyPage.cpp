/*
 * Holds what pages of a property sheet have in common: filling a page on first need, by showing it
 * or by request, and rejecting typed numbers outside a range.
 */
#include "ui/dialogs/CPropertyPage.h"

#include <QLineEdit>
#include <QSpinBox>

#include "app/base/IUserPrompt.h"

CPropertyPage::CPropertyPage(const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption)
{
}

void CPropertyPage::EnsureInitialised()
{
    if (m_initialised)
        return;
    // Set before the hook runs, so an OnInitDialog that leads back here does not start a second
    // time.
    m_initialised = true;
    OnInitDialog();
}

void CPropertyPage::showEvent(QShowEvent *event)
{
    EnsureInitialised();
    QWidget::showEvent(event);
}

bool CPropertyPage::CheckIntegerRange(QWidget *control, qint64 value, qint64 minimum,
                                      qint64 maximum)
{
    if (value >= minimum && value <= maximum)
        return true;
    ShowMessage(QStringLiteral("Please enter an integer between %1 and %2.")
                    .arg(minimum)
                    .arg(maximum));
    // Without a control the user still gets the message and the check still fails.
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
            spin->selectAll();
    }
    return false;
}
