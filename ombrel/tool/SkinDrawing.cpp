/*
 * Draws and filters the images of the skin in memory. A picture starts as a cleared canvas, onto
 * which SVG artwork or a button body is painted in place, while the grey and blur filters leave
 * their input alone and return a new image. The button body takes its colours from the state and
 * its shape from one outline routine, which serves both the border and the hover ring. The blur
 * splits the image into channels and runs a one-dimensional filter over rows and columns.
 */
#include "ombrel/tool/SkinDrawing.h"

#include <algorithm>
#include <vector>

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>

namespace skin {

QImage NewCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without the fill, old memory would show through
    // wherever nothing is drawn.
    image.fill(Qt::transparent);
    return image;
}

bool RenderSvg(QImage &image, const QString &svgPath, const QRectF &target, QString *error,
               qreal opacity)
{
    // Tested apart from the parse, so that a missing file and a malformed one give different
    // messages. The error pointer is written unchecked and must not be null.
    if (!QFileInfo(svgPath).isFile()) {
        *error = QStringLiteral("missing artwork %1").arg(svgPath);
        return false;
    }
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) {
        *error = QStringLiteral("artwork %1 is not valid SVG").arg(svgPath);
        return false;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    renderer.render(&painter, target);
    return true;
}

// Walks clockwise from the left side of the top edge. Qt measures arc angles counter-clockwise
// from three o'clock, hence the negative sweeps. With the corner at (0, 0) and radius 4, the path
// starts at (0, 4), and the arc in the 8 by 8 box runs from 180 to 90 degrees, ending at (4, 0).
// The radius must not exceed half of either side, or the corners overlap.
QPainterPath RoundedOutline(const QRectF &rect, qreal radius, ButtonEnds ends)
{
    const bool left = ends != ButtonEnds::RightOnly;
    const bool right = ends != ButtonEnds::LeftOnly;
    const qreal d = 2 * radius;
    QPainterPath path;
    if (left) {
        path.moveTo(rect.left(), rect.top() + radius);
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
    } else {
        path.moveTo(rect.topLeft());
    }
    if (right) {
        path.lineTo(rect.right() - radius, rect.top());
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
        path.lineTo(rect.right(), rect.bottom() - radius);
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
    } else {
        path.lineTo(rect.topRight());
        path.lineTo(rect.bottomRight());
    }
    if (left) {
        path.lineTo(rect.left() + radius, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
    } else {
        path.lineTo(rect.bottomLeft());
    }
    path.closeSubpath();
    return path;
}

namespace {

struct FrameColours {
    QColor top, bottom, border, innerLine;
};

FrameColours ColoursOf(ButtonState state)
{
    switch (state) {
    case ButtonState::Normal:
        return {QColor(0xfd, 0xfe, 0xff), QColor(0xdc, 0xe2, 0xe9), QColor(0x6c, 0x77, 0x84),
                QColor(255, 255, 255, 210)};
    case ButtonState::Hover:
        // Lighter, tinted towards the accent and ringed with it: hovering
        // reads as "this will act" at a glance.
        return {QColor(0xff, 0xff, 0xff), QColor(0xd9, 0xea, 0xfb), QColor(0x1f, 0x78, 0xd6),
                QColor(0x4e, 0xa3, 0xf5, 150)};
    case ButtonState::Pushed:
        // Darker at the top, as if the face were pressed in.
        return {QColor(0xb9, 0xc5, 0xd2), QColor(0xd6, 0xde, 0xe7), QColor(0x3c, 0x48, 0x56),
                QColor(0, 0, 0, 60)};
    case ButtonState::Disabled:
        return {QColor(0xdf, 0xe1, 0xe3), QColor(0xd3, 0xd6, 0xd9), QColor(0xa6, 0xab, 0xb1),
                QColor(255, 255, 255, 120)};
    }
    // Reached only by a value outside the enumeration; it yields invalid colours.
    return {};
}

} // namespace

void PaintButtonFrame(QImage &image, ButtonState state, ButtonEnds ends, qreal radius)
{
    const FrameColours colours = ColoursOf(state);
    // The half-pixel inset centres the one-pixel pen on pixel centres, which keeps straight edges
    // sharp. An image 20 wide gets an outline from 0.5 to 19.5, covering columns 0 and 19 exactly.
    const QRectF outer(0.5, 0.5, image.width() - 1.0, image.height() - 1.0);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient face(0, 0, 0, image.height());
    face.setColorAt(0, colours.top);
    face.setColorAt(1, colours.bottom);
    painter.setPen(QPen(colours.border, 1));
    painter.setBrush(face);
    painter.drawPath(RoundedOutline(outer, radius, ends));

    // One pixel inside the border: a highlight for raised states, a shade for
    // the pushed one, an accent ring for hover.
    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    // The face brush is still set; left on, it would fill the hover ring's path with the gradient
    // again.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.innerLine, 1));
    if (state == ButtonState::Hover) {
        // One pixel further in, a radius smaller by one keeps the ring parallel to the border; the
        // clamp covers radii below 1.
        painter.drawPath(RoundedOutline(inner, std::max<qreal>(radius - 1, 0), ends));
    } else {
        const qreal l = inner.left() + (ends == ButtonEnds::RightOnly ? 0 : radius - 1);
        const qreal r = inner.right() - (ends == ButtonEnds::LeftOnly ? 0 : radius - 1);
        painter.drawLine(QPointF(l, inner.top()), QPointF(r, inner.top()));
        if (state == ButtonState::Pushed) {
            painter.setPen(QPen(QColor(0, 0, 0, 25), 1));
            painter.drawLine(QPointF(l, inner.top() + 1), QPointF(r, inner.top() + 1));
        }
    }
}

QImage ToGrey(const QImage &image)
{
    // The grey is computed from straight colour, not colour already scaled by alpha, and the
    // result stays in Format_ARGB32. Opaque pure red, for instance, becomes grey 87.
    QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(straight.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const QRgb p = line[x];
            const int g = qGray(p);
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    return straight;
}

namespace {

// One box pass along a run of count values spaced stride apart; values
// beyond the ends count as 0 (transparent).
void BoxPass(std::vector<float> &values, int first, int count, int stride, int radius,
             std::vector<float> &scratch)
{
    // Results go to scratch because the sliding sum still has to subtract original values the
    // window has passed.
    scratch.resize(count);
    // The divisor stays the full window even at the ends, so edges fade out. With radius 1, the
    // values 9, 0, 0 give sums 9, 9, 0 and results 3, 3, 0.
    const float window = 2.0f * radius + 1.0f;
    float sum = 0;
    for (int i = 0; i <= radius && i < count; ++i)
        sum += values[first + i * stride];
    for (int i = 0; i < count; ++i) {
        scratch[i] = sum / window;
        // Moving the window one step adds one value and drops one, so the cost per value does not
        // grow with the radius.
        const int in = i + radius + 1, out = i - radius;
        if (in < count)
            sum += values[first + in * stride];
        if (out >= 0)
            sum -= values[first + out * stride];
    }
    for (int i = 0; i < count; ++i)
        values[first + i * stride] = scratch[i];
}

} // namespace

QImage Blurred(const QImage &image, int radius)
{
    // Premultiplied pixels keep the colour of transparent areas from bleeding into the blur, since
    // it is already scaled to zero there.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius <= 0)
        return result;
    const int w = result.width(), h = result.height();
    // Floats carry the fractions through all the passes, so rounding happens once, at the end.
    std::vector<float> channel(std::size_t(w) * h);
    std::vector<float> scratch;
    // Alpha, red, green and blue in turn, each read before it is overwritten.
    for (int shift : {24, 16, 8, 0}) {
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(result.constScanLine(y));
            for (int x = 0; x < w; ++x)
                channel[std::size_t(y) * w + x] = float((line[x] >> shift) & 0xff);
        }
        // Three box passes each way come close to a gaussian.
        for (int pass = 0; pass < 3; ++pass) {
            // Rows are runs with stride 1 starting at y * w; columns start at x and step by w.
            for (int y = 0; y < h; ++y)
                BoxPass(channel, y * w, w, 1, radius, scratch);
            for (int x = 0; x < w; ++x)
                BoxPass(channel, x, h, w, radius, scratch);
        }
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // Adding 0.5 rounds to nearest, so 127.6 gives 128; the clamp catches float drift
                // outside the byte range.
                const auto v = QRgb(std::clamp(int(channel[std::size_t(y) * w + x] + 0.5f), 0, 255));
                // Replaces this channel's byte alone, keeping those already blurred and those
                // still to come.
                line[x] = (line[x] & ~(QRgb(0xff) << shift)) | (v << shift);
            }
        }
    }
    return result;
}

} // namespace skin
