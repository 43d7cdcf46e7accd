#pragma once

// Turns SIGTERM and SIGHUP (the session ending, `kill`) into a call on the
// user-interface thread, so that the window can end as a normal exit does
// and save the project. The handler only writes a byte into a socket pair;
// a QSocketNotifier reads it in the event loop. Installed for its lifetime,
// which is the main window's run; the handlers that were there before come
// back afterwards. One at a time.

#include <csignal>
#include <functional>

#include <QObject>

class QSocketNotifier;

class CTerminationWatch final : public QObject {
    Q_OBJECT
public:
    explicit CTerminationWatch(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    ~CTerminationWatch() override;
    CTerminationWatch(const CTerminationWatch &) = delete;
    CTerminationWatch &operator=(const CTerminationWatch &) = delete;

    // The handlers are in place.
    bool IsInstalled() const { return m_installed; }

private:
    static void Handle(int signal);
    void Drain();

    std::function<void(int)> m_onSignal;
    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousHup {};
    bool m_installed = false;
};
