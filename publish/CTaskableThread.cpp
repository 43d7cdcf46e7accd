#include "publish/CTaskableThread.h"

#include "app/base/ThreadHandOff.h"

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
    handoff::Wake();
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
        handoff::WaitUntil([this] { return m_completed.load(); });
        m_started = false;
        m_state = kTaskEnded;
    }
    if (m_thread.joinable() && m_completed.load())
        m_thread.join();
}

bool CTaskableThread::WaitForEnd(std::chrono::milliseconds timeout)
{
    // ThreadProc wakes the waiters once Run() has returned.
    return handoff::WaitUntil([this] { return m_completed.load(); }, std::chrono::steady_clock::now() + timeout);
}
