#pragma once

// Runs a task to its end and shows its progress: the progress dialog in the
// window, a progress line on the terminal. RunTask returns when the task
// reported that it is done, after the user cancelled, or at once when the
// task could not be started; the record then holds the outcome (finished
// set and no cancel request means the task completed).

#include "publish/ITaskable.h"

class ITaskRunner {
public:
    virtual ~ITaskRunner() = default;
    virtual void RunTask(ITaskable &task, TaskProgress &record) = 0;
};
