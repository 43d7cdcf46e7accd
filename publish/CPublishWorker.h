#pragma once

// The publish task: renders every page of the album to its image file while
// a progress view polls it. Pages are rendered by a bounded set of threads
// taken from Qt's shared pool (one per core, no more than the exporter has
// export bitmaps for), each taking the next page in list order; a page's
// file is named by its place in the page list whichever thread renders it,
// and a thread with no page left helps the others with theirs
// (IPageExporter::HelpWhile). The cancel request is taken between pages
// only: pages being written are always finished, and no page starts after
// it. Progress after k of n pages done is the integer part of 100 / n × k,
// and never goes down.

#include <atomic>
#include <mutex>

#include "publish/CTaskableThread.h"
#include "publish/IPageExporter.h"

class CPublishWorker final : public CTaskableThread {
public:
    // pages may be null (nothing to render); it is not owned and must outlive
    // the worker. Every page is written below output. threads 0 means one
    // per core.
    CPublishWorker(IPageExporter *pages, const PageOutput &output, int threads = 0);
    ~CPublishWorker() override;

    bool QueryStatus(TaskProgress *record) override;
    void Run() override;

    // Pages whose image could not be written in the last run. A failed page
    // does not stop the run; the command line reports the output incomplete.
    int FailedPages() const { return m_failedPages.load(); }
    int PagesDone() const { return m_pagesDone.load(); }
    // How many threads the last run rendered on.
    int ThreadsUsed() const { return m_threadsUsed.load(); }

    // One per core, at least 1.
    static int DefaultThreads();

private:
    void RenderPages(int slot, int count);
    void RenderOnSharedPool(int threads, int count);

    IPageExporter *m_pages;
    const PageOutput m_output;
    int m_threads;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_percent{0};
    std::atomic<int> m_pagesDone{0};
    std::atomic<int> m_failedPages{0};
    std::atomic<int> m_nextPage{0};
    std::atomic<int> m_threadsUsed{0};
    std::atomic<int> m_pagesInHand{0}; // taken or about to be, not yet done
    std::mutex m_progressMutex; // pages done and percent move together
};
