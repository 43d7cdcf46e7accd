/*
 * Takes a single page through creation, hit testing, photo changes, new layouts and project
 * settings, and the handover of its rendering between memory and disk. Much of it turns on two
 * flags. IsSourceCalced on a panel says the visible part of its photo has been fitted; clearing it
 * makes the next redraw fit again. UseCanvasDirectly on the page says its stored rendering is
 * current; edits such as a photo swap or a new frame colour clear it. Photos are counted by path,
 * so the tests also check that replacing, erasing or leaving out a photo gives its reference back.
 */
#include <array>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include "app/CKestrineProject.h"
#include "app/CPhotoReferenceCount.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "PageTestSupport.h"

namespace {

// Two panels side by side on the inner area, margins pulling them apart.
std::unique_ptr<CLayout> TwoPanelLayout()
{
    auto layout = std::make_unique<CLayout>();
    layout->SetName("Two");
    layout->SetId(42);
    // The last four columns are factors applied to the page's panel margin. With a margin of 5,
    // panel 0 moves right by 1 x 5 and loses 1.5 x 5 = 7.5 of its width, and panel 1 moves right
    // by 0.5 x 5 = 2.5. That leaves a gap of exactly one margin between the panels and one margin
    // at the outer edges.
    const char *const panels[][8] = {
        {"0", "0", "0.5", "1", "1", "1", "-1.5", "-2"},
        {"0.5", "0", "0.5", "1", "0.5", "1", "-1.5", "-2"},
    };
    for (const auto &values : panels) {
        auto panel = std::make_unique<CPanelGeometry>();
        const char *const names[] = {"left", "top", "width", "height", "LM", "TM", "RM", "BM"};
        for (int i = 0; i < 8; ++i)
            panel->SetAttribute(names[i], values[i]);
        layout->AppendPanel(std::move(panel));
    }
    return layout;
}

// Holds a project with two photos of 64 x 48 and the two-panel layout. Tests keep their pages in
// local pointers, so a page is gone before TearDown releases the caches.
class PageItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        // Shared by the whole process; a count or image left by an earlier test would distort the
        // checks.
        CPhotoReferenceCount::Clear();
        CImageCache::Instance().Clear();
        CPageRenderer::CanvasCache().Release();
        ASSERT_TRUE(project.Create(dir.path(), "Album"));
        owner.canvas = &canvas;
        layout = TwoPanelLayout();
        photoA = WritePhoto("a.png", Qt::red);
        photoB = WritePhoto("b.png", Qt::blue);
    }
    void TearDown() override
    {
        CPageRenderer::CanvasCache().Release();
        CImageCache::Instance().Clear();
    }

    QString WritePhoto(const QString &name, Qt::GlobalColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = project.PhotosFolder() + name;
        // The folder is made first, because QImage::save does not create it.
        EXPECT_TRUE(QDir().mkpath(project.PhotosFolder()));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Settings are page size, frame size, panel margin, frame colour and background colour.
    // Returns null when Create refuses them, and then no key is added to the owner.
    std::unique_ptr<CPageItem> NewPage(const CPageItem::Settings &settings = {QSize(800, 600), 10, 5,
                                                                            0xFF000000, 0xFFFFFFFF})
    {
        auto page = CPageItem::Create(layout.get(), &owner, &project, project.NewPagePath(),
                                      owner.ThumbnailSize(), settings);
        if (page)
            owner.AppendKey(page->Path());
        return page;
    }

    QTemporaryDir dir;
    CKestrineProject project;
    CTestCanvas canvas;
    CTestOwner owner;
    std::unique_ptr<CLayout> layout;
    QString photoA, photoB;
};

} // namespace

