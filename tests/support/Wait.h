#pragma once

// Waiting in tests. The event loop runs until a condition holds, then a
// GoogleTest assertion states it: a condition that never comes fails the
// test that waited, with the values it saw, and the checks after it still
// run (EXPECT_) or the test stops there (ASSERT_). The timeout only bounds
// a hang; it is long enough for a loaded two-core machine.
//
//   EXPECT_EVENTUALLY_TRUE(window.IsShown());
//   ASSERT_EVENTUALLY_EQ(list.GetCount(), 4);
//   EXPECT_EVENTUALLY_EQ(Shown(), kHover, 2000);   // a bound of its own
//
// Qt's QTRY_ macros are not used here: inside a GoogleTest test they
// return without recording a failure.

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <gtest/gtest.h>

namespace test_wait {

inline constexpr int kHangMs = 20000;

// Runs the event loop until condition() holds or timeoutMs pass; says
// whether it held.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = kHangMs)
{
    return QTest::qWaitFor([&]() -> bool { return static_cast<bool>(condition()); }, timeoutMs);
}

// Runs the work queued on the event loop now (posted events and zero-time
// timers, which run in the order they were queued), and what that work
// queues in turn, `rounds` deep: a marker queued last has run once all
// before it have. Says whether the markers ran.
inline bool RunQueuedWork(int rounds = 3)
{
    for (int round = 0; round < rounds; ++round) {
        bool ran = false;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ran = true; },
                                  Qt::QueuedConnection);
        if (!WaitFor([&ran] { return ran; }))
            return false;
    }
    return true;
}

} // namespace test_wait

#define EXPECT_EVENTUALLY_TRUE(condition, ...)                                                     \
    EXPECT_TRUE(::test_wait::WaitFor([&] { return (condition); } __VA_OPT__(, ) __VA_ARGS__))     \
        << "never held: " #condition

#define ASSERT_EVENTUALLY_TRUE(condition, ...)                                                     \
    ASSERT_TRUE(::test_wait::WaitFor([&] { return (condition); } __VA_OPT__(, ) __VA_ARGS__))     \
        << "never held: " #condition

#define EXPECT_EVENTUALLY_EQ(actual, expected, ...)                                                \
    do {                                                                                           \
        ::test_wait::WaitFor([&] { return (actual) == (expected); } __VA_OPT__(, ) __VA_ARGS__);   \
        EXPECT_EQ(actual, expected);                                                               \
    } while (false)

#define ASSERT_EVENTUALLY_EQ(actual, expected, ...)                                                \
    do {                                                                                           \
        ::test_wait::WaitFor([&] { return (actual) == (expected); } __VA_OPT__(, ) __VA_ARGS__);   \
        ASSERT_EQ(actual, expected);                                                               \
    } while (false)
