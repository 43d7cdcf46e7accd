// The worker-thread framework and the publish task's page loop.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/base/ThreadHandOff.h"
#include "publish/CPublishWorker.h"
#include "publish/CTaskableThread.h"
#include "publish/IPageExporter.h"

namespace {

using namespace std::chrono_literals;

// A gate the test opens to let the worker thread go on.
class Gate {
public:
    void Open() { m_open.store(true); }
    void Wait() const
    {
        while (!m_open.load())
            std::this_thread::sleep_for(1ms);
    }

private:
    std::atomic<bool> m_open{false};
};

class CGatedTask final : public CTaskableThread {
public:
    ~CGatedTask() override { Stop(); }
    bool QueryStatus(TaskProgress *) override { return !IsRunning(); }
    void Run() override
    {
        entered.store(true);
        gate.Wait();
    }
    Gate gate;
    std::atomic<bool> entered{false};
};

// Pages that are "written" by recording their index; page 0 can be held
// at a gate, and each export can look at the worker's reported percent.
class CFakePages final : public IPageExporter {
public:
    explicit CFakePages(int count) : m_count(count) {}
    int PageCount() const override { return m_count; }
    bool ExportPage(int index, const PageOutput &) override
    {
        if (onExport)
            onExport(index);
        if (index == 0 && holdFirst) {
            firstEntered.store(true);
            firstGate.Wait();
        }
        std::lock_guard lock(mutex);
        exported.push_back(index);
        return index != failing;
    }
    void ReleaseExportBitmap() override { ++released; }

    std::function<void(int)> onExport;
    bool holdFirst = false;
    int failing = -1;
    Gate firstGate;
    std::atomic<bool> firstEntered{false};
    std::mutex mutex;
    std::vector<int> exported;
    std::atomic<int> released{0};

private:
    int m_count;
};

void WaitFor(const std::atomic<bool> &flag)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!flag.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(flag.load());
}

TEST(TaskableThreadTest, StatesFollowTheThreadFromStartToEnd)
{
    CGatedTask task;
    EXPECT_EQ(task.GetState(), kTaskNotStarted);
    EXPECT_FALSE(task.IsRunning());

    ASSERT_TRUE(task.Start());
    WaitFor(task.entered);
    EXPECT_TRUE(task.IsRunning());
    EXPECT_EQ(task.GetState(), kTaskRunning);
    EXPECT_TRUE(task.Start()) << "a second start reports the running task";

    task.gate.Open();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (task.IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(task.GetState(), kTaskEnded);
}

// A view polling the task sees its end at once, not at its next poll: the
// wait gives up at its timeout while the task runs and returns as soon as
// Run() has returned (a wait that only slept would report false here after
// ten minutes).
TEST(TaskableThreadTest, WaitForEndReturnsWhenTheWorkEnds)
{
    CGatedTask task;
    ASSERT_TRUE(task.Start());
    WaitFor(task.entered);
    EXPECT_FALSE(task.WaitForEnd(5ms)) << "still at the gate";

    std::thread opener([&] { task.gate.Open(); });
    EXPECT_TRUE(task.WaitForEnd(10min));
    opener.join();
    EXPECT_FALSE(task.IsRunning());
    EXPECT_TRUE(task.WaitForEnd(0ms)) << "an ended task is not waited for";
}

// Stop waits on the user-interface thread without delivering its events (a
// window must not be re-entered while it stops a task), yet work the task
// hands to that thread meanwhile runs, so the stop cannot deadlock.
TEST(TaskableThreadTest, StopDeliversNoEventsButRunsWorkHandedToTheInterfaceThread)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    handoff::Prepare();

    class CAskingTask final : public CTaskableThread {
    public:
        ~CAskingTask() override { Stop(); }
        bool QueryStatus(TaskProgress *) override { return !IsRunning(); }
        void Run() override
        {
            entered.store(true);
            gate.Wait();
            // As a message box from a publish worker does.
            handoff::RunBlocking([this] { answeredOn = QThread::currentThread(); });
        }
        Gate gate;
        std::atomic<bool> entered{false};
        QThread *answeredOn = nullptr;
    } task;

    bool delivered = false;
    QTimer::singleShot(0, &app, [&delivered] { delivered = true; });
    ASSERT_TRUE(task.Start());
    WaitFor(task.entered);
    std::thread opener([&task] {
        std::this_thread::sleep_for(20ms);
        task.gate.Open();
    });
    task.Stop();
    opener.join();
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(task.GetState(), kTaskEnded);
    EXPECT_EQ(task.answeredOn, app.thread());
    EXPECT_FALSE(delivered) << "Stop delivered the caller's events";
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered) << "the timer event was not pending";
}

TEST(PublishWorkerTest, ReportsProgressAsTheTruncatedShareOfPagesDone)
{
    struct Case {
        int pages;
        std::vector<int> seen; // percent seen before each page, then at the end
    };
    const Case cases[] = {
        {3, {0, 33, 66, 100}},
        {7, {0, 14, 28, 42, 57, 71, 85, 100}},
        {1, {0, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pages);
        CFakePages pages(c.pages);
        CPublishWorker worker(&pages, {});
        std::vector<int> seen;
        pages.onExport = [&](int) {
            TaskProgress record;
            worker.QueryStatus(&record);
            seen.push_back(record.percent);
        };
        ASSERT_TRUE(worker.Start());
        worker.Stop();
        TaskProgress record;
        EXPECT_TRUE(worker.QueryStatus(&record));
        EXPECT_TRUE(record.finished);
        seen.push_back(record.percent);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(pages.exported.size(), size_t(c.pages));
        EXPECT_EQ(pages.released.load(), 1);
    }
}

TEST(PublishWorkerTest, CancelDuringTheFirstPageFinishesThatPageOnly)
{
    CFakePages pages(3);
    pages.holdFirst = true;
    CPublishWorker worker(&pages, {});
    TaskProgress record;
    ASSERT_TRUE(worker.Start());
    WaitFor(pages.firstEntered);

    record.cancelRequested = true;
    EXPECT_FALSE(worker.QueryStatus(&record)) << "still writing the first page";
    EXPECT_FALSE(record.finished);
    pages.firstGate.Open();
    worker.Stop();

    EXPECT_EQ(pages.exported, std::vector<int>{0});
    EXPECT_EQ(pages.released.load(), 1);
    EXPECT_EQ(worker.PagesDone(), 1);
}

TEST(PublishWorkerTest, NoPagesFinishesAtOnceWithoutProgress)
{
    CFakePages empty(0);
    for (IPageExporter *pages : {static_cast<IPageExporter *>(&empty),
                                 static_cast<IPageExporter *>(nullptr)}) {
        CPublishWorker worker(pages, {});
        worker.Run();
        TaskProgress record;
        EXPECT_TRUE(worker.QueryStatus(&record));
        EXPECT_TRUE(record.finished);
        EXPECT_EQ(record.percent, 0);
        EXPECT_EQ(empty.released.load(), 0);
    }
}

TEST(PublishWorkerTest, AFailedPageDoesNotStopTheRunButIsCounted)
{
    CFakePages pages(3);
    pages.failing = 1;
    CPublishWorker worker(&pages, {});
    worker.Run();
    EXPECT_EQ(pages.exported, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(worker.FailedPages(), 1);
    EXPECT_TRUE(worker.QueryStatus(nullptr));
}

} // namespace
