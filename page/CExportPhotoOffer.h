#pragma once

// A page's photos offered to idle publish threads while the page is drawn.
//
// Each publish thread draws whole pages, so the last pages of a publish
// would leave the other cores idle while they finish. The thread drawing a
// page offers the decodes of its photos instead: it decodes them itself one
// by one, in panel order, and draws each as it comes, while a thread that
// has no page left (HelpWhile) takes the next photo not yet begun. Photos
// are decoded at most one ahead of the drawing, so memory stays a few
// photos per thread.
//
// Thread rule: an offer belongs to the thread that drew it up; Take is
// called there. HelpWhile runs on any other thread. A decode touches only
// its own panel, which the drawing thread does not look at until it takes
// the photo.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "page/CPageRenderer.h"

class CPhotoPanel;

class CExportPhotoOffer {
public:
    using Decode = std::function<PanelPhoto()>;

    // Offers the decodes (one per panel, in the order the drawing asks)
    // until this offer is gone.
    explicit CExportPhotoOffer(std::vector<std::pair<const CPhotoPanel *, Decode>> decodes);
    // Withdraws the offer; waits for decodes a helper is still running.
    ~CExportPhotoOffer();
    CExportPhotoOffer(const CExportPhotoOffer &) = delete;
    CExportPhotoOffer &operator=(const CExportPhotoOffer &) = delete;

    // The photo of panel: decoded on this thread, or waited for when a
    // helper has begun it (the next one not begun is decoded meanwhile).
    // False for a panel not offered.
    bool Take(const CPhotoPanel *panel, PanelPhoto *photo);

    // Runs offered decodes while stillNeeded() holds, waiting for offers in
    // between. stillNeeded is checked under the offers' lock, again after
    // each decode and whenever WakeHelpers() is called: whoever makes it
    // false calls WakeHelpers() afterwards.
    static void HelpWhile(const std::function<bool()> &stillNeeded);
    static void WakeHelpers();

    struct State; // what the offer shares with helpers (in the .cpp)

private:
    std::shared_ptr<State> m_state;
};
