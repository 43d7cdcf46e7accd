// The waiting assertions fail when the condition never comes, and pass
// once it does, with the event loop running meanwhile.

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/Wait.h"

namespace {

QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "test_support";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

bool Never() { return false; }

TEST(Wait, ConditionsThatNeverHoldFail)
{
    App();
    EXPECT_NONFATAL_FAILURE(EXPECT_EVENTUALLY_TRUE(Never(), 30), "never held: Never()");
    EXPECT_NONFATAL_FAILURE(EXPECT_EVENTUALLY_EQ(1, 2, 30), "Expected equality");
    EXPECT_FATAL_FAILURE(ASSERT_EVENTUALLY_TRUE(Never(), 30), "never held: Never()");
    EXPECT_FATAL_FAILURE(ASSERT_EVENTUALLY_EQ(1, 2, 30), "Expected equality");
}

// Set by a timer: the waits see it only if they run the event loop.
bool theFlag = false;

TEST(Wait, ConditionsThatComeLaterPass)
{
    App();
    theFlag = false;
    QTimer::singleShot(50, [] { theFlag = true; });
    EXPECT_EVENTUALLY_TRUE(theFlag);
    theFlag = false;
    QTimer::singleShot(50, [] { theFlag = true; });
    ASSERT_EVENTUALLY_EQ(theFlag, true);
}

} // namespace
