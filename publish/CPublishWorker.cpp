#include "publish/CPublishWorker.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <thread>

#include <QThread>
#include <QThreadPool>

#include "app/base/ThreadHandOff.h"

namespace {

// Publishes in tests may overlap; each may grow the shared pool.
std::mutex thePoolSizeMutex;

} // namespace

CPublishWorker::CPublishWorker(IPageExporter *pages, const PageOutput &output, int threads)
    : m_pages(pages)
    , m_output(output)
    , m_threads(threads > 0 ? threads : DefaultThreads())
{
}

CPublishWorker::~CPublishWorker()
{
    // Run() belongs to this class: the thread must be done before the
    // members it uses go away.
    Stop();
}

int CPublishWorker::DefaultThreads()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

bool CPublishWorker::QueryStatus(TaskProgress *record)
{
    const bool finished = m_finished.load();
    if (!record)
        return finished;
    record->percent = std::clamp(m_percent.load(), 0, 100);
    m_cancel.store(record->cancelRequested);
    if (finished)
        record->finished = true;
    return finished;
}

void CPublishWorker::RenderPages(int slot, int count)
{
    for (;;) {
        if (m_cancel.load())
            break;
        // Counted before it is taken, so a helper never sees no page in
        // hand while one is about to start.
        m_pagesInHand.fetch_add(1);
        const int index = m_nextPage.fetch_add(1);
        if (index >= count) {
            m_pagesInHand.fetch_sub(1);
            break;
        }
        const bool written = m_pages->ExportPageIn(index, slot, m_output);
        {
            std::lock_guard lock(m_progressMutex);
            if (!written)
                m_failedPages.fetch_add(1);
            const int done = m_pagesDone.load() + 1;
            m_pagesDone.store(done);
            m_percent.store(int(100.0 / count * done));
        }
        m_pagesInHand.fetch_sub(1);
        m_pages->WakeHelpers();
    }
    // No page left for this thread: it helps the others finish theirs.
    m_pages->HelpWhile([this] { return m_pagesInHand.load() > 0; });
}

void CPublishWorker::RenderOnSharedPool(int threads, int count)
{
    // The pages are drawn on threads of Qt's shared pool: Qt's image code
    // (smoothing a photo down) asked from one of them does its work on that
    // thread, where asked from any other thread it hands pieces to the pool
    // and waits for them, a dozen hand-offs a photo. The pool has room for
    // our threads besides its own, so Qt's own use of it keeps the threads
    // it had. It is grown once and never shrunk: a pool made smaller lets
    // go of a thread whose object Qt then never frees.
    QThreadPool *pool = QThreadPool::globalInstance();
    {
        std::lock_guard lock(thePoolSizeMutex);
        const int room = QThread::idealThreadCount() + threads;
        if (pool->maxThreadCount() < room)
            pool->setMaxThreadCount(room);
    }
    std::mutex mutex;
    std::condition_variable ended;
    int running = threads;
    for (int slot = 0; slot < threads; ++slot) {
        std::function<void()> task = [&, slot] {
            handoff::Received();
            RenderPages(slot, count);
            std::lock_guard lock(mutex);
            if (--running == 0)
                ended.notify_all();
        };
        handoff::Sent(); // the task is made: what it uses is handed over
        pool->start(std::move(task));
    }
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return running == 0; });
}

void CPublishWorker::Run()
{
    const int count = m_pages ? m_pages->PageCount() : 0;
    m_nextPage.store(0);
    if (count <= 0) {
        m_finished.store(true);
        return;
    }
    const int threads = std::clamp(std::min(m_threads, m_pages->ExportSlots()), 1, count);
    m_threadsUsed.store(threads);
    if (threads == 1) {
        RenderPages(0, count);
    } else {
        RenderOnSharedPool(threads, count);
    }
    if (m_pagesDone.load() > 0)
        m_pages->ReleaseExportBitmap();
    m_percent.store(100);
    m_finished.store(true);
}
