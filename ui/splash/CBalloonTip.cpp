/*
 * Shows one reusable tip window and takes it away again after its life time. Create has to come
 * first, because ShowAt does nothing without a window; ShowBelow only works out a point for
 * ShowAt. The timer, the close button and a second ShowAt all go through Deactivate, which hides
 * the window but keeps it for the next show.
 */
#include "ui/splash/CBalloonTip.h"

#include "ui/splash/CBalloonWindow.h"

CBalloonTip::CBalloonTip(QObject *parent) : QObject(parent)
{
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, [this] { ExpireIfDue(); });
}

CBalloonTip::~CBalloonTip()
{
    // The window's owner may have destroyed it already; the QPointer is then null and the delete
    // does nothing.
    delete m_window.data();
}

void CBalloonTip::Create(QWidget *owner)
{
    if (m_window)
        return;
    m_owner = owner;
    m_window = new CBalloonWindow(owner, kMaxTipWidth);
    connect(m_window.data(), &CBalloonWindow::closeClicked, this, [this] { Deactivate(); });
}

QString CBalloonTip::Text() const { return m_window ? m_window->Text() : QString(); }

QWidget *CBalloonTip::Window() const { return m_window.data(); }

void CBalloonTip::ShowAt(const QPoint &screenPoint, const QString &text)
{
    if (!m_window)
        return;
    if (m_shown)
        Deactivate();
    m_window->SetText(text);
    m_window->PointAt(screenPoint);
    m_window->show();
    m_window->raise();
    m_shown = true;
    m_point = screenPoint;
    m_shownAt.start();
    // One tick past the life time, so the check below finds it expired.
    m_expiry.start(kLifeTimeMs + 1);
}

void CBalloonTip::ShowBelow(QWidget *window, const QString &text)
{
    if (!window)
        return;
    const QRect frame = window->rect();
    const QPoint bottomMiddle(frame.x() + frame.width() / 2, frame.y() + frame.height());
    ShowAt(window->mapToGlobal(bottomMiddle), text);
}

void CBalloonTip::Deactivate()
{
    m_expiry.stop();
    if (m_window)
        m_window->hide();
    m_shown = false;
}

void CBalloonTip::Hide()
{
    Deactivate();
    delete m_window.data();
    m_window.clear();
}

bool CBalloonTip::ExpireIfDue()
{
    // A check that comes too early re-arms a stopped timer for the rest: at 1990 ms it waits
    // another 11 ms.
    if (!m_shown || !m_shownAt.isValid() || m_shownAt.elapsed() <= kLifeTimeMs) {
        if (m_shown && !m_expiry.isActive())
            m_expiry.start(int(qMax<qint64>(1, kLifeTimeMs + 1 - m_shownAt.elapsed())));
        return false;
    }
    Deactivate();
    return true;
}
