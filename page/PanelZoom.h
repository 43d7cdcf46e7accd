#pragma once

// The crop of a photo inside its panel when the user zooms it: pure
// arithmetic on the panel's source part (the part of the photo, in photo
// pixels, that the panel shows), so that the project file keeps describing
// a zoomed photo with the fields it always had.
//
// The least zoom is the fill (the photo cropped to the panel's shape, as
// CPhotoPanel::FitSource does); the most is one photo pixel to one page
// pixel of the panel. A photo with fewer pixels than its panel has no room
// to zoom.

#include <QPointF>
#include <QSize>
#include <QSizeF>

#include "app/FloatRect.h"

namespace panelzoom {

// How much one wheel notch or one +/- key zooms.
inline constexpr double kStep = 1.25;

// The fill of a photo of photo pixels in a panel of panel page pixels
// (truncated to whole pixels, as FitSource does): the largest part of the
// panel's shape, centred. An empty rectangle when either size is empty.
FloatRect FillPart(const QSizeF &panel, const QSize &photo);

// The narrowest source part: one photo pixel per page pixel of the panel,
// never wider than the fill.
double LeastWidth(const QSizeF &panel, const QSize &photo);

// part zoomed by factor (above 1 in, below 1 out) around anchor, a point of
// the panel as fractions of its width and height (0..1): the photo point
// under the anchor stays under it where the limits allow. The result has
// the fill's shape, lies between the fill and LeastWidth, and inside the
// photo. part is returned unchanged when there is nothing to zoom (empty
// sizes, a part that is not a usable rectangle).
FloatRect Zoom(const FloatRect &part, double factor, const QPointF &anchor, const QSizeF &panel,
               const QSize &photo);

// part moved against the pointer by dx, dy photo pixels, kept inside the
// photo. Along one axis only when the part spans the photo the other way
// (the fill); a zoomed part moves both ways.
FloatRect Pan(const FloatRect &part, double dx, double dy, const QSize &photo);

// How far part is zoomed in from the fill (1 at the fill).
double ZoomOf(const FloatRect &part, const QSizeF &panel, const QSize &photo);

} // namespace panelzoom
