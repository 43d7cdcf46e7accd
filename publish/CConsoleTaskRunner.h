#pragma once

// Runs a task on the terminal: polls it every 100 ms (and at once when it
// ends) and shows its percent, on one updating line when the output is a
// terminal and as a new line for every change otherwise. Ctrl+C asks the task to stop between two steps, so
// whatever the task leaves behind is cleaned up as after a Cancel.

#include <cstdio>

#include <QString>

#include "publish/ITaskRunner.h"

class CConsoleTaskRunner final : public ITaskRunner {
public:
    // label starts every progress line ("Publishing").
    explicit CConsoleTaskRunner(const QString &label, std::FILE *out = stdout);
    void RunTask(ITaskable &task, TaskProgress &record) override;

private:
    void Show(int percent, bool last);

    QString m_label;
    std::FILE *m_out;
    bool m_terminal;
    int m_shown = -1;
};
