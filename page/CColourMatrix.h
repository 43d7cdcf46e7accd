#pragma once

// The colour matrix of an adjusted photo: a 5 x 5 matrix applied to row
// vectors (r, g, b, a, 1) with components from 0 to 1, results clamped to
// 0..1. Built from a panel's four adjustments as
//   M = H x C x B x S
// so a colour is turned in hue first, then scaled in contrast, shifted in
// brightness and mixed in saturation. Brightness adds 1 to alpha, so an
// adjusted photo is always drawn opaque. Arithmetic in single precision.

#include <array>

#include <QImage>
#include <QRgb>

class CColourMatrix {
public:
    using Rows = std::array<std::array<float, 5>, 5>;

    // contrast 4..80 (20 neutral), brightness -20..20 (0), saturation 0..60
    // (20), hue -45..45 (0); values are used as given.
    static CColourMatrix FromAdjustments(float contrast, float brightness, float saturation,
                                         float hue);

    const Rows &Matrix() const { return m_m; }

    // One non-premultiplied colour through the matrix.
    QRgb Map(QRgb colour) const;

    // The image's pixels through the matrix; the result is Format_ARGB32
    // (non-premultiplied) of the same size.
    QImage Apply(const QImage &image) const;

private:
    Rows m_m{};
};
