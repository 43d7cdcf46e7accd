#include "ui/main/CWaitableDialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "ui/main/IWorkStatus.h"

CWaitableDialog::CWaitableDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Processing"));
    setModal(true);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("1069"));
    m_progress->setTextVisible(false);
    // A busy bar: Qt animates a progress bar whose range is empty.
    m_progress->setRange(0, 0);
    m_label = new QLabel(QStringLiteral("Please wait a moment..."), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(m_progress);
    layout->addWidget(m_label);
    setFixedWidth(320);
}

void CWaitableDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_timer.isActive())
        m_timer.start(kPollMs, this);
    // Centred on the screen of the window it waits for (or the primary one).
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool CWaitableDialog::IsDone() const
{
    return !m_status || m_status->IsWorkDone();
}

void CWaitableDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    if (!IsDone())
        return;
    m_timer.stop();
    m_progress->setRange(0, 100);
    m_progress->setValue(100);
    m_progress->repaint();
    done(0);
}

void CWaitableDialog::done(int result)
{
    if (!IsDone())
        return;
    m_timer.stop();
    QDialog::done(result);
}

void CWaitableDialog::closeEvent(QCloseEvent *event)
{
    // The window behind waits for the work; closing early would let it go on
    // while the worker still fills its lists.
    if (!IsDone()) {
        event->ignore();
        return;
    }
    m_timer.stop();
    QDialog::closeEvent(event);
}

void CWaitableDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape would reject the dialog, Enter press a default button: neither
    // may end the wait.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
