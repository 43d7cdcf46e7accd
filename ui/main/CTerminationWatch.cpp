/*
 * Carries a signal out of its handler into the Qt event loop: Handle writes the signal number as
 * one byte, the notifier on the other end runs Drain, and Drain calls the callback. The file-scope
 * descriptor is what links the static handler to the installed watch.
 */
#include "ui/main/CTerminationWatch.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

// The write end for the handler; -1 while no watch is installed.
volatile sig_atomic_t g_writeFd = -1;

} // namespace

void CTerminationWatch::Handle(int signal)
{
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const int fd = g_writeFd;
    if (fd >= 0) {
        const char byte = char(signal);
        // A full socket already holds a wake-up: losing this byte is fine.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

CTerminationWatch::CTerminationWatch(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    if (g_writeFd >= 0)
        return; // another watch is installed
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0)
        return;
    // Set before the handlers go in, so the first signal already finds a descriptor.
    g_writeFd = m_fds[0];
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CTerminationWatch::Drain);

    struct sigaction action {};
    action.sa_handler = &CTerminationWatch::Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_previousTerm);
    ::sigaction(SIGHUP, &action, &m_previousHup);
    m_installed = true;
}

CTerminationWatch::~CTerminationWatch()
{
    // Handlers go back before the descriptors close. A watch that never installed leaves the
    // other's g_writeFd alone.
    if (m_installed) {
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
        ::sigaction(SIGHUP, &m_previousHup, nullptr);
        g_writeFd = -1;
    }
    delete m_notifier;
    for (int &fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void CTerminationWatch::Drain()
{
    char bytes[16];
    int last = 0;
    ssize_t got = 0;
    // The non-blocking read ends the loop once the socket is empty. Queued signals give one call
    // with the last: SIGHUP, then SIGTERM reports 15.
    while ((got = ::read(m_fds[1], bytes, sizeof bytes)) > 0)
        last = bytes[got - 1];
    if (last != 0 && m_onSignal)
        m_onSignal(last);
}
