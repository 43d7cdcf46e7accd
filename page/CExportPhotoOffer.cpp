#include "page/CExportPhotoOffer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

struct CExportPhotoOffer::State {
    std::vector<const CPhotoPanel *> panels; // fixed once offered
    std::vector<Decode> decodes;             // fixed once offered
    // The rest under the offers' lock.
    std::vector<std::optional<PanelPhoto>> results;
    size_t next = 0; // the first decode not begun
    int helping = 0; // decodes helpers are running now
};

namespace {

// Every offer open in the process, and one signal for any change: a photo
// decoded, an offer made or withdrawn, a helper no longer needed.
struct Offers {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<CExportPhotoOffer::State>> open;

    static Offers &Instance()
    {
        static Offers offers;
        return offers;
    }
};

} // namespace

CExportPhotoOffer::CExportPhotoOffer(std::vector<std::pair<const CPhotoPanel *, Decode>> decodes)
    : m_state(std::make_shared<State>())
{
    for (auto &[panel, decode] : decodes) {
        m_state->panels.push_back(panel);
        m_state->decodes.push_back(std::move(decode));
    }
    m_state->results.resize(m_state->decodes.size());
    if (m_state->decodes.size() < 2)
        return; // nothing to share: the drawing decodes its one photo itself
    Offers &offers = Offers::Instance();
    std::lock_guard lock(offers.mutex);
    offers.open.push_back(m_state);
    offers.changed.notify_all();
}

CExportPhotoOffer::~CExportPhotoOffer()
{
    Offers &offers = Offers::Instance();
    std::unique_lock lock(offers.mutex);
    offers.open.erase(std::remove(offers.open.begin(), offers.open.end(), m_state), offers.open.end());
    // The decodes use the page's panels, which may go once this returns.
    offers.changed.wait(lock, [this] { return m_state->helping == 0; });
}

bool CExportPhotoOffer::Take(const CPhotoPanel *panel, PanelPhoto *photo)
{
    State &state = *m_state;
    const auto found = std::find(state.panels.begin(), state.panels.end(), panel);
    if (found == state.panels.end())
        return false;
    const size_t index = size_t(found - state.panels.begin());
    Offers &offers = Offers::Instance();
    std::unique_lock lock(offers.mutex);
    for (;;) {
        if (state.results[index]) {
            *photo = std::move(*state.results[index]);
            state.results[index].reset();
            return true;
        }
        // This photo when nobody has begun it, else the one after it while
        // a helper decodes this one; never further ahead of the drawing.
        if (state.next < state.decodes.size() && state.next <= index + 1) {
            const size_t mine = state.next++;
            lock.unlock();
            PanelPhoto decoded = state.decodes[mine]();
            lock.lock();
            state.results[mine] = std::move(decoded);
            continue;
        }
        offers.changed.wait(lock);
    }
}

void CExportPhotoOffer::HelpWhile(const std::function<bool()> &stillNeeded)
{
    Offers &offers = Offers::Instance();
    std::unique_lock lock(offers.mutex);
    while (stillNeeded()) {
        std::shared_ptr<State> offer;
        for (const std::shared_ptr<State> &open : offers.open) {
            if (open->next < open->decodes.size()) {
                offer = open;
                break;
            }
        }
        if (!offer) {
            offers.changed.wait(lock);
            continue;
        }
        const size_t index = offer->next++;
        ++offer->helping;
        lock.unlock();
        PanelPhoto decoded = offer->decodes[index]();
        lock.lock();
        offer->results[index] = std::move(decoded);
        --offer->helping;
        offers.changed.notify_all();
    }
}

void CExportPhotoOffer::WakeHelpers()
{
    Offers &offers = Offers::Instance();
    std::lock_guard lock(offers.mutex);
    offers.changed.notify_all();
}
