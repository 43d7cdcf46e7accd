#include "app/base/ThreadHandOff.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace {

std::mutex &Fence()
{
    static std::mutex fence;
    return fence;
}

struct Delivery {
    QPointer<QObject> context;
    bool guarded = false; // a context was given: run only while it lives
    std::function<void()> work;
    bool *done = nullptr; // set (under the lock) for a sender that waits
};

// The work waiting for the user-interface thread, and the wake-ups of those
// who wait: senders for their work, the interface thread for a worker.
// Kept apart from the courier, so that waking a waiter never makes a
// QObject on a worker thread.
struct HandOffQueue {
    static HandOffQueue &Instance()
    {
        static HandOffQueue queue;
        return queue;
    }

    // Runs what is queued, on the calling thread (the interface thread).
    void RunQueued()
    {
        for (;;) {
            Delivery next;
            {
                std::lock_guard lock(mutex);
                if (queue.empty())
                    return;
                next = std::move(queue.front());
                queue.pop_front();
            }
            if (!next.guarded || next.context)
                next.work();
            if (next.done) {
                std::lock_guard lock(mutex);
                *next.done = true;
                finished.notify_all();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable finished; // a sender's work has run
    std::condition_variable wake;     // work arrived, or a waited-for worker is done
    std::deque<Delivery> queue;
};

// Lives on the user-interface thread and runs what was queued for it. Its
// one slot is called by name, so the queued call carries nothing of ours.
class CHandOffCourier final : public QObject {
    Q_OBJECT
public:
    static CHandOffCourier &Instance()
    {
        static CHandOffCourier *courier = [] {
            auto *made = new CHandOffCourier;
            if (QCoreApplication *app = QCoreApplication::instance())
                made->moveToThread(app->thread());
            return made;
        }();
        return *courier;
    }

    void Deliver(Delivery delivery)
    {
        HandOffQueue &q = HandOffQueue::Instance();
        {
            std::lock_guard lock(q.mutex);
            q.queue.push_back(std::move(delivery));
            q.wake.notify_all();
        }
        QMetaObject::invokeMethod(this, "RunQueued", Qt::QueuedConnection);
    }

    Q_INVOKABLE void RunQueued() { HandOffQueue::Instance().RunQueued(); }
};

bool OnInterfaceThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

namespace handoff {

void Prepare()
{
    if (QCoreApplication::instance())
        CHandOffCourier::Instance();
}

void RunBlocking(const std::function<void()> &work)
{
    if (!QCoreApplication::instance() || OnInterfaceThread()) {
        work();
        return;
    }
    bool done = false;
    Delivery delivery;
    delivery.work = work;
    delivery.done = &done;
    CHandOffCourier::Instance().Deliver(std::move(delivery));
    HandOffQueue &q = HandOffQueue::Instance();
    std::unique_lock lock(q.mutex);
    q.finished.wait(lock, [&] { return done; });
}

void WaitUntil(const std::function<bool()> &done)
{
    WaitUntil(done, std::chrono::steady_clock::time_point::max());
}

bool WaitUntil(const std::function<bool()> &done, std::chrono::steady_clock::time_point deadline)
{
    const bool run = OnInterfaceThread();
    HandOffQueue &q = HandOffQueue::Instance();
    std::unique_lock lock(q.mutex);
    while (!done()) {
        if (run && !q.queue.empty()) {
            lock.unlock();
            q.RunQueued();
            lock.lock();
            continue;
        }
        if (deadline == std::chrono::steady_clock::time_point::max())
            q.wake.wait(lock);
        else if (q.wake.wait_until(lock, deadline) == std::cv_status::timeout)
            return done();
    }
    return true;
}

void Wake()
{
    HandOffQueue &q = HandOffQueue::Instance();
    std::lock_guard lock(q.mutex);
    q.wake.notify_all();
}

void Post(QObject *context, std::function<void()> work)
{
    Delivery delivery;
    delivery.context = context;
    delivery.guarded = true;
    delivery.work = std::move(work);
    CHandOffCourier::Instance().Deliver(std::move(delivery));
}

void Sent()
{
    std::lock_guard lock(Fence());
}

void Received()
{
    std::lock_guard lock(Fence());
}

} // namespace handoff

#include "ThreadHandOff.moc"
