// The progress dialog that runs a task: it closes with OK once the task is
// done, shows the task's progress, and every way of cancelling hands the
// request to the task, waits for it to stop and closes with Cancel.

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include "publish/CTaskableThread.h"
#include "tests/support/Wait.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/CLabelPanel.h"
#include "ui/dialogs/CWaitDialog.h"
#include "WaitDialogTestSupport.h"

namespace {

// A task that works in steps until it has done `steps` or is asked to stop.
class CSteppingTask final : public CTaskableThread {
public:
    explicit CSteppingTask(int steps, int stepMs) : m_steps(steps), m_stepMs(stepMs) {}
    ~CSteppingTask() override { Stop(); }

    bool QueryStatus(TaskProgress *record) override
    {
        ++polls;
        if (!record)
            return finished.load();
        record->percent = percent.load();
        cancel.store(record->cancelRequested);
        if (finished.load())
            record->finished = true;
        return finished.load();
    }

    void Run() override
    {
        for (int i = 0; i < m_steps && !cancel.load(); ++i) {
            // Held before a step the test has not let through yet.
            while (i >= allowedSteps.load() && !cancel.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (cancel.load())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_stepMs));
            percent.store((i + 1) * 100 / m_steps);
        }
        stoppedEarly.store(cancel.load());
        finished.store(true);
    }

    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> stoppedEarly{false};
    std::atomic<int> percent{0};
    // How many steps the task may take; a test holds it part way.
    std::atomic<int> allowedSteps{std::numeric_limits<int>::max()};
    int polls = 0;

private:
    int m_steps;
    int m_stepMs;
};

// A task whose thread cannot be started.
class CUnstartableTask final : public ITaskable {
public:
    bool QueryStatus(TaskProgress *) override { return false; }
    int GetState() const override { return kTaskNotStarted; }
    bool IsRunning() override { return false; }
    bool Start() override { return false; }
    void Stop() override {}
    void Run() override {}
};

class WaitDialogTest : public ::testing::Test {
protected:
    WaitDialogTest() { dialogs_test::EnsureApplication(); }
};

TEST_F(WaitDialogTest, ATaskDoneBeforeTheFirstTickClosesWithOkWithinAPoll)
{
    CSteppingTask task(1, 1);
    CWaitDialog dialog;
    dialog.AttachTask(&task);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Closed by the first poll, which comes with the timer, not at once.
    EXPECT_EQ(task.polls, 1);
    EXPECT_GE(clock.elapsed(), CWaitDialog::kPollMs - 50);
    EXPECT_TRUE(dialog.Progress().finished);
    EXPECT_FALSE(dialog.Progress().cancelRequested);
    EXPECT_EQ(dialog.Progress().reserved, 0u);
    EXPECT_EQ(dialog.Progress().percent, 100);
}

TEST_F(WaitDialogTest, ShowsTheTasksProgress)
{
    dialogs_test::LoadSkinModule();
    CSteppingTask task(10, 20);
    task.allowedSteps = 5;
    CWaitDialog dialog;
    dialog.AttachTask(&task);
    int seen = -1;
    const auto answer = dialogs_test::WhenModal<CWaitDialog>([&](CWaitDialog *wait) {
        EXPECT_EQ(wait->windowTitle(), QStringLiteral("Processing"));
        EXPECT_EQ(wait->Label()->GetCaption(), QStringLiteral("Please wait while ..."));
        EXPECT_TRUE(wait->CancelButton()->isEnabled());
        // Held half way through: the bar shows where the task is.
        EXPECT_EVENTUALLY_EQ(wait->ProgressBar()->value(), 50);
        seen = wait->ProgressBar()->value();
        dialogs_test::SaveScreenshot(wait, QStringLiteral("wait_dialog.png"));
        // It keeps asking while the task is held.
        EXPECT_EVENTUALLY_TRUE(task.polls > 2);
        task.allowedSteps = 10;
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(seen, 50);
}

TEST_F(WaitDialogTest, EveryWayOfCancellingStopsTheTask)
{
    struct Way {
        const char *name;
        std::function<void(CWaitDialog *)> cancel;
    } ways[] = {
        {"Cancel button", [](CWaitDialog *d) { QTest::mouseClick(d->CancelButton(), Qt::LeftButton); }},
        {"Enter", [](CWaitDialog *d) { QTest::keyClick(d, Qt::Key_Return); }},
        {"Escape", [](CWaitDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](CWaitDialog *d) { d->close(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // Held after its first step: cancelled while it runs, never after.
        CSteppingTask task(10, 20);
        task.allowedSteps = 1;
        CWaitDialog dialog;
        dialog.AttachTask(&task);
        const auto answer = dialogs_test::WhenModal<CWaitDialog>([&](CWaitDialog *wait) {
            EXPECT_EVENTUALLY_TRUE(task.percent.load() > 0);
            way.cancel(wait);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(dialog.Progress().cancelRequested);
        // The task has stopped early and its thread has ended.
        EXPECT_TRUE(task.finished.load());
        EXPECT_TRUE(task.stoppedEarly.load());
        EXPECT_FALSE(task.IsRunning());
    }
}

TEST_F(WaitDialogTest, ATaskThatDoesNotStartEndsTheDialog)
{
    CUnstartableTask task;
    CWaitDialog dialog;
    dialog.AttachTask(&task);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.Progress().finished);
}

TEST_F(WaitDialogTest, WithoutCancelAllowedTheKeysDoNothing)
{
    CSteppingTask task(4, 100);
    CWaitDialog dialog;
    dialog.AttachTask(&task);
    dialog.SetCancelAllowed(false);
    const auto answer = dialogs_test::WhenModal<CWaitDialog>([](CWaitDialog *wait) {
        EXPECT_FALSE(wait->CancelButton()->isEnabled());
        QTest::keyClick(wait, Qt::Key_Escape);
        QTest::keyClick(wait, Qt::Key_Return);
        wait->close();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(dialog.Progress().cancelRequested);
    EXPECT_FALSE(task.stoppedEarly.load());
}

} // namespace
