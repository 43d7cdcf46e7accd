#pragma once

// A widget's rectangle as four signed edges, right and bottom exclusive, the
// way widget geometry is stored and written to the project file.

#include <algorithm>

#include <QRect>

struct WidgetRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Includes the left and top edges, excludes the right and bottom ones.
    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    WidgetRect Normalized() const
    {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    WidgetRect Translated(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    friend bool operator==(const WidgetRect &, const WidgetRect &) = default;
};