// Create checks its arguments before it touches the disk, and returns null when it refuses.
TEST_F(PageItemTest, CreateRefusesWhatCannotMakeAPage)
{
    // Neither folder exists yet, so a successful Create has to make both.
    const QString path = project.PagesFolder() + "new/deeper/1.pag";
    // 10 + 3 x 29 = 97 is below 100, which makes 29 the largest whole margin accepted at this
    // size.
    const CPageItem::Settings ok{QSize(100, 100), 10, 29, 0xFF000000, 0xFFFFFFFF};
    const CPageItem::Settings tooWide{QSize(100, 100), 10, 30, 0xFF000000, 0xFFFFFFFF};
    // The width of 200 would do; the height of 100 fails alone, so both sides are checked.
    const CPageItem::Settings tooLow{QSize(200, 100), 10, 30, 0xFF000000, 0xFFFFFFFF};
    const QSize box = owner.ThumbnailSize();

    EXPECT_EQ(CPageItem::Create(nullptr, &owner, &project, path, box, ok), nullptr);
    EXPECT_EQ(CPageItem::Create(layout.get(), nullptr, &project, path, box, ok), nullptr);
    EXPECT_EQ(CPageItem::Create(layout.get(), &owner, &project, QString(), box, ok), nullptr);
    // 10 + 3 x 30 = 100 is not below 100.
    EXPECT_EQ(CPageItem::Create(layout.get(), &owner, &project, path, box, tooWide), nullptr);
    EXPECT_EQ(CPageItem::Create(layout.get(), &owner, &project, path, box, tooLow), nullptr);
    // A snapshot path that is a folder cannot become a file.
    EXPECT_EQ(CPageItem::Create(layout.get(), &owner, &project, project.PagesFolder(), box, ok),
              nullptr);
    // None of the refusals may leave a snapshot file behind.
    EXPECT_FALSE(QFileInfo::exists(path));

    auto page = CPageItem::Create(layout.get(), &owner, &project, path, box, ok);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QFileInfo(path).isFile()); // made with its missing folders
    EXPECT_EQ(page->Path(), path);
    EXPECT_EQ(page->PageSize(), QSize(100, 100));
    EXPECT_EQ(page->PannelMargin(), 29);
    EXPECT_EQ(page->Thumbnail().size(), box);
    EXPECT_TRUE(page->SettingsChanged());
    // The value before any mouse event has reached the page.
    EXPECT_EQ(page->LastMousePoint(), QPoint(-1, -1));

    // The page's panels are made from copies of the layout's geometry.
    ASSERT_EQ(page->Layout().PanelCount(), 2);
    // A different address means a separate copy, so the page keeps its geometry whatever happens
    // to the layout it came from.
    EXPECT_NE(&page->Layout().PanelAt(0)->Geometry(), layout->PanelAt(0));
    EXPECT_EQ(page->Layout().Id(), 42u);
    EXPECT_EQ(page->Layout().Name(), "Two");
    EXPECT_FLOAT_EQ(page->Layout().PanelAt(1)->Geometry().Left(), 0.5f);
}

