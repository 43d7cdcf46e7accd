/*
 * Runs a task by polling it, shows its progress and turns Ctrl+C into a cancel request. The signal
 * handler only sets a flag, which the loop reads between polls. Flag and handler belong to the
 * whole process, so two runs at once would disturb each other.
 */
#include "publish/CConsoleTaskRunner.h"

#include <atomic>
#include <chrono>
#include <csignal>

#include <unistd.h>

namespace {

std::atomic<bool> theInterrupted{false};

extern "C" void OnInterrupt(int)
{
    theInterrupted.store(true);
}

} // namespace

CConsoleTaskRunner::CConsoleTaskRunner(const QString &label, std::FILE *out)
    : m_label(label)
    , m_out(out)
    , m_terminal(isatty(fileno(out)) == 1)
{
}

void CConsoleTaskRunner::Show(int percent, bool last)
{
    // An unchanged percent is dropped except on the last call, which still has to end the line on
    // a terminal.
    if (percent == m_shown && !last)
        return;
    if (m_terminal) {
        std::fprintf(m_out, "\r%s: %3d%%%s", qUtf8Printable(m_label), percent, last ? "\n" : "");
    } else if (percent != m_shown) {
        std::fprintf(m_out, "%s: %d%%\n", qUtf8Printable(m_label), percent);
    }
    std::fflush(m_out);
    m_shown = percent;
}

void CConsoleTaskRunner::RunTask(ITaskable &task, TaskProgress &record)
{
    record.reserved = 0;
    // Cleared so that a Ctrl+C from an earlier run does not cancel this one.
    theInterrupted.store(false);
    struct sigaction interrupt = {};
    struct sigaction previous = {};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, &previous);

    if (task.Start()) {
        Show(0, false);
        while (!task.QueryStatus(&record)) {
            if (theInterrupted.load()) {
                record.cancelRequested = true;
                task.QueryStatus(&record); // hands the request to the task
                task.Stop();
                break;
            }
            Show(record.percent, false);
            task.WaitForEnd(std::chrono::milliseconds(100));
        }
        Show(record.percent, true);
    }
    // Gives Ctrl+C back the effect it had before the task.
    sigaction(SIGINT, &previous, nullptr);
}
