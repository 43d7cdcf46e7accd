// A page's photos offered to idle publish threads while the page is drawn.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "page/CExportPhotoOffer.h"
#include "page/CPhotoPanel.h"

namespace {

using namespace std::chrono_literals;
using Decodes = std::vector<std::pair<const CPhotoPanel *, CExportPhotoOffer::Decode>>;

// A photo that says which decode made it.
PanelPhoto Photo(int tag)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(QColor(tag, 0, 0));
    return {image, 1.0};
}

int TagOf(const PanelPhoto &photo) { return qRed(photo.image.pixel(0, 0)); }

// Waits up to ten seconds for flag; false when it never came.
bool WaitFor(const std::atomic<bool> &flag)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!flag.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return flag.load();
}

} // namespace

// Alone, the drawing thread decodes every photo itself, in the order it
// asks, and only what it asks for.
TEST(ExportPhotoOffer, WithoutHelpersTheDrawingDecodesInItsOrder)
{
    CPhotoPanel panels[3];
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    Decodes decodes;
    for (int i = 0; i < 3; ++i)
        decodes.emplace_back(&panels[i], [&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            return Photo(10 + i);
        });
    CExportPhotoOffer offer(std::move(decodes));
    PanelPhoto photo;
    ASSERT_TRUE(offer.Take(&panels[0], &photo));
    EXPECT_EQ(TagOf(photo), 10);
    ASSERT_TRUE(offer.Take(&panels[1], &photo));
    EXPECT_EQ(TagOf(photo), 11);
    CPhotoPanel stranger;
    EXPECT_FALSE(offer.Take(&stranger, &photo)) << "a panel not offered";
    EXPECT_EQ(order, (std::vector<int>{0, 1})) << "the third photo was never asked for";
    for (const std::thread::id id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

// A helper takes the photo after the one being decoded and hands it back;
// the drawing gets every photo once, as the decode for its panel made it;
// the helper stops when told it is no longer needed.
TEST(ExportPhotoOffer, AnIdleThreadDecodesThePhotoAheadOfTheDrawing)
{
    CPhotoPanel panels[3];
    std::atomic<bool> helperBegan{false};
    std::atomic<bool> needed{true};
    std::thread helper;
    std::mutex idMutex;
    std::vector<std::thread::id> decodedOn(3);
    const auto helping = [&] { CExportPhotoOffer::HelpWhile([&] { return needed.load(); }); };
    Decodes decodes;
    for (int i = 0; i < 3; ++i)
        decodes.emplace_back(&panels[i], [&, i] {
            {
                std::lock_guard lock(idMutex);
                decodedOn[size_t(i)] = std::this_thread::get_id();
            }
            if (i == 0) {
                // The thread becomes idle while the first photo is decoded,
                // which lasts until it has taken one.
                helper = std::thread(helping);
                EXPECT_TRUE(WaitFor(helperBegan)) << "no idle thread took a photo";
            } else {
                helperBegan.store(true);
            }
            return Photo(20 + i);
        });
    CExportPhotoOffer offer(std::move(decodes));
    for (int i = 0; i < 3; ++i) {
        PanelPhoto photo;
        ASSERT_TRUE(offer.Take(&panels[i], &photo));
        EXPECT_EQ(TagOf(photo), 20 + i);
    }
    needed.store(false);
    CExportPhotoOffer::WakeHelpers();
    ASSERT_TRUE(helper.joinable());
    const std::thread::id helperId = helper.get_id();
    helper.join();
    std::lock_guard lock(idMutex);
    EXPECT_EQ(decodedOn[0], std::this_thread::get_id());
    EXPECT_EQ(decodedOn[1], helperId) << "the photo ahead was the helper's";
}