TEST_F(PageItemTest, PanelAtHitTestsInTheGivenArea)
{
    auto page = NewPage(); // 800 x 600, frame 10, margin 5: inner 780 x 580
    // Panel 0: x = 10 + 5 = 15, w = 390 - 7.5 = 382.5; y = 15, h = 580 - 10 = 570.
    // Panel 1: x = 10 + 390 + 2.5 = 402.5.
    CPhotoPanel *left = page->Layout().PanelAt(0);
    CPhotoPanel *right = page->Layout().PanelAt(1);
    const QSize pageSize(800, 600);
    // Left and top edges belong to the panel, right and bottom edges do not, so a point on a
    // shared edge could hit one panel at most.
    EXPECT_EQ(page->PanelAt(QPointF(15, 15), pageSize), left);
    EXPECT_EQ(page->PanelAt(QPointF(397.4, 300), pageSize), left);
    // Between 397.5 and 402.5 lies the gap, where no panel is hit.
    EXPECT_EQ(page->PanelAt(QPointF(397.5, 300), pageSize), nullptr); // right edge excluded
    EXPECT_EQ(page->PanelAt(QPointF(14.9, 300), pageSize), nullptr);
    // The right panel starts exactly at 402.5 and ends at y = 15 + 570 = 585, so 584.9 is the last
    // height tried that hits.
    EXPECT_EQ(page->PanelAt(QPointF(402.5, 584.9), pageSize), right);
    EXPECT_EQ(page->PanelAt(QPointF(402.5, 585), pageSize), nullptr);
    // On a half-size canvas frame and margin keep their pixel sizes: the
    // left panel ends at 15 + 190 - 7.5 = 197.5, the right starts at
    // 10 + 190 + 2.5 = 202.5.
    const QSize half(400, 300);
    EXPECT_EQ(page->PanelAt(QPointF(197, 20), half), left);
    EXPECT_EQ(page->PanelAt(QPointF(200, 20), half), nullptr);
    // Scaling the margin along with the canvas would move these edges, so the points stay close to
    // them.
    EXPECT_EQ(page->PanelAt(QPointF(203, 20), half), right);
}

TEST_F(PageItemTest, DropPhotoResetsThePanelAndSelectsIt)
{
    auto page = NewPage();
    canvas.page = page.get();
    CPhotoPanel *right = page->Layout().PanelAt(1);
    // The panel starts with another photo, a hue and a fit for a 10 x 10 shape, so that anything
    // the drop fails to reset would show.
    right->SetPhoto(photoB);
    right->SetHue(30);
    right->FitSource(10, 10, 64, 48);
    const int notifications = owner.notifications;

    // On the 800 x 600 page the right panel runs from x = 402.5 to 785, so the point is inside it.
    // The result is the panel's index.
    EXPECT_EQ(page->DropPhoto(QPoint(600, 300), photoA), 1);
    EXPECT_EQ(right->PhotoPath(), photoA);
    EXPECT_FALSE(right->IsAdjusted());
    EXPECT_EQ(right->Hue(), 0);
    // The new photo gains a reference and the replaced one loses its own.
    EXPECT_EQ(CPhotoReferenceCount::UseCount(photoA), 1);
    EXPECT_EQ(CPhotoReferenceCount::UseCount(photoB), 0);
    EXPECT_EQ(page->SelectedPanel(), right);
    EXPECT_FALSE(page->IsDropping());
    EXPECT_EQ(owner.notifications, notifications + 1);
    EXPECT_TRUE(owner.refreshed.contains(page->Path()));
    // The redraw fitted the photo to the panel on the canvas.
    EXPECT_TRUE(right->IsSourceCalced());
    // The width is that of the dropped photo, taken over when the redraw fitted it.
    EXPECT_EQ(right->PhotoWidth(), 64);

    // Dropping the same photo again keeps one reference; a drop beside
    // every panel changes nothing.
    EXPECT_EQ(page->DropPhoto(QPoint(600, 300), photoA), 1);
    EXPECT_EQ(CPhotoReferenceCount::UseCount(photoA), 1);
    // The point lies in the frame, which is 10 wide: -1 means no panel was hit, and no reference
    // is taken.
    EXPECT_EQ(page->DropPhoto(QPoint(3, 3), photoB), -1);
    EXPECT_EQ(CPhotoReferenceCount::UseCount(photoB), 0);
}

