// `pagora --has-window`, which tools/run.sh asks before starting the window:
// no (1) wherever no real display can be opened, yes (0) on an X server,
// and never a crash of its own.

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// The defaults are those of a run that gave no answer, so a timeout fails both checks of the test.
struct Answer {
    bool exited = false;
    int code = -1;
    QString err;
};

Answer HasWindow(const QStringList &unset, const QStringList &set, const QString &wrapper = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : unset)
        env.remove(name);
    // The second section() runs from behind the first '=' to the end of the string, so a value may
    // contain '=' itself.
    for (const QString &pair : set)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(env);
    const QStringList args{QStringLiteral("--has-window")};
    // With a wrapper the exit code seen is the wrapper's, so it has to pass on the program's own.
    // For xvfb-run, -a picks a free server number, so that runs at the same time do not clash.
    if (wrapper.isEmpty())
        process.start(QStringLiteral(PAGORA_EXE), args);
    else
        process.start(wrapper, QStringList{QStringLiteral("-a"), QStringLiteral(PAGORA_EXE)} + args);
    Answer answer;
    // Also false when the program could not be started. After the kill, the second wait lets it
    // end before the QProcess is destroyed.
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "no answer: " << qPrintable(process.errorString());
        process.kill();
        process.waitForFinished();
        return answer;
    }
    answer.exited = process.exitStatus() == QProcess::NormalExit;
    answer.code = process.exitCode();
    answer.err = QString::fromUtf8(process.readAllStandardError());
    return answer;
}

TEST(HasWindow, NoWithoutADisplayYesOnAnXServer)
{
    // Removed from the inherited environment in each case, else the display of whoever runs the
    // tests would decide the answer.
    const QStringList displays{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                               QStringLiteral("QT_QPA_PLATFORM")};
    struct Case {
        const char *name;
        QStringList set;
        int code;
        QString wrapper;
    };
    const Case cases[] = {
        {"no display at all", {}, 1, {}},
        {"an X display nobody serves", {QStringLiteral("DISPLAY=:7531"), QStringLiteral("QT_QPA_PLATFORM=xcb")}, 1, {}},
        {"a headless platform", {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, 1, {}},
        {"an X server", {}, 0, QStringLiteral(PAGORA_XVFB_RUN)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = HasWindow(displays, c.set, c.wrapper);
        EXPECT_TRUE(answer.exited) << qPrintable(answer.err);
        EXPECT_EQ(answer.code, c.code) << qPrintable(answer.err);
    }
}

} // namespace
