#pragma once

// Background tasks driven by a progress view. The view owns a TaskProgress
// record, starts the task and polls it with QueryStatus (every 300 ms in the
// window, more often on a terminal) until it reports that it is done or the
// user cancels. Task and view share only plain flags and a percentage, so no
// lock is needed: a stale value only delays the next poll.
//
// The view lives on the user-interface thread; what a task does in Run()
// happens on its own thread.

#include <chrono>
#include <thread>

#include <QString>

// The status record the progress view lends to the task.
struct TaskProgress {
    quint32 reserved = 0;     // cleared when a task is attached; not otherwise used
    bool cancelRequested = false; // set by the view's Cancel
    bool finished = false;    // set from the task when it reports that it is done
    int percent = 0;          // 0 – 100, from the task
    QString message;          // label text; empty unless a task supplies one
};

// Task states, as GetState() reports them.
enum TaskState : int {
    kTaskNotStarted = 1, // not started, or the outcome could not be read
    kTaskRunning = 2,
    kTaskEnded = 3,      // Run() returned normally
    kTaskFailed = 4,     // the thread ended with a non-zero exit code
};

class ITaskable {
public:
    virtual ~ITaskable() = default;

    // Exchanges status with the view: copies the task's percent into record,
    // takes the record's cancel request and returns whether the task is done.
    // Called on the user-interface thread.
    virtual bool QueryStatus(TaskProgress *record) = 0;
    virtual int GetState() const = 0;
    virtual bool IsRunning() = 0;
    // Starts the task on its own thread; true when it runs (or already ran).
    virtual bool Start() = 0;
    // Waits for the task's Run() to return, keeping the caller's event loop
    // going meanwhile.
    virtual void Stop() = 0;
    // The work itself, on the task's thread.
    virtual void Run() = 0;
    // Returns when the task's work has ended or timeout has passed, whichever
    // comes first, so a view can poll at its pace yet see the end at once;
    // true when it has ended. (A task that cannot tell waits out timeout.)
    virtual bool WaitForEnd(std::chrono::milliseconds timeout)
    {
        std::this_thread::sleep_for(timeout);
        return false;
    }
};
