#include "publish/CTaskableThread.h"

#include <chrono>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

CTaskableThread::~CTaskableThread()
{
    Stop();
    if (m_thread.joinable())
        m_thread.join();
}

void CTaskableThread::ThreadProc(CTaskableThread *task)
{
    task->Run();
    task->m_exitCode.store(0);
    task->m_completed.store(true);
    task->m_active.store(false);
}

bool CTaskableThread::Start()
{
    if (m_started)
        return true;
    m_state = kTaskNotStarted;
    // A thread of an earlier run that was stopped has ended; reap it first.
    if (m_thread.joinable())
        m_thread.join();
    m_completed.store(false);
    m_active.store(true);
    m_exitCode.store(0);
    try {
        m_thread = std::thread(&CTaskableThread::ThreadProc, this);
    } catch (const std::system_error &) {
        // No thread could be made (resource limits): the task does not start.
        m_active.store(false);
        return false;
    }
    m_started = true;
    IsRunning();
    return m_started;
}

bool CTaskableThread::IsRunning()
{
    if (!m_started || !m_thread.joinable())
        return false;
    if (m_active.load()) {
        m_state = kTaskRunning;
        return true;
    }
    m_state = m_exitCode.load() == 0 ? kTaskEnded : kTaskFailed;
    return false;
}

void CTaskableThread::Stop()
{
    if (IsRunning()) {
        // Keep the caller's events flowing (a progress view's timer goes on
        // polling) until Run() has returned.
        QCoreApplication *app = QCoreApplication::instance();
        const bool pump = app && QThread::currentThread() == app->thread();
        while (!m_completed.load()) {
            if (pump)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_started = false;
        m_state = kTaskEnded;
    }
    if (m_thread.joinable() && m_completed.load())
        m_thread.join();
}
