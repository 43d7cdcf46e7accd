/*
 * Runs work on the application's thread on behalf of other threads. RunBlocking and Post wrap the
 * work in a Delivery and queue it with a single courier object, whose RunQueued slot empties the
 * queue from the event loop. One mutex guards both the queue and the done flags of waiting
 * senders. Sent and Received stand apart from this: they take and release another shared mutex, so
 * what one thread wrote before Sent is visible to a thread whose Received locks it afterwards.
 */
#include "ui/main/ThreadHandOff.h"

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

// Lives on the user-interface thread and runs what was queued for it. Its
// one slot is called by name, so the queued call carries nothing of ours.
class CHandOffCourier final : public QObject {
    Q_OBJECT
public:
    static CHandOffCourier &Instance()
    {
        static CHandOffCourier *courier = [] {
            auto *made = new CHandOffCourier;
            // A QObject can only be moved by the thread it belongs to, which holds here because it
            // was made just above.
            if (QCoreApplication *app = QCoreApplication::instance())
                made->moveToThread(app->thread());
            return made;
        }();
        return *courier;
    }

    void Deliver(Delivery delivery)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(delivery));
        }
        // One queued call may run several deliveries, so a later call can find the queue empty and
        // simply returns.
        QMetaObject::invokeMethod(this, "RunQueued", Qt::QueuedConnection);
    }

    void Wait(const bool &done)
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return done; });
    }

    Q_INVOKABLE void RunQueued()
    {
        for (;;) {
            Delivery next;
            {
                std::lock_guard lock(m_mutex);
                if (m_queue.empty())
                    return;
                next = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // The lock is released by now, so the work may itself post more without a deadlock.
            // Post with a null context counts as a dead one: its work is dropped.
            if (!next.guarded || next.context)
                next.work();
            if (next.done) {
                std::lock_guard lock(m_mutex);
                *next.done = true;
                // Several senders may be waiting, each on its own flag, so all are woken to test
                // theirs. The flag lies on the sender's stack and must not be touched once the
                // lock is released.
                m_finished.notify_all();
            }
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::deque<Delivery> m_queue;
};

} // namespace

namespace handoff {

void Prepare()
{
    if (QCoreApplication::instance())
        CHandOffCourier::Instance();
}

void RunBlocking(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Waiting on the application's own thread would block the very loop that has to run the queue,
    // so the work runs in place there, as it does when there is no application.
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    CHandOffCourier &courier = CHandOffCourier::Instance();
    bool done = false;
    Delivery delivery;
    delivery.work = work;
    delivery.done = &done;
    courier.Deliver(std::move(delivery));
    courier.Wait(done);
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