// Only the photos trade places. Contrast and the other adjustments stay with the panel, while the
// fit is dropped because it belonged to the previous photo.
TEST_F(PageItemTest, SwapPhotosKeepsAdjustmentsWithTheirPanels)
{
    auto page = NewPage();
    auto other = NewPage();
    CPhotoPanel *left = page->Layout().PanelAt(0);
    CPhotoPanel *right = page->Layout().PanelAt(1);
    left->SetPhoto(photoA);
    left->SetContrast(40);
    right->SetPhoto(photoB);
    // These flags are put in the state of a drawn, saved page, so the swap's effect on them can be
    // seen.
    left->SetSourceCalced(true);
    page->SetUseCanvasDirectly(true);
    page->SetSettingsChanged(false);

    page->SwapPhotos(left, right);
    EXPECT_EQ(left->PhotoPath(), photoB);
    EXPECT_EQ(right->PhotoPath(), photoA);
    EXPECT_EQ(left->Contrast(), 40);
    EXPECT_FALSE(right->IsAdjusted());
    EXPECT_FALSE(left->IsSourceCalced());
    EXPECT_FALSE(page->UseCanvasDirectly());
    EXPECT_TRUE(page->SettingsChanged());
    // Both photos are still used once, so a swap leaves the counts as they were.
    EXPECT_EQ(CPhotoReferenceCount::UseCount(photoA), 1);
    EXPECT_EQ(CPhotoReferenceCount::UseCount(photoB), 1);

    // The same panel twice, a missing one, or one of another page: nothing.
    page->SetUseCanvasDirectly(true);
    page->SwapPhotos(left, left);
    page->SwapPhotos(left, nullptr);
    // Both panels have to belong to the page the swap is called on.
    page->SwapPhotos(left, other->Layout().PanelAt(0));
    EXPECT_EQ(left->PhotoPath(), photoB);
    EXPECT_TRUE(page->UseCanvasDirectly());
}

