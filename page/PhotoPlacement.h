#pragma once

// Where the photos of a page go when the page takes another layout.

#include <vector>

#include <QSizeF>

// photos are the sizes of the page's photos in the order of the panels they
// were in; panels the sizes of the new layout's panels in panel order.
// Returns, for each photo, the index of the panel it moves into, or -1 when
// it is left over.
//
// Photos take the panels in order. Where the new layout has both landscape
// and portrait panels, each photo first takes the first free panel of its
// own shape (in photo order); the photos still without a panel then take the
// free panels that are left, in order. Square photos and panels count as
// neither shape.
std::vector<int> AssignPhotosToPanels(const std::vector<QSizeF> &photos,
                                      const std::vector<QSizeF> &panels);
