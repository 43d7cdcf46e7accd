#pragma once

// The publish task: renders every page of the album to its image file on a
// worker thread while a progress view polls it. The cancel request is taken
// between pages only; the page being written is always finished first.
// Progress after k of n pages is the integer part of 100 / n × k.

#include <atomic>

#include "publish/CTaskableThread.h"

class IPageExporter;

class CPublishWorker final : public CTaskableThread {
public:
    // pages may be null (nothing to render); it is not owned and must outlive
    // the worker.
    explicit CPublishWorker(IPageExporter *pages);
    ~CPublishWorker() override;

    bool QueryStatus(TaskProgress *record) override;
    void Run() override;

    // Pages whose image could not be written in the last run. A failed page
    // does not stop the run; the command line reports the output incomplete.
    int FailedPages() const { return m_failedPages.load(); }
    int PagesDone() const { return m_pagesDone.load(); }

private:
    IPageExporter *m_pages;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_percent{0};
    std::atomic<int> m_pagesDone{0};
    std::atomic<int> m_failedPages{0};
};
