#pragma once

// A plain "New Project" prompt: the project's name and the folder it is
// made in, with a "..." button that picks the folder. OK creates the
// project (CKestrineProject::Create) with its current page settings; a
// failure is told and the prompt stays open with what was typed.

#include <QDialog>

class CKestrineProject;
class QLineEdit;
class QPushButton;

class CNewProjectPrompt : public QDialog {
    Q_OBJECT
public:
    CNewProjectPrompt(CKestrineProject &project, QWidget *parent = nullptr);

    // Runs the prompt on project; true when a project was created.
    static bool Run(QWidget *parent, CKestrineProject &project);

    QLineEdit *NameEdit() const { return m_name; }
    QLineEdit *LocationEdit() const { return m_location; }

public slots:
    void accept() override;

private:
    void ChooseLocation();

    CKestrineProject &m_project;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_location = nullptr;
    QPushButton *m_browse = nullptr;
};
