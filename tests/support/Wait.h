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

#include <ostream>

#include <QRect>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

// What a failed comparison prints for the values waited on.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QPoint &point, std::ostream *out) { *out << '(' << point.x() << ", " << point.y() << ')'; }
inline void PrintTo(const QSize &size, std::ostream *out) { *out << size.width() << " x " << size.height(); }
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.width() << " x " << rect.height() << " at (" << rect.x() << ", " << rect.y() << ')';
}

namespace test_wait {

inline constexpr int kHangMs = 20000;

// Runs the event loop until condition() holds or timeoutMs pass; says
// whether it held.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = kHangMs)
{
    return QTest::qWaitFor([&]() -> bool { return static_cast<bool>(condition()); }, timeoutMs);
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
