#pragma once

// The eight resize grips of a widget, in the order grip 1 (top-left) to
// grip 8 (bottom-right), plus the last mouse point used while moving.

#include <vector>

#include "page/WidgetRect.h"

// One grip: a 6 x 6 square and its type, 1..8.
struct CGripStyle {
    WidgetRect rect;
    int type = -1;
};

class CGripStyleCollection {
public:
    std::vector<CGripStyle> grips;
    int lastX = 0;
    int lastY = 0;
};
