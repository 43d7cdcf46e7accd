#pragma once

// Work handed from a worker thread (opening a project, a publish, the photo
// list's thumbnail pool) to the user-interface thread, and the user-interface
// thread's way of waiting for a worker without deadlocking on such work.
//
// Qt's own queued and blocking calls would do, but they synchronise on
// locks inside Qt that a thread checker cannot see into, so a checked build
// could not tell a real race in the work from the hand-off itself. These go
// through a std::mutex: everything the sender wrote before handing the work
// over is seen by the work, and what the work wrote is seen by a sender that
// waited for it.

#include <chrono>
#include <functional>

class QObject;

namespace handoff {

// Sets up the delivery; called on the user-interface thread by every object
// that hands work over (the main window, the lists, the message boxes)
// before any worker can.
void Prepare();

// Runs work on the user-interface thread and waits until it has run; runs
// it at once when called there.
void RunBlocking(const std::function<void()> &work);

// Queues work for the user-interface thread and returns. It does not run
// if context (an object of that thread) is gone by then.
void Post(QObject *context, std::function<void()> work);

// Waits until done() holds. On the user-interface thread it runs the work
// handed to that thread meanwhile, and nothing else (no events are
// delivered, so nothing re-enters the window), so a worker that hands work
// over while it is waited for cannot deadlock. Whoever makes done() true
// calls Wake() afterwards.
void WaitUntil(const std::function<bool()> &done);
void Wake();
// The same, giving up at deadline; returns whether done() holds.
bool WaitUntil(const std::function<bool()> &done, std::chrono::steady_clock::time_point deadline);

// For hand-offs that go another way (a task given to a thread pool): the
// sender calls Sent() once the task is made, the task calls Received()
// before it looks at anything the sender gave it.
void Sent();
void Received();

} // namespace handoff
