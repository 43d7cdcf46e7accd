#pragma once

// Runs the current test case again in a child process, for what must hold
// before the application starts: a scale factor, or an X server of another
// screen size. The child gets the environment variable kChildMark = "1" and
// runs only this case; the parent expects it to pass.

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace child_run {

inline constexpr char kChildMark[] = "PAGORA_TEST_CHILD";

// True in the child (run the case); in the parent, runs the child through
// the launcher (empty: directly) with the extra environment, checks that it
// passed, and returns false.
inline bool RunInChild(const QStringList &launcher, const QStringList &environment)
{
    if (qEnvironmentVariable(kChildMark) == QLatin1String("1"))
        return true;
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    env.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    QStringList arguments = launcher;
    arguments << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()
              << QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(info->test_suite_name()),
                                                            QLatin1String(info->name()));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(arguments.takeFirst(), arguments);
    const bool finished = child.waitForFinished(180000);
    const QByteArray output = child.readAll();
    EXPECT_TRUE(finished) << "the child run did not finish";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The child must really have run the case, not skipped or missed it.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return false;
}

} // namespace child_run
