#pragma once

// A prompt for tests: records every message and answers from a queue
// (Ok or Yes once the queue is empty). Installs itself for its lifetime.

#include <QList>
#include <QStringList>

#include "app/base/IUserPrompt.h"

class CRecordingPrompt final : public IUserPrompt {
public:
    struct Message {
        QString text;
        QString caption;
        PromptButtons buttons;
        PromptIcon icon;
    };

    CRecordingPrompt() { SetUserPrompt(this); }
    ~CRecordingPrompt() override { SetUserPrompt(nullptr); }
    CRecordingPrompt(const CRecordingPrompt &) = delete;
    CRecordingPrompt &operator=(const CRecordingPrompt &) = delete;

    PromptAnswer Show(const QString &text, const QString &caption, PromptButtons buttons,
                      PromptIcon icon) override
    {
        messages.append({text, caption, buttons, icon});
        if (!answers.isEmpty())
            return answers.takeFirst();
        return (buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel)
                   ? PromptAnswer::Yes
                   : PromptAnswer::Ok;
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const Message &m : messages)
            texts.append(m.text);
        return texts;
    }

    QList<Message> messages;
    QList<PromptAnswer> answers;
};
