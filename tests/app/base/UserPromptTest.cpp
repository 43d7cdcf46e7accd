/*
 * Checks that a CRecordingPrompt stands in for the global prompt while it lives: ShowMessage
 * records its texts there and takes queued answers first, then Ok. Once it is destroyed, the
 * default prompt answers again.
 */
#include <gtest/gtest.h>

#include "app/base/CRecordingPrompt.h"

TEST(UserPrompt, RecordingPromptSeesTextsAndAnswersFromItsQueue)
{
    CRecordingPrompt prompt;
    prompt.answers = {PromptAnswer::No};

    EXPECT_EQ(ShowMessage("Erase?", PromptButtons::YesNo), PromptAnswer::No);
    EXPECT_EQ(ShowMessage("Save failed"), PromptAnswer::Ok);

    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.Texts(), QStringList({"Erase?", "Save failed"}));
    EXPECT_EQ(prompt.messages[1].caption, "Pagora");
}

TEST(UserPrompt, DefaultPromptIsBackWhenTheRecorderGoes)
{
    {
        CRecordingPrompt prompt;
        EXPECT_EQ(&UserPrompt(), &prompt);
    }
    EXPECT_EQ(ShowMessage("to stderr", PromptButtons::YesNo), PromptAnswer::Yes);
}
