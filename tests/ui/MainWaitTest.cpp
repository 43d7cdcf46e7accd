// The wait dialog of project opening: it ends once the work reports done,
// within its polling interval, and nothing else ends it before that.

#include <atomic>
#include <thread>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/ui/ControlsTestSupport.h"
#include "ui/main/CWaitableDialog.h"
#include "ui/main/IWorkStatus.h"

namespace {

using controls_test::EnsureApplication;

struct FlagStatus : IWorkStatus {
    std::atomic<bool> done{false};
    bool IsWorkDone() const override { return done.load(); }
};

TEST(MainWaitTest, EndsSoonAfterTheWorkerReportsDone)
{
    EnsureApplication();
    FlagStatus status;
    CWaitableDialog wait;
    wait.SetWorkStatus(&status);
    EXPECT_EQ(wait.windowTitle(), QStringLiteral("Processing"));
    EXPECT_EQ(wait.Label()->text(), QStringLiteral("Please wait a moment..."));

    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        status.done = true;
    });
    QElapsedTimer clock;
    clock.start();
    wait.exec();
    const qint64 waited = clock.elapsed();
    worker.join();

    EXPECT_GE(waited, 300);
    // Polled every 100 ms; generous for a loaded machine.
    EXPECT_LT(waited, 300 + 1500);
    EXPECT_EQ(wait.ProgressBar()->maximum(), 100);
    EXPECT_EQ(wait.ProgressBar()->value(), 100);
    EXPECT_FALSE(wait.isVisible());
}

TEST(MainWaitTest, CloseEscapeAndEnterDoNotEndTheWaitEarly)
{
    EnsureApplication();
    FlagStatus status;
    CWaitableDialog wait;
    wait.SetWorkStatus(&status);

    bool stillOpen = true;
    QTimer::singleShot(150, &wait, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&wait, &escape);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&wait, &enter);
        wait.close();
        wait.reject();
        stillOpen = wait.isVisible();
        // Now the work is done: the next poll ends the dialog.
        status.done = true;
    });
    wait.exec();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(status.done.load());
}

TEST(MainWaitTest, WithoutWorkItEndsAtTheFirstPoll)
{
    EnsureApplication();
    CWaitableDialog wait;
    QElapsedTimer clock;
    clock.start();
    wait.exec();
    EXPECT_LT(clock.elapsed(), 1500);
}

} // namespace
