/*
 * Folds four photo adjustments into one colour matrix and runs single colours or whole images
 * through it. Map and Apply do the same sums and both round through ToByte, so a change to one
 * belongs in the other. Values are clamped only after the whole matrix, so a channel that contrast
 * pushes past 1 can still be brought back by a negative brightness.
 */
#include "page/CColourMatrix.h"

#include <cmath>

namespace {

using Rows = CColourMatrix::Rows;

Rows Identity()
{
    Rows m{};
    for (int i = 0; i < 5; ++i)
        m[i][i] = 1.0f;
    return m;
}

// a x b over the first four columns; the fifth column of the result stays
// (0, 0, 0, 0, 1), as the imaging library's matrix products leave it.
Rows Multiply(const Rows &a, const Rows &b)
{
    Rows r{};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 5; ++k)
                sum += a[i][k] * b[k][j];
            r[i][j] = sum;
        }
        r[i][4] = i == 4 ? 1.0f : 0.0f;
    }
    return r;
}

int ToByte(float v)
{
    // Written as a negated test so that NaN also gives 0; both range checks come before the cast.
    // 0.5 gives 128.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return int(v * 255.0f + 0.5f);
}

} // namespace

// With row vectors the left factor acts first: hue is built last but multiplied on the left, so it
// precedes contrast.
CColourMatrix CColourMatrix::FromAdjustments(float contrast, float brightness, float saturation,
                                             float hue)
{
    Rows m = Identity();

    const float c = contrast * 0.05f;
    Rows cm = Identity();
    cm[0][0] = cm[1][1] = cm[2][2] = c;
    m = Multiply(cm, m);

    const float k = brightness * 0.05f;
    Rows bm = Identity();
    bm[4][0] = bm[4][1] = bm[4][2] = k;
    // Alpha gets 1 added and is clamped, so it comes out as 255.
    bm[4][3] = 1.0f;
    m = Multiply(m, bm);

    // The three weights add up to 1, so greys keep their value at any saturation. At 0 all
    // channels get the same weighted grey; at 20, s is 1 and the matrix is the identity.
    const float s = saturation * 0.05f;
    const float rw = 0.3086f * (1.0f - s);
    const float gw = 0.6094f * (1.0f - s);
    const float bw = 0.0820f * (1.0f - s);
    Rows sm = Identity();
    sm[0] = {rw + s, rw, rw, 0, 0};
    sm[1] = {gw, gw + s, gw, 0, 0};
    sm[2] = {bw, bw, bw + s, 0, 0};
    m = Multiply(m, sm);

    const float pi = 4.0f * std::atan(1.0f);
    // One unit of hue is 4 degrees, so 45 gives a half turn. The rotation mixes red and green
    // only; blue passes through.
    const float theta = hue * 4.0f * pi / 180.0f;
    Rows hm{};
    hm[0][0] = std::cos(theta);
    hm[0][1] = std::sin(theta);
    hm[1][0] = -std::sin(theta);
    hm[1][1] = std::cos(theta);
    hm[2][2] = hm[3][3] = hm[4][4] = 1.0f;
    m = Multiply(hm, m);

    CColourMatrix result;
    result.m_m = m;
    return result;
}

QRgb CColourMatrix::Map(QRgb colour) const
{
    const float v[4] = {qRed(colour) / 255.0f, qGreen(colour) / 255.0f, qBlue(colour) / 255.0f,
                        qAlpha(colour) / 255.0f};
    int out[4];
    for (int j = 0; j < 4; ++j) {
        float sum = m_m[4][j];
        for (int i = 0; i < 4; ++i)
            sum += v[i] * m_m[i][j];
        out[j] = ToByte(sum);
    }
    return qRgba(out[0], out[1], out[2], out[3]);
}

QImage CColourMatrix::Apply(const QImage &image) const
{
    // The matrix needs colours not multiplied by alpha. The result may share its pixels with image
    // until scanLine detaches it, so the caller's image stays unchanged.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull())
        return result;

    // Each input byte's contribution to each output channel, precomputed:
    // the per-pixel work is then sixteen look-ups and four clamps.
    std::array<std::array<std::array<float, 256>, 4>, 4> part;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int x = 0; x < 256; ++x)
                part[i][j][x] = (x / 255.0f) * m_m[i][j];

    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = line[x];
            const int in[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            int out[4];
            for (int j = 0; j < 4; ++j) {
                const float sum = m_m[4][j] + part[0][j][in[0]] + part[1][j][in[1]] +
                                  part[2][j][in[2]] + part[3][j][in[3]];
                out[j] = ToByte(sum);
            }
            line[x] = qRgba(out[0], out[1], out[2], out[3]);
        }
    }
    return result;
}
