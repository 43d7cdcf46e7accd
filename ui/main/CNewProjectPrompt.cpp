/*
 * Asks for a new project's name and folder and creates the project on the object the caller passes
 * in. OK leads to accept, which closes the dialog only once Create has succeeded; Cancel closes it
 * without calling Create.
 */
#include "ui/main/CNewProjectPrompt.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/CKestrineProject.h"
#include "app/base/IUserPrompt.h"

CNewProjectPrompt::CNewProjectPrompt(CKestrineProject &project, QWidget *parent)
    : QDialog(parent), m_project(project)
{
    setWindowTitle(QStringLiteral("New Project"));
    m_name = new QLineEdit(this);
    m_location = new QLineEdit(QDir::homePath(), this);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setFixedWidth(32);
    connect(m_browse, &QPushButton::clicked, this, &CNewProjectPrompt::ChooseLocation);

    auto *locationRow = new QHBoxLayout;
    locationRow->addWidget(m_location, 1);
    locationRow->addWidget(m_browse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Output Folder:"), locationRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewProjectPrompt::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewProjectPrompt::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

// True means the project has already been created, since accept does that before the dialog ends.
bool CNewProjectPrompt::Run(QWidget *parent, CKestrineProject &project)
{
    CNewProjectPrompt prompt(project, parent);
    return prompt.exec() == QDialog::Accepted;
}

void CNewProjectPrompt::ChooseLocation()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Pick a location"), m_location->text());
    // A cancelled folder dialog returns an empty string; the location typed so far is then kept.
    if (!folder.isEmpty())
        m_location->setText(folder);
}

void CNewProjectPrompt::accept()
{
    // Surrounding blanks are dropped first, so a name of spaces alone counts as empty and the
    // dialog stays open with the cursor in the name field.
    const QString name = m_name->text().trimmed();
    QString location = m_location->text().trimmed();
    if (name.isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a project name."));
        m_name->setFocus();
        return;
    }
    // Create gets the folder with a closing slash: "/home/photos" becomes "/home/photos/", while
    // "/home/photos/" is passed unchanged.
    if (!location.endsWith(QLatin1Char('/')))
        location += QLatin1Char('/');
    // On failure the dialog stays open with both entries as typed, so the user can change them and
    // press OK again.
    if (!m_project.Create(location, name)) {
        ShowMessage(QStringLiteral("Failed to create the project: %1").arg(m_project.ErrorString()));
        return;
    }
    QDialog::accept();
}
