#pragma once

// Runs a task of the publish pipeline under the progress dialog
// (CWaitDialog) owned by a window, and hands the dialog's record back.

#include "publish/ITaskRunner.h"

class QWidget;

class CWaitDialogRunner final : public ITaskRunner {
public:
    explicit CWaitDialogRunner(QWidget *owner) : m_owner(owner) {}

    void RunTask(ITaskable &task, TaskProgress &record) override;

private:
    QWidget *m_owner = nullptr; // not owned
};