// Erasing is confirmed first: No leaves photo and selection alone, while Yes clears the photo, its
// adjustments, its reference and the selection.
TEST_F(PageItemTest, ErasePanelAsksFirst)
{
    CRecordingPrompt prompt;
    auto page = NewPage();
    CPhotoPanel *left = page->Layout().PanelAt(0);
    left->SetPhoto(photoA);
    left->SetBrightness(5);
    page->SelectPanel(left);

    // Just the first question gets No; with the queue empty, the next is answered Yes.
    prompt.answers = {PromptAnswer::No};
    page->ErasePanel(left);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "Are your sure to erase the panel, the photo in this panel will be cleared");
    EXPECT_EQ(prompt.messages[0].caption, "Pagora");
    EXPECT_EQ(prompt.messages[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(left->PhotoPath(), photoA);
    EXPECT_EQ(page->SelectedPanel(), left);

    page->ErasePanel(left); // answered Yes
    EXPECT_FALSE(left->HasPhoto());
    EXPECT_FALSE(left->IsAdjusted());
    EXPECT_EQ(CPhotoReferenceCount::UseCount(photoA), 0);
    EXPECT_EQ(page->SelectedPanel(), nullptr);
}

// A page compares its settings with the project's and reacts according to what differs. Margin and
// colour changes need a new drawing but keep the crop; a new page or frame size also requires the
// photos to be fitted again.
TEST_F(PageItemTest, ApplyProjectSettingsRefitsOnlyForSizeChanges)
{
    auto page = NewPage({QSize(800, 1000), 5, 2, 0xFFFFFFFF, 0xFFFFFFFF}); // the project's own
    CPhotoPanel *left = page->Layout().PanelAt(0);
    // No drawing takes place here; the flags are set by hand to stand for a fitted and stored
    // page.
    left->SetSourceCalced(true);
    page->SetUseCanvasDirectly(true);
    page->SetSettingsChanged(false);

    page->ApplyProjectSettings(project); // nothing differs
    EXPECT_TRUE(page->UseCanvasDirectly());
    // Without a difference the owner is not asked to select the page either.
    EXPECT_TRUE(owner.selections.isEmpty());
    const int notifications = owner.notifications;

    project.SetPanelMargin(7);
    project.SetFrameColor(0xFF102030);
    page->ApplyProjectSettings(project);
    EXPECT_EQ(page->PannelMargin(), 7);
    EXPECT_EQ(page->FrameColor(), 0xFF102030u);
    // The margin changes the panel's size a little, yet the visible part chosen for the photo is
    // kept.
    EXPECT_TRUE(left->IsSourceCalced()); // the crop stays
    EXPECT_FALSE(page->UseCanvasDirectly());
    EXPECT_TRUE(page->SettingsChanged());
    // Two settings changed, but the page is selected and the owner notified once for the whole
    // call.
    EXPECT_EQ(owner.selections, QStringList{page->Path()});
    EXPECT_EQ(owner.notifications, notifications + 1);

    project.SetPageHeight(900);
    page->ApplyProjectSettings(project);
    EXPECT_EQ(page->PageSize(), QSize(800, 900));
    EXPECT_FALSE(left->IsSourceCalced()); // fitted anew

    // Set again, because the height change has just cleared it; otherwise the last check would
    // prove nothing.
    left->SetSourceCalced(true);
    project.SetFrameSize(9);
    page->ApplyProjectSettings(project);
    EXPECT_FALSE(left->IsSourceCalced());
}

// A layout of the given panels, each {left, top, width, height}.
std::unique_ptr<CLayout> LayoutOf(quint32 id, std::initializer_list<std::array<const char *, 4>> panels)
{
    auto layout = std::make_unique<CLayout>();
    layout->SetId(id);
    for (const auto &edges : panels) {
        auto panel = std::make_unique<CPanelGeometry>();
        const char *const names[] = {"left", "top", "width", "height"};
        for (int i = 0; i < 4; ++i)
            panel->SetAttribute(names[i], edges[size_t(i)]);
        layout->AppendPanel(std::move(panel));
    }
    return layout;
}

// Applying a layout carries over the photo together with its rotation, adjustments and visible
// part. The result is the number of photos for which the new layout has no panel.
TEST_F(PageItemTest, ApplyLayoutMovesThePhotosWithHowTheyAreShown)
{
    auto page = NewPage();
    const FloatRect tall = page->Layout().PanelAt(0)->PanelRect(10, 5, 800, 600);
    CPhotoPanel *first = page->Layout().PanelAt(0);
    first->SetPhoto(photoA);
    // Fitted to 382.5 x 570, the photo shows its full height of 48 and about 32 of its 64 pixels
    // of width, which leaves room for the pan.
    first->FitSource(tall.width, tall.height, 64, 48);
    ASSERT_TRUE(first->Pan(-5, 0)); // moved right of the middle
    first->SetRotate(90);
    first->SetContrast(40);
    first->SetHue(-10);
    // Taken after the pan, as the reference for both blocks below.
    const FloatRect shownPart = first->SourcePart();
    page->Layout().PanelAt(1)->SetPhoto(photoB);
    page->SelectPanel(first);
    page->SetLayoutChanged(false);

    {
        SCOPED_TRACE("the same shapes again: everything stays as it was");
        EXPECT_EQ(page->ApplyLayout(*layout), 0);
        ASSERT_EQ(page->Layout().PanelCount(), 2);
        EXPECT_EQ(page->PhotoPaths(), (QStringList{photoA, photoB}));
        // Looked up again, because a pointer taken before ApplyLayout may name a panel that it has
        // replaced.
        const CPhotoPanel *moved = page->Layout().PanelAt(0);
        EXPECT_EQ(moved->SourcePart(), shownPart);
        EXPECT_TRUE(moved->IsSourceCalced());
        EXPECT_FLOAT_EQ(moved->Rotate(), 90);
        EXPECT_FLOAT_EQ(moved->Contrast(), 40);
        EXPECT_FLOAT_EQ(moved->Hue(), -10);
        EXPECT_TRUE(moved->IsAdjusted());
        // Moving a photo must not count it twice.
        EXPECT_EQ(CPhotoReferenceCount::UseCount(photoA), 1);
        EXPECT_EQ(CPhotoReferenceCount::UseCount(photoB), 1);
    }
    {
        SCOPED_TRACE("one wide panel: the first photo moves, the second is left over");
        // Selected again on purpose, so the null selection afterwards comes from the layout
        // change.
        page->SelectPanel(page->Layout().PanelAt(0));
        page->SetLayoutChanged(false);
        const auto single = LayoutOf(7, {{"0", "0", "1", "1"}});
        // Two photos for one panel: the second is left over, so the result is 1 and its reference
        // is given back.
        EXPECT_EQ(page->ApplyLayout(*single), 1);
        ASSERT_EQ(page->Layout().PanelCount(), 1);
        EXPECT_EQ(page->Layout().Id(), 7u);
        EXPECT_EQ(page->SelectedPanel(), nullptr);
        EXPECT_TRUE(page->LayoutChanged());
        const CPhotoPanel *moved = page->Layout().PanelAt(0);
        EXPECT_EQ(moved->PhotoPath(), photoA);
        EXPECT_FLOAT_EQ(moved->Rotate(), 90);
        EXPECT_FLOAT_EQ(moved->Contrast(), 40);
        // Fitted to the wide shape around the middle of the part shown.
        const FloatRect wide = moved->PanelRect(10, 5, 800, 600);
        const FloatRect part = moved->SourcePart();
        EXPECT_NEAR(part.width / part.height, float(int(wide.width)) / float(int(wide.height)), 0.01);
        EXPECT_GE(part.x, 0);
        EXPECT_LE(part.x + part.width, 64.001f);
        // The panel is 780 x 580, a ratio of 1.345 against the photo's 64 / 48 = 1.333, so up to
        // the full width of 64 can show instead of about 32.
        EXPECT_GT(part.width, shownPart.width);
        EXPECT_EQ(CPhotoReferenceCount::UseCount(photoA), 1);
        EXPECT_EQ(CPhotoReferenceCount::UseCount(photoB), 0);
    }
}

// Photos are matched to panels by shape and not by position, so here the two change places.
TEST_F(PageItemTest, ApplyLayoutPutsEachPhotoInAPanelOfItsShape)
{
    auto page = NewPage();
    const QString portrait = project.PhotosFolder() + QStringLiteral("tall.png");
    // 30 x 60 gives a ratio of 0.5, against 1.33 for the other photo.
    QImage tall(30, 60, QImage::Format_RGB32);
    tall.fill(Qt::green);
    ASSERT_TRUE(tall.save(portrait));
    // Never drawn: the photo's shape comes from its file.
    page->Layout().PanelAt(0)->SetPhoto(portrait);
    page->Layout().PanelAt(1)->SetPhoto(photoA);
    // A wide band across the top, a tall panel below on the left.
    const auto mixed = LayoutOf(9, {{"0", "0", "1", "0.3"}, {"0", "0.3", "0.3", "0.7"}});
    EXPECT_EQ(page->ApplyLayout(*mixed), 0);
    // The band is 780 x 174 and the panel below 234 x 406, so the wide photo goes first and the
    // tall one second. Paths are listed in panel order.
    EXPECT_EQ(page->PhotoPaths(), (QStringList{photoA, portrait}));
}

// While a page is active its rendering sits in the canvas cache. Deactivation empties the caches
// and leaves the snapshot file, and activation reads that file back without drawing the page.
TEST_F(PageItemTest, ActivationMovesTheRenderingBetweenCanvasCacheAndSnapshot)
{
    auto page = NewPage();
    page->Layout().PanelAt(0)->SetPhoto(photoA);
    canvas.page = page.get();
    page->SetActive(true);
    EXPECT_TRUE(page->IsActive());
    canvas.RedrawNow(); // the canvas paints the page: cache filled, snapshot written
    ASSERT_TRUE(CPageRenderer::CanvasCache().IsValid());
    // A deep copy, independent of the cache, which deactivation releases.
    const QImage shown = CPageRenderer::CanvasCache().Image().copy();
    EXPECT_TRUE(CImageCache::Instance().Contains(photoA));

    page->SetActive(false);
    EXPECT_FALSE(page->IsActive());
    // The cache was valid when the page was left, so the snapshot is known to match it.
    EXPECT_TRUE(page->UseCanvasDirectly());
    EXPECT_FALSE(CPageRenderer::CanvasCache().IsValid());
    EXPECT_EQ(CImageCache::Instance().Count(), 0);
    QFile snapshot(page->Path());
    ASSERT_TRUE(snapshot.open(QIODevice::ReadOnly));
    // "BM" is the signature at the start of a Windows bitmap file.
    EXPECT_EQ(snapshot.read(2), QByteArray("BM"));
    // Closed before the page is activated again, as the page then reads the same file.
    snapshot.close();

    page->SetActive(true);
    ASSERT_TRUE(CPageRenderer::CanvasCache().IsValid());
    EXPECT_TRUE(page->UseCanvasDirectly());
    // QImage comparison also looks at the pixel format, so both sides are converted to the same
    // one first.
    EXPECT_EQ(CPageRenderer::CanvasCache().Image().convertToFormat(QImage::Format_RGB32),
              shown.convertToFormat(QImage::Format_RGB32));

    // Activating the active page again does not read the snapshot again.
    CPageRenderer::CanvasCache().Release();
    page->SetActive(true);
    EXPECT_FALSE(CPageRenderer::CanvasCache().IsValid());

    // Without a valid cache, deactivation leaves the page to be drawn anew.
    page->SetActive(false);
    EXPECT_FALSE(page->UseCanvasDirectly());
}

TEST_F(PageItemTest, RemoveFilesDeletesTheSnapshotAndReleasesThePhotos)
{
    auto page = NewPage();
    page->Layout().PanelAt(0)->SetPhoto(photoA);
    // The same photo in both panels makes two references, and both have to be released.
    page->Layout().PanelAt(1)->SetPhoto(photoA);
    // The page was never drawn, so the cache is filled by hand to make its release visible.
    CPageRenderer::CanvasCache().CreateSolid(10, 10, 0xFFFFFFFF);
    ASSERT_TRUE(QFileInfo::exists(page->Path()));

    page->RemoveFiles();
    EXPECT_FALSE(QFileInfo::exists(page->Path()));
    EXPECT_FALSE(CPageRenderer::CanvasCache().IsValid());
    EXPECT_EQ(CPhotoReferenceCount::UseCount(photoA), 0);
    EXPECT_TRUE(QFileInfo::exists(photoA)); // photos are the project's to purge
}

TEST_F(PageItemTest, RotatingAPhotoRedrawsWithThePanelSelected)
{
    auto page = NewPage();
    canvas.page = page.get();
    CPhotoPanel *left = page->Layout().PanelAt(0);
    CPhotoPanel *right = page->Layout().PanelAt(1);
    left->SetPhoto(photoA);
    // The panel selected is not the one being rotated, which shows that the selection survives the
    // redraw.
    page->SelectPanel(right);
    page->SetUseCanvasDirectly(true);
    const int redraws = canvas.redraws;

    // Turns the image file itself, not just the way the panel shows it, and then redraws once.
    left->RotatePhotoFile(*page, true);
    EXPECT_EQ(canvas.redraws, redraws + 1);
    EXPECT_EQ(page->SelectedPanel(), right); // restored after the redraw
    // Loaded from disk again: 64 x 48 has become 48 x 64.
    EXPECT_EQ(QImage(photoA).size(), QSize(48, 64));
    // The redraw fitted the turned photo again.
    EXPECT_TRUE(left->IsSourceCalced());
    EXPECT_EQ(left->PhotoWidth(), 48);

    // A photo that is gone stays in its panel: it may come back.
    right->SetPhoto(project.PhotosFolder() + "gone.png");
    right->RotatePhotoFile(*page, false);
    EXPECT_EQ(right->PhotoPath(), project.PhotosFolder() + "gone.png");
}
