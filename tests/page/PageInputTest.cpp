/*
 * Drives one page through its mouse, keyboard and menu entry points and checks the effect on
 * photos, text notes and selection. An action usually spans several calls: MouseDown picks the
 * target, MouseMove pans and MouseUp finishes; an insert command waits for the next press; Delete
 * on a photo is armed by KeyDown and carried out by KeyUp. Points are canvas pixels, with the left
 * panel below x = 200 and the right one from there on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CPhotoReferenceCount.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/CWText.h"
#include "PageTestSupport.h"

namespace {

// One page of 800 x 1000 with two panels side by side, shown on a 400 x 500
// canvas; the left panel holds a wide photo.
class PageInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        // Counts and caches are shared between tests, so leftovers are cleared before anything is
        // counted or drawn.
        CPhotoReferenceCount::Clear();
        CImageCache::Instance().Clear();
        CPageRenderer::CanvasCache().Release();
        ASSERT_TRUE(project.Create(dir.path(), "Album"));
        CLayout layout;
        for (const char *left : {"0", "0.5"}) {
            auto panel = std::make_unique<CPanelGeometry>();
            panel->SetAttribute("left", left);
            panel->SetAttribute("width", "0.5");
            panel->SetAttribute("height", "1");
            layout.AppendPanel(std::move(panel));
        }
        owner.canvas = &canvas;
        // Frame and margin are 0, so the panels fill the canvas as 200 x 500 each and the points
        // in the tests need no offsets.
        page = CPageItem::Create(&layout, &owner, &project, project.NewPagePath(),
                                 owner.ThumbnailSize(), {QSize(800, 1000), 0, 0, 0xFF000000, 0xFFFFFFFF});
        ASSERT_NE(page, nullptr);
        owner.AppendKey(page->Path());
        canvas.page = page.get();

        QImage wide(400, 100, QImage::Format_RGB32);
        wide.fill(Qt::darkGreen);
        photo = project.PhotosFolder() + "wide.png";
        ASSERT_TRUE(wide.save(photo));
        left()->SetPhoto(photo);
        // Photo, canvas page and active state have to be in place before the redraw, since the
        // drag test starts from a fitted photo.
        page->SetActive(true);
        canvas.RedrawNow(); // fits the photo to the 200 x 500 panel on screen
    }
    void TearDown() override
    {
        page.reset();
        CPageRenderer::CanvasCache().Release();
        CImageCache::Instance().Clear();
    }

    CPhotoPanel *left() { return page->Layout().PanelAt(0); }
    CPhotoPanel *right() { return page->Layout().PanelAt(1); }

    QTemporaryDir dir;
    CKestrineProject project;
    CTestCanvas canvas;
    CTestOwner owner;
    std::unique_ptr<CPageItem> page;
    QString photo;
};

} // namespace

TEST_F(PageInputTest, DraggingASelectedPhotoPansItAlongItsDirection)
{
    // A 400 x 100 photo in a 200 x 500 panel: the full height shows, 40
    // pixels of width, centred at x = 180; it moves sideways.
    ASSERT_TRUE(left()->DragFlag());
    EXPECT_FLOAT_EQ(left()->SourcePart().x, 180);

    page->MouseDown(canvas.size, QPoint(50, 50), Qt::LeftButton);
    EXPECT_EQ(page->SelectedPanel(), left());
    EXPECT_TRUE(page->IsPanning());
    // The pan is taken in photo pixels: 10 to the left moves the visible part from 180 to 190,
    // although the photo is shown five times enlarged. The 40 down is ignored, because the full
    // height already shows.
    page->MouseMove(QPoint(40, 90)); // 10 left, 40 down
    EXPECT_FLOAT_EQ(left()->SourcePart().x, 190);
    EXPECT_FLOAT_EQ(left()->SourcePart().y, 0);
    EXPECT_EQ(canvas.cursor, Qt::SizeHorCursor);
    // 1040 further left would go far beyond the photo, so x stops at 400 - 40 = 360.
    page->MouseMove(QPoint(-1000, 90));
    EXPECT_FLOAT_EQ(left()->SourcePart().x, 360); // stops at the photo's right edge

    // Earlier steps may have notified too, so the release is measured against the count just
    // before it.
    const int notifications = owner.notifications;
    page->MouseUp(QPoint(-1000, 90));
    EXPECT_FALSE(page->IsPanning());
    EXPECT_EQ(canvas.cursor, Qt::ArrowCursor);
    EXPECT_EQ(owner.notifications, notifications + 1);
    // The pan was drawn into the canvas cache and written to the snapshot.
    EXPECT_TRUE(page->UseCanvasDirectly());

    // With Shift held, or on an empty panel, a press selects without panning.
    page->MouseDown(canvas.size, QPoint(50, 50), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(page->IsPanning());
    // This point is in the right panel, which has no photo to pan.
    page->MouseDown(canvas.size, QPoint(300, 50), Qt::LeftButton);
    EXPECT_EQ(page->SelectedPanel(), right());
    EXPECT_FALSE(page->IsPanning());
}

TEST_F(PageInputTest, TextNotesArePlacedAtTheClickAndDeletedWithoutAQuestion)
{
    // Never handed to the page: being alive is enough for it to receive the page's questions, so
    // it must exist before the first one.
    CRecordingPrompt prompt;
    // The command creates nothing yet; it waits for a press that gives the position.
    page->Command(CPageItem::kCommandInsertText);
    EXPECT_TRUE(page->IsInsertionPending());
    page->MouseMove(QPoint(5, 5));
    EXPECT_EQ(canvas.cursor, Qt::IBeamCursor);
    // The point lies over the left panel, but a pending insertion uses up the press before the
    // panels see it.
    page->MouseDown(canvas.size, QPoint(120, 200), Qt::LeftButton);
    EXPECT_FALSE(page->IsInsertionPending());
    ASSERT_EQ(page->Widgets().Count(), 1);
    EXPECT_EQ(page->Widgets().At(0)->GetRect().left, 120);
    EXPECT_EQ(page->Widgets().At(0)->GetRect().top, 200);
    EXPECT_EQ(static_cast<CWText *>(page->Widgets().At(0))->Text(), "Type in here");
    EXPECT_EQ(page->SelectedPanel(), nullptr); // the press did not reach the panels

    // A click on the note makes it current; Delete removes it at once.
    page->MouseDown(canvas.size, QPoint(125, 205), Qt::LeftButton);
    page->MouseUp(QPoint(125, 205));
    ASSERT_NE(page->Widgets().Current(), nullptr);
    page->KeyDown(Qt::Key_Delete);
    // Arming belongs to erasing a panel's photo; with a current note, Delete goes to the note
    // instead.
    EXPECT_FALSE(page->IsEraseArmed());
    page->KeyUp(Qt::Key_Delete);
    EXPECT_EQ(page->Widgets().Count(), 0);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(left()->PhotoPath(), photo);
}

TEST_F(PageInputTest, DeleteOnASelectedPhotoAsksBeforeErasing)
{
    CRecordingPrompt prompt;
    // One queued answer: the first question gets No, later ones get Yes.
    prompt.answers = {PromptAnswer::No};
    page->MouseDown(canvas.size, QPoint(50, 50), Qt::LeftButton);
    page->MouseUp(QPoint(50, 50));
    // KeyDown merely arms the erase; the question comes with KeyUp.
    page->KeyDown(Qt::Key_Delete);
    EXPECT_TRUE(page->IsEraseArmed());
    page->KeyUp(Qt::Key_Delete);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(left()->PhotoPath(), photo);

    page->KeyDown(Qt::Key_Delete);
    page->KeyUp(Qt::Key_Delete); // Yes
    EXPECT_FALSE(left()->HasPhoto());
    // Erasing also gives back the photo's reference.
    EXPECT_EQ(CPhotoReferenceCount::UseCount(photo), 0);
    // A key other than Delete only disarms.
    page->KeyUp(Qt::Key_A);
    // Still the two questions from the Delete presses, so the other key asked nothing.
    EXPECT_EQ(prompt.messages.size(), 2);
}

TEST_F(PageInputTest, ContextMenuEnablesWhatApplies)
{
    CRecordingPrompt prompt;
    // Preparing the menu also selects what lies under the point, so a command chosen afterwards
    // acts on it.
    const CPageItem::ContextMenuState empty = page->PrepareContextMenu(canvas.size, QPoint(300, 50));
    EXPECT_EQ(page->SelectedPanel(), right());
    EXPECT_FALSE(empty.deleteItem);
    EXPECT_FALSE(empty.bringToFront || empty.sendToBack || empty.properties);
    EXPECT_TRUE(empty.insertText);

    const CPageItem::ContextMenuState withPhoto = page->PrepareContextMenu(canvas.size, QPoint(50, 50));
    EXPECT_TRUE(withPhoto.deleteItem);
    // Properties and stacking order apply to widgets; a photo can just be deleted.
    EXPECT_FALSE(withPhoto.properties);
    page->Command(CPageItem::kCommandDelete); // asks, answered Yes
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_FALSE(left()->HasPhoto());

    // Each insertion needs its own command, because a press ends the pending state.
    page->Command(CPageItem::kCommandInsertText);
    page->MouseDown(canvas.size, QPoint(20, 20), Qt::LeftButton);
    page->Command(CPageItem::kCommandInsertText);
    page->MouseDown(canvas.size, QPoint(30, 30), Qt::LeftButton);
    const CPageItem::ContextMenuState onWidget = page->PrepareContextMenu(canvas.size, QPoint(35, 35));
    EXPECT_TRUE(onWidget.deleteItem && onWidget.bringToFront && onWidget.sendToBack &&
                onWidget.properties);
    CWidget *top = page->Widgets().Current();
    // The list runs from back to front, so the widget added last is at index 1 and is the one
    // picked.
    ASSERT_EQ(top, page->Widgets().At(1));
    page->Command(CPageItem::kCommandSendToBack);
    // The widget moves to index 0 and stays the current one.
    EXPECT_EQ(page->Widgets().IndexOf(page->Widgets().Current()), 0);
}
