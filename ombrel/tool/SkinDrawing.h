#pragma once

// Drawing helpers of the skin compiler: SVG rendering, the state frames of the
// image buttons, grey conversion and soft shadows. Everything works on
// QImage::Format_ARGB32_Premultiplied images, the form QPainter draws fastest.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace skin {

enum class ButtonState { Normal, Hover, Pushed, Disabled };

// Which ends of a button are rounded: the split "add page" button is two
// images side by side, rounded only on their outer ends.
enum class ButtonEnds { Both, LeftOnly, RightOnly };

// A transparent image of the given size, ready for drawing.
QImage NewCanvas(int width, int height);

// Renders one SVG file into target (in the image's pixels). Returns false and
// fills error when the file is missing or is not valid SVG.
bool RenderSvg(QImage &image, const QString &svgPath, const QRectF &target, QString *error,
               qreal opacity = 1.0);

// A rounded rectangle whose corners are rounded only at the chosen ends.
QPainterPath RoundedOutline(const QRectF &rect, qreal radius, ButtonEnds ends);

// Paints the body of an image button in one state over the whole image. The
// body is opaque inside its outline, so a state image fully covers the normal
// image it is drawn over.
void PaintButtonFrame(QImage &image, ButtonState state, ButtonEnds ends, qreal radius);

// Turns every pixel into its grey value (red = green = blue), keeping alpha.
QImage ToGrey(const QImage &image);

// Blurs all four channels of a premultiplied image with three box passes,
// which comes close to a gaussian of the same radius.
QImage Blurred(const QImage &image, int radius);

} // namespace skin
