#pragma once

// What the publishing tests run a publish with: a runner on the test's own
// thread and an opener that only remembers what it was asked to open.

#include <atomic>

#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include "publish/IResultOpener.h"
#include "publish/ITaskRunner.h"
#include "publish/ITaskable.h"

// Runs the task to its end on the test's thread, or cancels it once the
// first page has been handed out.
class CTestRunner final : public ITaskRunner {
public:
    void RunTask(ITaskable &task, TaskProgress &record) override
    {
        ASSERT_TRUE(task.Start());
        while (!task.QueryStatus(&record)) {
            if (cancelAfterFirstPage && record.percent > 0) {
                record.cancelRequested = true;
                task.QueryStatus(&record);
                cancelSent.store(true);
                task.Stop();
                return;
            }
            QThread::msleep(1);
        }
    }
    bool cancelAfterFirstPage = false;
    std::atomic<bool> cancelSent{false};
};

class CRecordingOpener final : public IResultOpener {
public:
    void OpenResult(const QString &open, const QString &product) override
    {
        opened.append(open);
        products.append(product);
    }
    QStringList opened;
    QStringList products;
};
