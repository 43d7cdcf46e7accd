#include "publish/CPublishWorker.h"

#include <algorithm>

#include "publish/IPageExporter.h"

CPublishWorker::CPublishWorker(IPageExporter *pages)
    : m_pages(pages)
{
}

CPublishWorker::~CPublishWorker()
{
    // Run() belongs to this class: the thread must be done before the
    // members it uses go away.
    Stop();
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

void CPublishWorker::Run()
{
    const int count = m_pages ? m_pages->PageCount() : 0;
    if (count <= 0) {
        m_finished.store(true);
        return;
    }
    int done = 0;
    for (int index = 0; index < count && !m_cancel.load(); ++index) {
        if (!m_pages->ExportPage(index))
            m_failedPages.fetch_add(1);
        ++done;
        m_pagesDone.store(done);
        m_percent.store(int(100.0 / count * done));
    }
    if (done > 0)
        m_pages->ReleaseExportBitmap();
    m_percent.store(100);
    m_finished.store(true);
}
