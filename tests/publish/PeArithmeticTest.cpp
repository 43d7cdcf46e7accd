// The rounding of a payload section's sizes and addresses.

#include <gtest/gtest.h>

#include "publish/PeArithmetic.h"

namespace {

TEST(PeArithmetic, RoundPayloadSize)
{
    const struct {
        quint64 size;
        quint32 alignment;
        quint64 rounded;
    } cases[] = {
        {1016, 0x200, 0x400},   // an archive of 1,000 bytes plus the 16-byte header
        {1016, 0x1000, 0x1000},
        {0x400, 0x200, 0x600},  // an exact multiple gets one more unit
        {0x1000, 0x1000, 0x2000},
        {0, 0x200, 0x200},
        {0x1FF, 0x200, 0x200},
        {0x201, 0x200, 0x400},
        {0xFFFFFFFFull, 0x1000, 0x100000000ull}, // no 32-bit wrap
        {1016, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " with " << c.alignment);
        EXPECT_EQ(RoundPayloadSize(c.size, c.alignment), c.rounded);
    }
}

TEST(PeArithmetic, AlignUp)
{
    const struct {
        quint64 value;
        quint32 alignment;
        quint64 aligned;
    } cases[] = {
        {0x45000 + 0x32A6, 0x1000, 0x49000},
        {0x49000, 0x1000, 0x49000}, // a multiple stays
        {0x400 + 40, 0x200, 0x600},
        {0, 0x200, 0},
        {0x123, 0, 0x123},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.alignment);
        EXPECT_EQ(AlignUp(c.value, c.alignment), c.aligned);
    }
}

} // namespace
