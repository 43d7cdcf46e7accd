#include "ui/dialogs/CWaitDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "ui/controls/CImageButton.h"
#include "ui/controls/CLabelPanel.h"

CWaitDialog::CWaitDialog(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Processing"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(true);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_label = new CLabelPanel(this);
    m_label->SetCaption(kWaitText);
    m_label->SetLabelFont(font());
    m_label->SetTextStyle(CControl::TS_LEFT | CControl::TS_VCENTER);
    m_label->SetTextColor(palette().windowText().color().rgba());
    m_label->setMinimumHeight(fontMetrics().height() + 6);
    m_cancel = new CImageButton(this);
    m_cancel->SetControlId(2);
    m_cancel->SetCaption(QStringLiteral("Cancel"));
    m_cancel->setFixedSize(88, 28);
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    connect(m_cancel, &CControl::clicked, this, &CWaitDialog::OnCancel);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_label, 1);
    bottom->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(m_bar);
    layout->addWidget(line);
    layout->addLayout(bottom);
    setFixedWidth(380);
}

void CWaitDialog::AttachTask(ITaskable *task)
{
    if (m_attached || !task)
        return;
    m_attached = true;
    m_task = task;
    m_progress.reserved = 0;
    m_cancelAllowed = true;
}

void CWaitDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_cancel->setEnabled(m_cancelAllowed);
    m_cancel->setFocus();
    if (!m_started) {
        m_started = true;
        // Started once the dialog's own loop runs, so that ending it at
        // once (a task that cannot start) reaches that loop.
        QMetaObject::invokeMethod(this, &CWaitDialog::StartTask, Qt::QueuedConnection);
    }
}

void CWaitDialog::StartTask()
{
    if (!m_task)
        return;
    if (!m_task->Start()) {
        done(QDialog::Rejected);
        return;
    }
    m_timer.start(kPollMs, this);
}

void CWaitDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    if (!m_attached || !m_task)
        return;
    const bool finished = m_task->QueryStatus(&m_progress);
    // While a cancel waits for the task the poll only hands the request on.
    if (m_cancelling)
        return;
    if (finished) {
        m_timer.stop();
        m_bar->setValue(100);
        done(QDialog::Accepted);
        return;
    }
    m_bar->setValue(m_progress.percent);
    if (!m_progress.message.isEmpty())
        m_label->SetCaption(m_progress.message);
}

void CWaitDialog::OnCancel()
{
    if (!m_cancelAllowed || !m_attached || !m_task || m_cancelling)
        return;
    m_cancelling = true;
    m_progress.cancelRequested = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The task takes the request at once; Stop then waits for the page in
    // hand to be finished while the timer keeps polling.
    m_task->QueryStatus(&m_progress);
    m_task->Stop();
    m_task = nullptr;
    m_timer.stop();
    QApplication::restoreOverrideCursor();
    m_cancelling = false;
    QDialog::done(QDialog::Rejected);
}

void CWaitDialog::reject()
{
    OnCancel();
}

void CWaitDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        OnCancel();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CWaitDialog::closeEvent(QCloseEvent *event)
{
    // The close box cancels like the button; the dialog ends only through
    // the cancel (or the task's completion).
    event->ignore();
    OnCancel();
}
