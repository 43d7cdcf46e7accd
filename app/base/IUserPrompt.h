#pragma once

// Every message box of Pagora passes through IUserPrompt. Model and file
// code calls ShowMessage(); the window installs a prompt that opens a real
// QMessageBox, tests install CRecordingPrompt to read the texts and answer
// the questions, and the command line keeps the default, which writes the
// text to stderr.

#include <QString>

// LocateOk: "Locate..." beside OK, for a message about missing files that
// offers to look for them; OK (or closing the box) answers Ok.
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, LocateOk };
enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No, Locate };

class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;

    // Shows one modal message and returns the button the user chose.
    virtual PromptAnswer Show(const QString &text, const QString &caption,
                              PromptButtons buttons, PromptIcon icon) = 0;
};

// The caption every message of the program carries unless a Part names another.
inline const QString kPromptCaption = QStringLiteral("Pagora");

// Installs the process-wide prompt (not owned); nullptr restores the default.
// Installed once by the window or a test before any message can be shown.
void SetUserPrompt(IUserPrompt *prompt);
IUserPrompt &UserPrompt();

PromptAnswer ShowMessage(const QString &text, PromptButtons buttons = PromptButtons::Ok,
                         PromptIcon icon = PromptIcon::None,
                         const QString &caption = kPromptCaption);
