/*
 * Matches photos to panels greedily in up to two passes, by shape and then by order, which share
 * one record of taken panels so that no panel is given twice.
 */
#include "page/PhotoPlacement.h"

#include <algorithm>

namespace {

enum class Shape { Square, Landscape, Portrait };

Shape ShapeOf(const QSizeF &size)
{
    // No tolerance: 100 by 99 already counts as landscape.
    if (size.width() > size.height())
        return Shape::Landscape;
    if (size.height() > size.width())
        return Shape::Portrait;
    return Shape::Square;
}

} // namespace

std::vector<int> AssignPhotosToPanels(const std::vector<QSizeF> &photos,
                                      const std::vector<QSizeF> &panels)
{
    std::vector<int> assigned(photos.size(), -1);
    std::vector<bool> taken(panels.size(), false);
    // When no free panel fits, the photo keeps its -1, which leaves it to the second pass.
    const auto takeFirst = [&](size_t photo, auto fits) {
        for (size_t panel = 0; panel < panels.size(); ++panel) {
            if (!taken[panel] && fits(panel)) {
                taken[panel] = true;
                assigned[photo] = int(panel);
                return;
            }
        }
    };

    const auto hasShape = [&](Shape shape) {
        return std::any_of(panels.begin(), panels.end(),
                           [&](const QSizeF &panel) { return ShapeOf(panel) == shape; });
    };
    // Portrait and landscape photos meeting landscape and portrait panels get {1, 0}; were both
    // panels landscape, this pass would be skipped and they would get {0, 1}.
    if (hasShape(Shape::Landscape) && hasShape(Shape::Portrait)) {
        for (size_t photo = 0; photo < photos.size(); ++photo) {
            const Shape shape = ShapeOf(photos[photo]);
            if (shape != Shape::Square)
                takeFirst(photo, [&](size_t panel) { return ShapeOf(panels[panel]) == shape; });
        }
    }
    for (size_t photo = 0; photo < photos.size(); ++photo) {
        if (assigned[photo] < 0)
            takeFirst(photo, [](size_t) { return true; });
    }
    return assigned;
}
