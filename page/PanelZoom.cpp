#include "page/PanelZoom.h"

#include <algorithm>
#include <cmath>

namespace panelzoom {

namespace {

bool Usable(const FloatRect &part)
{
    return std::isfinite(part.x) && std::isfinite(part.y) && std::isfinite(part.width)
           && std::isfinite(part.height) && part.width > 0 && part.height > 0;
}

// A start of a part of length inside a photo side of size.
double Inside(double start, double length, double size)
{
    return std::clamp(start, 0.0, std::max(0.0, size - length));
}

} // namespace

FloatRect FillPart(const QSizeF &panel, const QSize &photo)
{
    const int pw = int(panel.width());
    const int ph = int(panel.height());
    if (pw <= 0 || ph <= 0 || photo.width() <= 0 || photo.height() <= 0)
        return FloatRect();
    // The same single-precision steps as FitSource, so that a fill here and
    // a fitted photo are the same rectangle.
    const float a = float(pw) / float(ph);
    const float b = float(photo.width()) / float(photo.height());
    FloatRect fill;
    if (b > a) {
        fill.height = float(photo.height());
        fill.width = a * float(photo.height());
        fill.x = (float(photo.width()) - fill.width) * 0.5f;
    } else {
        fill.width = float(photo.width());
        fill.height = float(photo.width()) / a;
        fill.y = (float(photo.height()) - fill.height) * 0.5f;
    }
    return fill;
}

double LeastWidth(const QSizeF &panel, const QSize &photo)
{
    const FloatRect fill = FillPart(panel, photo);
    return std::min(double(fill.width), double(int(panel.width())));
}

FloatRect Zoom(const FloatRect &part, double factor, const QPointF &anchor, const QSizeF &panel,
               const QSize &photo)
{
    const FloatRect fill = FillPart(panel, photo);
    if (!Usable(part) || !Usable(fill) || !(factor > 0) || !std::isfinite(factor))
        return part;
    const double least = LeastWidth(panel, photo);
    const double width = std::clamp(double(part.width) / factor, least, double(fill.width));
    const double height = width * double(fill.height) / double(fill.width);
    const double ax = std::clamp(anchor.x(), 0.0, 1.0);
    const double ay = std::clamp(anchor.y(), 0.0, 1.0);
    // The photo point under the anchor.
    const double px = part.x + ax * part.width;
    const double py = part.y + ay * part.height;
    FloatRect zoomed;
    zoomed.width = float(width);
    zoomed.height = float(height);
    zoomed.x = float(Inside(px - ax * width, width, photo.width()));
    zoomed.y = float(Inside(py - ay * height, height, photo.height()));
    if (zoomed.width == fill.width) {
        // Back at the fill: its exact height, so the part spans the photo
        // across the direction a fill does not move in.
        zoomed.height = fill.height;
        zoomed.y = float(Inside(zoomed.y, fill.height, photo.height()));
    }
    return zoomed;
}

FloatRect Pan(const FloatRect &part, double dx, double dy, const QSize &photo)
{
    if (!Usable(part))
        return part;
    // Half a pixel short of the photo counts as spanning it: a fill's side
    // is computed in single precision.
    FloatRect moved = part;
    if (part.width < photo.width() - 0.5)
        moved.x = float(Inside(double(part.x) - dx, part.width, photo.width()));
    if (part.height < photo.height() - 0.5)
        moved.y = float(Inside(double(part.y) - dy, part.height, photo.height()));
    return moved;
}

double ZoomOf(const FloatRect &part, const QSizeF &panel, const QSize &photo)
{
    const FloatRect fill = FillPart(panel, photo);
    if (!Usable(part) || !Usable(fill))
        return 1.0;
    return double(fill.width) / double(part.width);
}

} // namespace panelzoom
