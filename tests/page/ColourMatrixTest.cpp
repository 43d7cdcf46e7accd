#include <gtest/gtest.h>

#include <QImage>

#include "page/CColourMatrix.h"

namespace {

struct MapCase {
    const char *what;
    float contrast, brightness, saturation, hue;
    QRgb in;
    QRgb expected;
};

// Expected values worked out by hand from the matrix definition, with
// components scaled to 0..1 and back by 255, rounded to nearest.
const MapCase kCases[] = {
    // Neutral values: colours unchanged, but alpha is forced opaque.
    {"neutral", 20, 0, 20, 0, qRgba(10, 20, 30, 0), qRgba(10, 20, 30, 255)},
    // c = 40 * 0.05 = 2: each channel doubled, clamped at 1.
    {"contrast doubles", 40, 0, 20, 0, qRgb(100, 50, 25), qRgb(200, 100, 50)},
    {"contrast clamps", 40, 0, 20, 0, qRgb(200, 50, 25), qRgb(255, 100, 50)},
    // k = 4 * 0.05 = 0.2: 0.2 * 255 = 51 added to each channel.
    {"brightness adds", 20, 4, 20, 0, qRgb(0, 100, 255), qRgb(51, 151, 255)},
    {"brightness subtracts", 20, -20, 20, 0, qRgb(200, 100, 255), qRgb(0, 0, 0)},
    // s = 0: every channel becomes 0.3086 r + 0.6094 g + 0.0820 b.
    // Red: 0.3086 * 255 = 78.69; green 155.40; blue 20.91.
    {"grey of red", 20, 0, 0, 0, qRgb(255, 0, 0), qRgb(79, 79, 79)},
    {"grey of green", 20, 0, 0, 0, qRgb(0, 255, 0), qRgb(155, 155, 155)},
    {"grey of blue", 20, 0, 0, 0, qRgb(0, 0, 255), qRgb(21, 21, 21)},
    // s = 3: red 3 - 2 * 0.3086 = 2.3828 on red, -0.6094 * 2 on green...
    // (100, 50, 0): r' = 100 * (0.3086 * -2 + 3) + 50 * (0.6094 * -2)
    //                  = 238.28 - 60.94 = 177.34
    //              g' = 100 * -0.6172 + 50 * (3 - 1.2188) = -61.72 + 89.06 = 27.34
    //              b' = 100 * -0.6172 + 50 * -1.2188 = -122.66 -> 0
    {"saturation triples", 20, 0, 60, 0, qRgb(100, 50, 0), qRgb(177, 27, 0)},
    // theta = 22.5 * 4 = 90 degrees: r' = -g, g' = r, blue kept.
    {"hue quarter turn", 20, 0, 20, 22.5f, qRgb(200, 100, 50), qRgb(0, 200, 50)},
    // theta = 180 degrees: red and green negated, so both vanish.
    {"hue half turn", 20, 0, 20, 45, qRgb(200, 100, 50), qRgb(0, 0, 50)},
    // Hue first, then contrast, then brightness, with no clamping between:
    // (100, 30, 10) -> hue 90: (-30, 100, 10) -> x2: (-60, 200, 20)
    // -> +51: (-9, 251, 71) -> clamp: (0, 251, 71). Clamping after the turn
    // would give red 51.
    {"order hue contrast brightness", 40, 4, 20, 22.5f, qRgb(100, 30, 10), qRgb(0, 251, 71)},
    // Contrast before brightness before saturation:
    // (100, 50, 25) x2 = (200, 100, 50), +51 = (251, 151, 101),
    // grey = 0.3086*251 + 0.6094*151 + 0.082*101 = 177.76. Brightness
    // first would double it to well over 255.
    {"order contrast brightness saturation", 40, 4, 0, 0, qRgb(100, 50, 25),
     qRgb(178, 178, 178)},
};

} // namespace

TEST(ColourMatrixTest, MapsKnownColoursToHandComputedValues)
{
    for (const MapCase &c : kCases) {
        SCOPED_TRACE(c.what);
        const CColourMatrix m =
            CColourMatrix::FromAdjustments(c.contrast, c.brightness, c.saturation, c.hue);
        const QRgb got = m.Map(c.in);
        EXPECT_EQ(qRed(got), qRed(c.expected));
        EXPECT_EQ(qGreen(got), qGreen(c.expected));
        EXPECT_EQ(qBlue(got), qBlue(c.expected));
        EXPECT_EQ(qAlpha(got), qAlpha(c.expected));

        // The image path gives the same colour as the single-colour path.
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, c.in);
        EXPECT_EQ(m.Apply(image).pixel(0, 0), got);
    }
}

TEST(ColourMatrixTest, MatrixEntries)
{
    // Contrast 40 (c = 2), brightness 4 (k = 0.2), saturation 0, hue 0:
    // rows 0..2 are 2 * (w, w, w) of the grey weights, row 3 keeps alpha,
    // row 4 adds k to the colour and 1 to alpha; column 4 stays (0,0,0,0,1).
    const CColourMatrix matrix = CColourMatrix::FromAdjustments(40, 4, 0, 0);
    const CColourMatrix::Rows &m = matrix.Matrix();
    const float weights[3] = {0.3086f, 0.6094f, 0.0820f};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(m[i][j], 2 * weights[i]) << i << "," << j;
        EXPECT_FLOAT_EQ(m[i][3], 0);
    }
    EXPECT_FLOAT_EQ(m[3][3], 1);
    for (int j = 0; j < 3; ++j)
        EXPECT_FLOAT_EQ(m[4][j], 0.2f);
    EXPECT_FLOAT_EQ(m[4][3], 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(m[i][4], i == 4 ? 1.0f : 0.0f);
}
