#pragma once

// The "Processing" dialog that runs a task (ITaskable) to its end: it
// starts the task when it opens, shows its progress every 300 ms and ends
// with Accepted once the task reports that it is done. Cancel, Enter,
// Escape and the close box all cancel: the request is handed to the task,
// the dialog waits (keeping events flowing) until the task has stopped and
// ends with Rejected. A task that cannot be started ends the dialog at
// once with Rejected. The dialog never deletes the task.
//
//   CWaitDialog wait(owner);
//   wait.AttachTask(&worker);
//   wait.exec();
//   bool done = wait.Progress().finished && !wait.Progress().cancelRequested;

#include <QBasicTimer>
#include <QDialog>

#include "publish/ITaskable.h"

class CImageButton;
class CLabelPanel;
class QProgressBar;

class CWaitDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPollMs = 300;
    static constexpr int kTimerId = 0xFFFF;
    static inline const QString kWaitText = QStringLiteral("Please wait while ...");

    explicit CWaitDialog(QWidget *owner = nullptr);

    // Only the first attachment counts. Clears the record's reserved word and
    // allows Cancel.
    void AttachTask(ITaskable *task);
    void SetCancelAllowed(bool allowed) { m_cancelAllowed = allowed; }
    bool IsCancelAllowed() const { return m_cancelAllowed; }

    const TaskProgress &Progress() const { return m_progress; }
    QProgressBar *ProgressBar() const { return m_bar; }
    CLabelPanel *Label() const { return m_label; }
    CImageButton *CancelButton() const { return m_cancel; }

public slots:
    // Every way of cancelling ends here.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void StartTask();
    void OnCancel();

    TaskProgress m_progress;
    ITaskable *m_task = nullptr; // not owned; forgotten after a cancel
    bool m_cancelAllowed = true;
    bool m_attached = false;
    bool m_started = false;
    bool m_cancelling = false;
    QBasicTimer m_timer;
    QProgressBar *m_bar = nullptr;
    CLabelPanel *m_label = nullptr;
    CImageButton *m_cancel = nullptr;
};
