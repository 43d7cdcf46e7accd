/*
 * Builds pages greedily: for the next unused photos it scores each eligible layout, keeps the
 * cheapest and never revisits a page. Plan first turns the layouts into panel sizes for the given
 * page, then Assign finds where the photos fit best in each candidate, with CropCost as its
 * measure. The last two layouts chosen are carried along so that repeats cost more. Layouts are
 * borrowed pointers, and the plan refers to them, so they must outlive it.
 */
#include "app/LayoutPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "app/CApplicationConfig.h"
#include "app/CLayout.h"
#include "app/CLayoutTemplates.h"
#include "app/CPanelGeometry.h"

namespace LayoutPlanner {

namespace {

// The weights of what a page costs: cropping is what a reader sees most;
// repeating the previous page's layout is dull, the one before less so.
constexpr double kCropWeight = 2.0;
// Per panel away from kTypicalPhotos: a six-panel layout pays 0.3 * 2 = 0.6, as much as repeating
// the previous page.
constexpr double kCountWeight = 0.3;
constexpr double kSameAsPrevious = 0.6;
constexpr double kSameAsTwoBefore = 0.3;
constexpr double kUnfillableRest = 1.0;
// Sizes beyond this many panels are not tried panel by panel.
constexpr int kMaxExhaustivePanels = 7;

struct CShapedLayout {
    const CLayout *layout;
    QList<QSizeF> panels;
};

struct CAssignment {
    double crop = 0; // mean crop cost
    QList<int> photos;
};

// The best placement of photos [first, first + count) into the layout's
// panels: least total crop, the reading order kept where it is as good.
CAssignment Assign(const CShapedLayout &layout, const QList<QSize> &photos, int first, int count)
{
    const int panels = int(layout.panels.size());
    QList<int> order(panels);
    std::iota(order.begin(), order.end(), 0); // order[k]: the panel of the k-th photo
    const auto costOf = [&](const QList<int> &assigned) {
        double total = 0;
        for (int k = 0; k < count; ++k)
            total += CropCost(QSizeF(photos[first + k]), layout.panels[assigned[k]]);
        return total;
    };
    QList<int> best = order;
    double bestCost = costOf(order);
    // Seven panels mean at most 5040 orders; larger layouts keep plain reading order. With fewer
    // photos than panels only the first count entries matter, so the permutations also choose
    // which panels stay empty.
    if (panels <= kMaxExhaustivePanels) {
        while (std::next_permutation(order.begin(), order.end())) {
            const double cost = costOf(order);
            // Reading order is tried first, and the margin keeps rounding noise from replacing it
            // with an equal arrangement.
            if (cost < bestCost - 1e-9) {
                bestCost = cost;
                best = order;
            }
        }
    }
    CAssignment result;
    result.crop = count > 0 ? bestCost / count : 0;
    result.photos = QList<int>(panels, -1);
    for (int k = 0; k < count; ++k)
        result.photos[best[k]] = first + k;
    return result;
}

} // namespace

double CropCost(const QSizeF &photo, const QSizeF &panel)
{
    if (photo.isEmpty() || panel.isEmpty())
        return 0;
    // The logarithm makes too wide and too narrow cost alike: a 3:2 photo in a 2:3 panel gives |ln
    // 2.25|, about 0.81, and so does the reverse.
    return std::abs(std::log((photo.width() / photo.height()) / (panel.width() / panel.height())));
}

QList<CPlannedPage> Plan(const std::vector<const CLayout *> &layouts, const QList<QSize> &photos,
                         const CPagePlacement &placement)
{
    std::vector<CShapedLayout> shaped;
    for (const CLayout *layout : layouts) {
        if (!layout || layout->PanelCount() == 0)
            continue;
        CShapedLayout entry{layout, {}};
        for (const auto &panel : layout->Panels()) {
            const FloatRect rect = PanelRect(*panel, placement.frameSize, placement.margin, placement.pageSize);
            // CropCost rates an empty panel as a perfect fit, so a panel squeezed to nothing is
            // held to one pixel.
            entry.panels.append(QSizeF(std::max(1.0f, rect.width), std::max(1.0f, rect.height)));
        }
        shaped.push_back(std::move(entry));
    }
    QList<CPlannedPage> pages;
    if (shaped.empty() || photos.isEmpty())
        return pages;
    int fewest = std::numeric_limits<int>::max();
    for (const CShapedLayout &layout : shaped)
        fewest = std::min(fewest, int(layout.panels.size()));

    const CLayout *previous = nullptr;
    const CLayout *twoBefore = nullptr;
    int next = 0;
    while (next < photos.size()) {
        const int left = int(photos.size()) - next;
        // Set by the end of the scan: layouts with the fewest panels are not skipped, so there is
        // a candidate for each page.
        const CShapedLayout *chosen = nullptr;
        CAssignment chosenAssignment;
        double chosenCost = std::numeric_limits<double>::max();
        for (const CShapedLayout &layout : shaped) {
            const int panels = int(layout.panels.size());
            // A layout with more panels than photos left only when every
            // layout has more.
            if (panels > left && panels != fewest)
                continue;
            const int count = std::min(panels, left);
            const CAssignment assignment = Assign(layout, photos, next, count);
            double cost = kCropWeight * assignment.crop + kCountWeight * std::abs(panels - kTypicalPhotos);
            if (layout.layout == previous)
                cost += kSameAsPrevious;
            if (layout.layout == twoBefore)
                cost += kSameAsTwoBefore;
            const int rest = left - count;
            // If the smallest layout has two panels and five photos are left, a four-panel layout
            // strands one photo and pays 1.0 extra; a three-panel one leaves two and pays nothing
            // here.
            if (rest > 0 && rest < fewest)
                cost += kUnfillableRest;
            if (panels > left)
                cost += kUnfillableRest * (panels - left);
            if (cost < chosenCost - 1e-9) {
                chosenCost = cost;
                chosen = &layout;
                chosenAssignment = assignment;
            }
        }
        CPlannedPage page;
        page.layout = chosen->layout;
        page.photos = chosenAssignment.photos;
        pages.append(page);
        // At least one photo is used per page, since layouts without panels were dropped, so the
        // loop ends.
        next += std::min(int(chosen->panels.size()), left);
        // Shifted before previous is overwritten, or both would name the same layout.
        twoBefore = previous;
        previous = chosen->layout;
    }
    return pages;
}

std::vector<const CLayout *> ConfiguredLayouts()
{
    std::vector<const CLayout *> layouts;
    // Without templates the list stays empty, and Plan then returns no pages.
    if (const CLayoutTemplates *templates = ApplicationConfig().LayoutTemplates()) {
        for (const auto &group : templates->Templates()) {
            for (const auto &layout : group->Layouts())
                layouts.push_back(layout.get());
        }
    }
    return layouts;
}

} // namespace LayoutPlanner
