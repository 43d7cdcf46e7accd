#pragma once

#include <QRectF>

// A rectangle held in single precision, as panel geometry and source parts
// are computed and compared.
struct FloatRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    QRectF ToRectF() const { return QRectF(x, y, width, height); }
    // x <= px < x + width and y <= py < y + height, in single precision.
    bool Contains(float px, float py) const
    {
        return x <= px && px < x + width && y <= py && py < y + height;
    }
    friend bool operator==(const FloatRect &, const FloatRect &) = default;
};
