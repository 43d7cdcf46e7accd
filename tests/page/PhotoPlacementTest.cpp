// The rule that moves a page's photos into the panels of its new layout.

#include <gtest/gtest.h>

#include "page/PhotoPlacement.h"

namespace {

// L landscape, P portrait, S square.
std::vector<QSizeF> Sizes(const char *shapes)
{
    std::vector<QSizeF> sizes;
    for (const char *c = shapes; *c; ++c)
        sizes.push_back(*c == 'L' ? QSizeF(300, 200) : *c == 'P' ? QSizeF(200, 300) : QSizeF(250, 250));
    return sizes;
}

TEST(PhotoPlacementTest, PhotosTakePanelsInOrderPreferringTheirShapeWhereTheLayoutHasBoth)
{
    const struct {
        const char *photos;
        const char *panels;
        std::vector<int> expected;
    } cases[] = {
        {"", "LP", {}},
        {"LP", "", {-1, -1}},
        // One shape of panel only: plain order, the rest left over.
        {"PLL", "L", {0, -1, -1}},
        {"PL", "LLL", {0, 1}},
        {"LLP", "PP", {0, 1, -1}},
        // Both shapes: each photo finds its own shape first.
        {"PL", "LP", {1, 0}},
        {"LP", "PL", {1, 0}},
        {"LLP", "LP", {0, -1, 1}},
        {"PLL", "LP", {1, 0, -1}},
        {"LL", "PLP", {1, 0}},
        {"PPP", "LPLP", {1, 3, 0}},
        // Squares take what is left, in order.
        {"SLP", "PSL", {1, 2, 0}},
        {"LS", "SPL", {2, 0}},
        {"LLLL", "LP", {0, 1, -1, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "photos " << c.photos << " panels " << c.panels);
        EXPECT_EQ(AssignPhotosToPanels(Sizes(c.photos), Sizes(c.panels)), c.expected);
    }
}

} // namespace
