#include "publish/CPublishWorker.h"

#include <algorithm>
#include <thread>
#include <vector>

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
        // This thread renders with slot 0, the helpers with the others.
        std::vector<std::thread> helpers;
        helpers.reserve(size_t(threads - 1));
        for (int slot = 1; slot < threads; ++slot)
            helpers.emplace_back([this, slot, count] { RenderPages(slot, count); });
        RenderPages(0, count);
        for (std::thread &helper : helpers)
            helper.join();
    }
    if (m_pagesDone.load() > 0)
        m_pages->ReleaseExportBitmap();
    m_percent.store(100);
    m_finished.store(true);
}
