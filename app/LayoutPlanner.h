#pragma once

// Lays a run of photos out on new pages, as a photo-book maker would by
// hand: page after page it takes the layout whose panels best match the
// shapes of the next photos (a portrait panel for a portrait photo, a
// panorama strip for a panorama), keeps about four photos to a page,
// avoids giving neighbouring pages the same layout, and uses every photo
// once, in the order given. Within a page, photos go to the panels that
// crop them least, in reading order where that costs nothing.
//
// Pure: the layouts and the photos' sizes in, the plan out.

#include <vector>

#include <QList>
#include <QSize>
#include <QString>

class CLayout;

struct CPagePlacement {
    QSize pageSize;
    int frameSize = 0;
    int margin = 0;
};

struct CPlannedPage {
    const CLayout *layout = nullptr;
    // For each panel of the layout, in its order: the index of the photo
    // (into the photos given) it shows, or -1 for an empty panel (only on
    // the last page, when no layout takes exactly the photos left).
    QList<int> photos;
};

namespace LayoutPlanner {

// Photos per page the planner leans towards.
constexpr int kTypicalPhotos = 4;

// How much of a photo of size photo a panel of size panel crops away,
// as |ln(photo aspect / panel aspect)|: 0 for the same shape.
double CropCost(const QSizeF &photo, const QSizeF &panel);

// The pages for photos (their stored sizes, in order) with the layouts
// offered (those without panels are passed over) on pages laid out as
// placement says. Empty without photos or usable layouts.
QList<CPlannedPage> Plan(const std::vector<const CLayout *> &layouts, const QList<QSize> &photos,
                         const CPagePlacement &placement);

// Every layout of the configuration, in its order.
std::vector<const CLayout *> ConfiguredLayouts();

} // namespace LayoutPlanner
