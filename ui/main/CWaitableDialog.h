#pragma once

// The "Processing" box shown while another thread works on something the
// window must wait for (opening a project): a busy bar and "Please wait a
// moment...", no buttons. It polls an IWorkStatus every 100 ms and ends
// itself once the work reports done. Until then it cannot be closed: the
// caller waits for the worker behind it, and the worker hands its results
// to the user-interface thread, which keeps dispatching them here.
//
//   CWaitableDialog wait;
//   wait.SetWorkStatus(&status);
//   wait.exec();

#include <QBasicTimer>
#include <QDialog>

class IWorkStatus;
class QLabel;
class QProgressBar;

class CWaitableDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPollMs = 100;
    static constexpr int kMarqueeStepMs = 50;

    explicit CWaitableDialog(QWidget *parent = nullptr);

    // The work to wait for (not owned); none ends the dialog at its first tick.
    void SetWorkStatus(const IWorkStatus *status) { m_status = status; }

    QProgressBar *ProgressBar() const { return m_progress; }
    QLabel *Label() const { return m_label; }

public slots:
    // Ends the dialog only once the work is done, whoever asks.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool IsDone() const;

    const IWorkStatus *m_status = nullptr;  // not owned
    QProgressBar *m_progress = nullptr;
    QLabel *m_label = nullptr;
    QBasicTimer m_timer;
};
