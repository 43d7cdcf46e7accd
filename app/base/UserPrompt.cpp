#include "app/base/IUserPrompt.h"

#include <atomic>
#include <cstdio>

namespace {

// Without a window there is nobody to answer: the text goes to stderr and the
// first button is taken (OK or Yes), which is what pressing Enter would do.
class CConsolePrompt final : public IUserPrompt {
public:
    PromptAnswer Show(const QString &text, const QString &caption, PromptButtons buttons,
                      PromptIcon) override
    {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
        switch (buttons) {
        case PromptButtons::YesNo:
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Yes;
        case PromptButtons::Ok:
        case PromptButtons::OkCancel:
        case PromptButtons::LocateOk: // nobody to pick a folder
            break;
        }
        return PromptAnswer::Ok;
    }
};

CConsolePrompt theConsolePrompt;
std::atomic<IUserPrompt *> theInstalledPrompt{nullptr};

} // namespace

void SetUserPrompt(IUserPrompt *prompt)
{
    theInstalledPrompt.store(prompt);
}

IUserPrompt &UserPrompt()
{
    IUserPrompt *prompt = theInstalledPrompt.load();
    return prompt ? *prompt : theConsolePrompt;
}

PromptAnswer ShowMessage(const QString &text, PromptButtons buttons, PromptIcon icon,
                         const QString &caption)
{
    return UserPrompt().Show(text, caption, buttons, icon);
}
