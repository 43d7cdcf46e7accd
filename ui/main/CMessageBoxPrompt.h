#pragma once

// The window program's IUserPrompt: every ShowMessage() becomes a modal
// QMessageBox over the active window, titled with the caption ("Pagora"),
// with exactly the buttons the caller asked for. Installed for its lifetime.
// A message from another thread is shown by the user-interface thread.

#include <QString>

#include "app/base/IUserPrompt.h"

class QMessageBox;

class CMessageBoxPrompt final : public IUserPrompt {
public:
    // The extra button of PromptButtons::LocateOk, also its accessible name.
    static inline const QString kLocateButtonText = QStringLiteral("Locate...");

    CMessageBoxPrompt();
    ~CMessageBoxPrompt() override;
    CMessageBoxPrompt(const CMessageBoxPrompt &) = delete;
    CMessageBoxPrompt &operator=(const CMessageBoxPrompt &) = delete;

    PromptAnswer Show(const QString &text, const QString &caption, PromptButtons buttons,
                      PromptIcon icon) override;

    // The box Show opens, not yet shown; exposed so its make-up can be checked.
    static QMessageBox *MakeBox(const QString &text, const QString &caption,
                                PromptButtons buttons, PromptIcon icon);
    // The answer a pressed standard button stands for.
    static PromptAnswer AnswerOf(int standardButton);
};
