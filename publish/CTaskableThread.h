#pragma once

// A task that runs its Run() on a thread of its own. Start() launches the
// thread, IsRunning() refreshes the state (1 not started, 2 running, 3 ended,
// 4 ended with a failure), Stop() waits for Run() to return. Stop never
// re-enters the caller's event loop; on the user-interface thread it runs
// the work Run() hands to that thread meanwhile (app/base/ThreadHandOff.h),
// so a task that asks the window something while it is stopped cannot
// deadlock.
//
// Derived classes must call Stop() in their own destructor: the thread runs
// the derived Run(), which must not outlive the derived object.

#include <atomic>
#include <thread>

#include "publish/ITaskable.h"

class CTaskableThread : public ITaskable {
public:
    CTaskableThread() = default;
    ~CTaskableThread() override;
    CTaskableThread(const CTaskableThread &) = delete;
    CTaskableThread &operator=(const CTaskableThread &) = delete;

    int GetState() const override { return m_state; }
    bool IsRunning() override;
    bool Start() override;
    void Stop() override;
    void Run() override {}
    bool WaitForEnd(std::chrono::milliseconds timeout) override;

private:
    static void ThreadProc(CTaskableThread *task);

    bool m_started = false;
    int m_state = kTaskNotStarted;
    std::thread m_thread;
    // The completion event: set once Run() has returned.
    std::atomic<bool> m_completed{false};
    // Cleared by the thread as its very last step.
    std::atomic<bool> m_active{false};
    std::atomic<int> m_exitCode{0};
};
