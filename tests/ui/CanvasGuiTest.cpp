// The page canvas under a real X server: photos dropped from the photo list
// land in the panel under the drop point (a 400 x 500 canvas over an
// 800 x 1000 page), Alt-drag swaps photos, panning, Delete, the context
// menu, text notes, refusal of foreign drags, and a screenshot of a page.

#include <functional>
#include <memory>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "page/CPageRenderer.h"
#include "page/CWText.h"
#include "tests/support/Wait.h"
#include "tests/ui/CanvasTestSupport.h"

using namespace editing_test;

namespace {

// Compared in full with the recorded prompt text, so this has to match the program's wording
// letter for letter.
const char kEraseQuestion[] =
    "Are your sure to erase the panel, the photo in this panel will be cleared";

} // namespace

// A test starts with layout 13 on one selected page, four photos in rows 0 to 3 of the photo list,
// and the window shown. Input goes to the widgets as QTest events or direct calls, and results are
// read back from the page's panels and widgets.
class CanvasFixture : public testing::Test {
protected:
    CanvasFixture() : app(EnsureApplication())
    {
        // Set before the page is added further down. The tests address panels 0, 1 and 2 of layout
        // 13 without applying it themselves.
        SetLastSpecifiedLayout(ScopedConfig::Layout(13));
        ui.window.show();
        ui.window.activateWindow();
        // Key events and the focus check need an active window. EXPECT is used because the ASSERT
        // macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&ui.window));
        const QRgb colours[] = {0xFFD04030, 0xFF30A050, 0xFF3060D0, 0xFFE0B020};
        // Photos 0 to 2 are 600 x 450. Photo 3 is a 1200 x 300 strip, so that a panel showing it
        // has a lot of hidden width to pan through.
        for (int i = 0; i < 4; ++i) {
            const QString photo = MakePhoto(project.Folder(), QStringLiteral("photo%1.png").arg(i),
                                            i == 3 ? QSize(1200, 300) : QSize(600, 450), colours[i]);
            // Row i has to hold photo i, because the tests use one index both for the list entry
            // and for its expected colour.
            EXPECT_EQ(ui.photos->AddItem(photo), i);
        }
        EXPECT_EQ(ui.pages->AddItem(project.project.NewPagePath()), 0);
    }
    // The list keeps the file path as the entry's text, so the result can be compared directly
    // with a panel's PhotoPath().
    QString Photo(int index) const { return ui.photos->GetText(index); }

    // A real mouse drag of photo list entry item onto the canvas, released at
    // target (canvas coordinates); duringDrag runs while the drag is on.
    // True when the release happened.
    bool DragListEntryToCanvas(int item, const QPoint &target, const std::function<void()> &duringDrag = {})
    {
        // The list is a scroll area: its mouse input arrives at the viewport, and ItemRect is used
        // here in the viewport's coordinates.
        QWidget *list = ui.photos->viewport();
        const QPoint from = ui.photos->ItemRect(item).center();
        bool released = false;
        // Armed before the press, because a drag started by the mouse move runs its own event loop
        // and may not return until the drop. The release therefore has to come from a timer that
        // fires inside that loop.
        QTimer::singleShot(200, ui.canvas, [&] {
            if (duringDrag)
                duringDrag();
            // Two moves, so that the pointer is already travelling over the canvas when it reaches
            // the target: for (350, 420) it passes (345, 415) first.
            QTest::mouseMove(ui.canvas, target - QPoint(5, 5));
            QTest::mouseMove(ui.canvas, target);
            QTest::mouseRelease(ui.canvas, Qt::LeftButton, {}, target);
            released = true;
        });
        // Escape cancels a drag that is still running after five seconds, so a lost release ends
        // in a failed test and not in a hang. The canvas is the timer's context object, so the
        // timer is dropped if the window is destroyed earlier.
        QTimer::singleShot(5000, ui.canvas, [&] { QTest::keyClick(ui.canvas, Qt::Key_Escape); });
        QTest::mousePress(list, Qt::LeftButton, {}, from);
        // 30 pixels is well beyond Qt's default start distance of 10, so the press turns into a
        // drag and not a click.
        QTest::mouseMove(list, from + QPoint(-30, 0));
        return QTest::qWaitFor([&] { return released; }, 6000);
    }

    // The order of these members matters. They are built from top to bottom, so the application,
    // the configuration and the project exist before the widgets that use them. They are destroyed
    // in reverse, so the window and its pages go while the project and the layouts still exist.
    QApplication *app;
    ScopedConfig config;
    TestProject project;
    CRecordingPrompt prompt;
    EditingWindow ui{project.project};
};

TEST_F(CanvasFixture, APhotoDroppedFromTheListLandsInThePanelUnderThePointInPagePixels)
{
    ASSERT_TRUE(config.ok && project.ok);
    ASSERT_EQ(ui.canvas->CurrentPage(), ui.Page());
    ASSERT_EQ(ui.canvas->size(), QSize(400, 500));
    // Panels on the page: 0 left half, 1 right top, 2 right bottom. A point
    // taken as page pixels without scaling would land in panel 0 each time.
    struct Case {
        QPoint canvasPoint;
        int photo;
        int panel;
    };
    // The canvas shows the page at half size, so points double: (390, 100) becomes (780, 200),
    // right of 400 and above 500, which is panel 1. (300, 400) becomes (600, 800), panel 2. (199,
    // 499) becomes (398, 998), just left of the border, panel 0.
    const Case cases[] = {{{390, 100}, 0, 1}, {{300, 400}, 1, 2}, {{199, 499}, 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvasPoint.x() << "," << c.canvasPoint.y());
        // The first pass relies on the selection left by adding the photos, as no SetCurSel has
        // run yet. The temporary that owns the data lives to the end of the full expression, so
        // the pointer stays valid during the call.
        EXPECT_EQ(ui.canvas->DragOverAt(std::unique_ptr<QMimeData>(ui.photos->CreateDragData()).get(),
                                        c.canvasPoint),
                  Qt::CopyAction);
        EXPECT_TRUE(ui.DropPhoto(c.photo, c.canvasPoint));
        EXPECT_EQ(ui.Panel(c.panel)->PhotoPath(), Photo(c.photo));
        // A drop also selects the panel it fills.
        EXPECT_EQ(ui.Page()->SelectedPanel(), ui.Panel(c.panel));
    }
    EXPECT_TRUE(ui.canvas->hasFocus());
    // The last canvas pixel, scaled by 800/400 and 1000/500, must still fall inside the page: 399
    // * 2 = 798 and 499 * 2 = 998.
    EXPECT_EQ(CImageViewWnd::ToPagePoint(QPoint(399, 499), QSize(400, 500), QSize(800, 1000)),
              QPoint(798, 998));

    // Without a selected photo the drop is taken but changes nothing.
    ui.photos->SetCurSel(-1);
    std::unique_ptr<QMimeData> none(ui.photos->CreateDragData());
    // With the selection at -1 there is no entry to describe, and the result is a null pointer,
    // not an empty data object.
    EXPECT_EQ(none, nullptr);
}

TEST_F(CanvasFixture, ARealDragFromThePhotoListFillsThePanelUnderTheRelease)
{
    // (350, 420) on the canvas is (700, 840) on the page, in the right half and below the middle.
    EXPECT_TRUE(DragListEntryToCanvas(1, QPoint(350, 420))); // right bottom panel
    // The release being sent does not mean the drop has been handled, so the result is polled for
    // up to two seconds. The plain comparison after it prints both paths if the wait fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.Panel(2)->PhotoPath() == Photo(1); }, 2000));
    EXPECT_EQ(ui.Panel(2)->PhotoPath(), Photo(1));
    EXPECT_FALSE(ui.Panel(0)->HasPhoto());
    EXPECT_FALSE(ui.Panel(1)->HasPhoto());
    // The photo list itself did not move anything.
    EXPECT_EQ(ui.photos->GetCurSel(), 1);
    EXPECT_EQ(ui.photos->GetCount(), 4);
}

TEST_F(CanvasFixture, APhotoAddedWhileAnotherIsDraggedDoesNotTakeItsPlace)
{
    // An import goes on while the user drags a photo onto the page.
    const QString late = MakePhoto(project.Folder(), QStringLiteral("late.png"), QSize(300, 200), 0xFF808080);
    // QueueItem runs between the press and the release and reports row 4, after the fixture's rows
    // 0 to 3. The drop must still deliver the photo that was under the press, although the list
    // changed during the drag.
    EXPECT_TRUE(DragListEntryToCanvas(0, QPoint(100, 250), // left panel
                                      [&] { EXPECT_EQ(ui.photos->QueueItem(late), 4); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.Panel(0)->HasPhoto(); }, 2000));
    EXPECT_EQ(ui.Panel(0)->PhotoPath(), Photo(0));
    EXPECT_EQ(ui.photos->GetCount(), 5);
}

TEST_F(CanvasFixture, DragsFromAnotherProcessOrAGoneListAreRefused)
{
    ui.photos->SetCurSel(0);
    // Made while photo 0 is selected and a page is open, and kept for the last check, where the
    // missing page is the reason for the refusal.
    std::unique_ptr<QMimeData> own(ui.photos->CreateDragData());
    const QByteArray payload = own->data(dragformat::kDropObject);
    // Another process: same token, another process id.
    auto foreign = std::make_unique<QMimeData>();
    // Only the process id differs from a payload of our own list. The token is real, so a refusal
    // here shows that the id is checked too.
    foreign->setData(dragformat::kDropObject,
                     dragformat::MakePayload(QCoreApplication::applicationPid() + 1,
                                             dragformat::TokenOfPayload(payload)));
    EXPECT_EQ(ui.canvas->DragEnterAt(foreign.get(), QPoint(100, 100)), Qt::IgnoreAction);
    EXPECT_EQ(ui.canvas->DragOverAt(foreign.get(), QPoint(100, 100)), Qt::IgnoreAction);
    EXPECT_FALSE(ui.canvas->DropAt(foreign.get(), QPoint(100, 100)));

    // A list that no longer exists.
    std::unique_ptr<QMimeData> stale;
    {
        // The list dies at the end of this block while its drag data lives on in stale. That
        // payload carries the right process id but names a list that has been destroyed.
        CImageListBox gone;
        gone.resize(190, 300);
        ASSERT_EQ(gone.AddItem(Photo(0)), 0);
        stale.reset(gone.CreateDragData());
    }
    EXPECT_EQ(ui.canvas->DragEnterAt(stale.get(), QPoint(100, 100)), Qt::IgnoreAction);
    EXPECT_FALSE(ui.canvas->DropAt(stale.get(), QPoint(100, 100)));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ui.Panel(i)->HasPhoto()) << i;

    // Without a page nothing is accepted, even our own drag.
    ui.canvas->SetCurrentPage(nullptr);
    EXPECT_EQ(ui.canvas->DragEnterAt(own.get(), QPoint(100, 100)), Qt::IgnoreAction);
    EXPECT_FALSE(ui.canvas->DropAt(own.get(), QPoint(100, 100)));
}

TEST_F(CanvasFixture, AltDragSwapsTwoPhotosAndEachPanelKeepsItsAdjustments)
{
    ASSERT_TRUE(ui.DropPhoto(0, QPoint(300, 100)));  // panel 1
    ASSERT_TRUE(ui.DropPhoto(1, QPoint(300, 400)));  // panel 2
    // One adjustment is changed on each panel, and a different one, so a value that travelled with
    // its photo would show up on the wrong panel.
    ui.Panel(1)->SetBrightness(12);
    ui.Panel(2)->SetContrast(45);

    const QPoint from(300, 100), onto(300, 400);
    bool released = false;
    // As with a drag from the list, the moves and the release are queued before the press, to be
    // delivered while the drag is running. Each synthetic event carries its own modifiers, so Alt
    // is passed every time.
    QTimer::singleShot(200, ui.canvas, [&] {
        QTest::mouseMove(ui.canvas, onto - QPoint(0, 8), Qt::AltModifier);
        QTest::mouseMove(ui.canvas, onto, Qt::AltModifier);
        QTest::mouseRelease(ui.canvas, Qt::LeftButton, Qt::AltModifier, onto);
        released = true;
    });
    QTimer::singleShot(5000, ui.canvas, [&] { QTest::keyClick(ui.canvas, Qt::Key_Escape); });
    QTest::mousePress(ui.canvas, Qt::LeftButton, Qt::AltModifier, from);
    // 25 pixels passes the start distance, and (300, 125) is still inside panel 1, which ends at y
    // = 250 on the canvas.
    QTest::mouseMove(ui.canvas, from + QPoint(0, 25), Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return released; }, 6000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.Panel(1)->PhotoPath() == Photo(1); }, 2000));
    EXPECT_EQ(ui.Panel(1)->PhotoPath(), Photo(1));
    EXPECT_EQ(ui.Panel(2)->PhotoPath(), Photo(0));
    EXPECT_FLOAT_EQ(ui.Panel(1)->Brightness(), 12);
    EXPECT_FLOAT_EQ(ui.Panel(1)->Contrast(), CPhotoPanel::kNeutralContrast);
    EXPECT_FLOAT_EQ(ui.Panel(2)->Contrast(), 45);
    EXPECT_FLOAT_EQ(ui.Panel(2)->Brightness(), CPhotoPanel::kNeutralBrightness);
    // The selection ends on the panel that received the drop, not on the one where the drag began.
    EXPECT_EQ(ui.Page()->SelectedPanel(), ui.Panel(2));
}

TEST_F(CanvasFixture, SwapDropsOnTheSourceItselfOrAnEmptySpotChangeNothing)
{
    // On the 400 pixel wide canvas the panels cover x from 0 to 160 and from 240 to 400, so x =
    // 200 lies in the gap.
    ui.Page()->ApplyLayout(*ScopedConfig::Layout(21)); // two panels with a gap
    ASSERT_TRUE(ui.DropPhoto(0, QPoint(50, 100)));
    ASSERT_TRUE(ui.DropPhoto(1, QPoint(350, 100)));
    CPhotoPanel *left = ui.Panel(0);
    std::unique_ptr<CDragToken> token;
    // CreateSwapData hands back a token through its second argument. The payload can be resolved
    // only while that token exists, so it is held here for the whole imitated drag.
    std::unique_ptr<QMimeData> data(ui.canvas->CreateSwapData(left, token));

    // Entering needs a photo under the pointer; moving on needs a panel.
    EXPECT_EQ(ui.canvas->DragEnterAt(data.get(), QPoint(200, 100)), Qt::IgnoreAction);
    EXPECT_EQ(ui.canvas->DragOverAt(data.get(), QPoint(200, 100)), Qt::IgnoreAction);
    EXPECT_EQ(ui.canvas->DragEnterAt(data.get(), QPoint(350, 100)), Qt::CopyAction);

    // True means that the drop was recognised and dealt with, not that photos were swapped. A
    // payload that cannot be resolved gives false, as at the end of this test.
    EXPECT_TRUE(ui.canvas->DropAt(data.get(), QPoint(200, 100))); // the gap
    EXPECT_TRUE(ui.canvas->DropAt(data.get(), QPoint(50, 300)));  // itself
    EXPECT_EQ(ui.Panel(0)->PhotoPath(), Photo(0));
    EXPECT_EQ(ui.Panel(1)->PhotoPath(), Photo(1));

    // Once the drag is over its payload names nothing.
    token.reset();
    // The same point was accepted on entering before, so the destroyed token is what makes the
    // difference.
    EXPECT_FALSE(ui.canvas->DropAt(data.get(), QPoint(350, 100)));
    EXPECT_EQ(ui.Panel(1)->PhotoPath(), Photo(1));
}

TEST_F(CanvasFixture, PanningMovesThePhotoAlongOneAxisAndStopsAtItsEdge)
{
    ui.Page()->ApplyLayout(*ScopedConfig::Layout(11)); // one full panel
    ASSERT_TRUE(ui.DropPhoto(3, QPoint(200, 250)));  // a 1200 x 300 panorama
    CPhotoPanel *panel = ui.Panel(0);
    ASSERT_TRUE(panel->DragFlag()); // wider than the panel: moves sideways
    // The visible part is given in photo pixels. The panel is 800 x 1000 and the photo four times
    // as wide as high, so the full height is shown, y is 0, and the surplus lies at the sides.
    const FloatRect start = panel->SourcePart();
    ASSERT_GT(start.x, 0);
    EXPECT_EQ(start.y, 0);

    QPoint at(200, 250);
    QTest::mousePress(ui.canvas, Qt::LeftButton, {}, at);
    ASSERT_TRUE(ui.Page()->IsPanning());
    // The vertical 40 must be ignored. The horizontal 30 moves the visible part by 30 photo
    // pixels, one for one; the sign is left open by comparing the absolute difference.
    at += QPoint(30, 40);
    QTest::mouseMove(ui.canvas, at);
    FloatRect moved = panel->SourcePart();
    EXPECT_FLOAT_EQ(std::abs(moved.x - start.x), 30);
    EXPECT_EQ(moved.y, start.y);
    EXPECT_EQ(moved.width, start.width);
    EXPECT_EQ(moved.height, start.height);

    // Far beyond the edge, in steps: it stops with the photo's edge at the
    // panel's edge, and never moves up or down.
    for (int i = 0; i < 20; ++i) {
        // Twenty steps of 100 add up to 2000, more than the whole photo's 1200 pixels, so the
        // limit is reached whatever the starting offset. The pointer leaves the canvas on the way,
        // and the pan has to go on regardless.
        at += QPoint(100, -60);
        QTest::mouseMove(ui.canvas, at);
    }
    moved = panel->SourcePart();
    // Either edge is accepted, as the test does not fix which way the photo moves: x is 0 at the
    // left edge, and x + width is 1200 at the right one.
    EXPECT_TRUE(moved.x == 0 || moved.x + moved.width == 1200) << moved.x;
    EXPECT_EQ(moved.y, 0);
    QTest::mouseRelease(ui.canvas, Qt::LeftButton, {}, at);
    EXPECT_FALSE(ui.Page()->IsPanning());
}

TEST_F(CanvasFixture, DeleteRemovesTheCurrentNoteAtOnceAndAsksBeforeErasingAPanel)
{
    ASSERT_TRUE(ui.DropPhoto(0, QPoint(100, 250)));
    // A note, made current by a click on it.
    ui.canvas->OnCommand(CPageItem::kCommandInsertText);
    // The command only arms the insertion, and this click places the note. The next click, 5
    // pixels further in, falls on the note and makes it current.
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_EQ(ui.Page()->Widgets().Count(), 1);
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(45, 45));
    ASSERT_NE(ui.Page()->Widgets().Current(), nullptr);
    // A panel with a photo lies under the note, yet the current note takes the key: no question is
    // asked and the photo stays.
    QTest::keyClick(ui.canvas, Qt::Key_Delete);
    EXPECT_EQ(ui.Page()->Widgets().Count(), 0);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(ui.Panel(0)->HasPhoto());

    // The selected panel with a photo: the question, answered No, then Yes.
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(100, 250));
    ASSERT_EQ(ui.Page()->SelectedPanel(), ui.Panel(0));
    prompt.answers = {PromptAnswer::No};
    QTest::keyClick(ui.canvas, Qt::Key_Delete);
    ASSERT_EQ(prompt.Texts(), QStringList{QString::fromLatin1(kEraseQuestion)});
    EXPECT_EQ(prompt.messages[0].buttons, PromptButtons::YesNo);
    EXPECT_TRUE(ui.Panel(0)->HasPhoto());
    // The one queued No has been used up. The test counts on the prompt letting the erase go ahead
    // when no answer is queued.
    QTest::keyClick(ui.canvas, Qt::Key_Delete);
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_FALSE(ui.Panel(0)->HasPhoto());

    // A held key repeats its press: one release, one question.
    ASSERT_TRUE(ui.DropPhoto(1, QPoint(100, 250)));
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(100, 250));
    prompt.answers = {PromptAnswer::No};
    // The last argument marks the event as an auto-repeat, which QTest::keyClick cannot do, so the
    // pair is built by hand. The message count must stay at the 2 reached above.
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(ui.canvas, &repeatPress);
    QApplication::sendEvent(ui.canvas, &repeatRelease);
    EXPECT_EQ(prompt.messages.size(), 2);
}

TEST_F(CanvasFixture, TheContextMenuEnablesOnlyWhatAppliesUnderThePointer)
{
    ASSERT_TRUE(ui.DropPhoto(0, QPoint(300, 100))); // panel 1 has a photo
    struct Seen {
        QStringList enabled;
    };
    QList<Seen> seen;
    // The handler below captures this by reference, so a new value set before a click applies to
    // the menu which that click opens.
    int choose = 0; // the command to pick in the next menu, 0 for none
    QObject::connect(ui.canvas, &CImageViewWnd::contextMenuAboutToShow, [&](QMenu *menu) {
        Seen s;
        QAction *pick = nullptr;
        // A lambda cannot name itself, so it is passed in as an argument to recurse into submenus.
        // Entries are gathered depth first in menu order, leaving out submenu titles and
        // separators, and the expected lists rely on that order.
        const auto collect = [&](QMenu *m, auto &&self) -> void {
            for (QAction *action : m->actions()) {
                if (action->menu())
                    self(action->menu(), self);
                else if (!action->isSeparator() && action->isEnabled())
                    s.enabled.append(action->text());
                // An action without data also converts to 0, so 0 has to be excluded or it would
                // match such actions.
                if (action->data().toInt() == choose && choose != 0)
                    pick = action;
            }
        };
        collect(menu, collect);
        seen.append(s);
        // An open menu can hold up the click that raised it, so the choice is made from a timer.
        // The timer runs after this handler has returned, hence the copies of menu and pick; with
        // the menu as context it is dropped if the menu is destroyed.
        QTimer::singleShot(100, menu, [menu, pick] {
            if (pick) {
                menu->setActiveAction(pick);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
    });

    QTest::mouseClick(ui.canvas, Qt::RightButton, {}, QPoint(100, 250)); // empty panel 0
    QTest::mouseClick(ui.canvas, Qt::RightButton, {}, QPoint(300, 100)); // photo in panel 1
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].enabled, QStringList{"Text"});
    EXPECT_EQ(seen[1].enabled, (QStringList{"Delete", "Text"}));
    // The right click selects the panel under the pointer as well as opening the menu.
    EXPECT_EQ(ui.Page()->SelectedPanel(), ui.Panel(1));

    // "Delete" on the photo asks before erasing it.
    choose = CPageItem::kCommandDelete;
    prompt.answers = {PromptAnswer::Yes};
    QTest::mouseClick(ui.canvas, Qt::RightButton, {}, QPoint(300, 100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompt.messages.size() == 1; }, 3000));
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(kEraseQuestion));
    EXPECT_FALSE(ui.Panel(1)->HasPhoto());

    // "Text", then a click: the note's top-left corner is at the click; over
    // the note every widget command is on.
    choose = CPageItem::kCommandInsertText;
    // This click only opens the menu and picks the command. The note's position comes from the
    // left click that follows.
    QTest::mouseClick(ui.canvas, Qt::RightButton, {}, QPoint(50, 60));
    ASSERT_TRUE(ui.Page()->IsInsertionPending());
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(120, 80));
    ASSERT_EQ(ui.Page()->Widgets().Count(), 1);
    const WidgetRect r = (*ui.Page()->Widgets().begin())->GetRect();
    EXPECT_EQ(QPoint(r.left, r.top), QPoint(120, 80));
    choose = 0;
    QTest::mouseClick(ui.canvas, Qt::RightButton, {}, QPoint(125, 85));
    // Five menus so far: two that were just closed, one for Delete, one for Text and this one,
    // which is therefore seen[4].
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[4].enabled, (QStringList{"Delete", "Bring To Front", "Send To Back", "Text", "Properties"}));
}

TEST_F(CanvasFixture, AComposedPageWithThreePhotosAndANoteLooksRight)
{
    project.project.SetFrameSize(8);
    project.project.SetPanelMargin(6);
    project.project.SetFrameColor(0xFF303030);
    // The page was created in the fixture with the old settings, so the changed ones have to be
    // passed on to it.
    ui.pages->Pages().ApplyProjectSettings(project.project);
    ASSERT_TRUE(ui.DropPhoto(0, QPoint(100, 250)));
    ASSERT_TRUE(ui.DropPhoto(1, QPoint(300, 100)));
    ASSERT_TRUE(ui.DropPhoto(2, QPoint(300, 400)));
    ui.canvas->OnCommand(CPageItem::kCommandInsertText);
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(230, 440));
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(100, 100)); // select panel 0
    ui.photos->SetCurSel(2);
    // Queued work has to finish before the canvas is grabbed and the thumbnail read, or they could
    // show an earlier state.
    ASSERT_TRUE(test_wait::RunQueuedWork());

    const QImage canvas = ui.canvas->grab().toImage();
    SaveArtifact(canvas, QStringLiteral("editing_composed_page.png"));
    SaveArtifact(ui.window.grab().toImage(), QStringLiteral("editing_lists_and_canvas.png"));
    // Each panel shows its photo's colour, the frame its own.
    EXPECT_EQ(canvas.pixelColor(3, 250), QColor(0x30, 0x30, 0x30));
    // MakePhoto darkens the left half of a photo, so the samples are taken right of each panel's
    // middle, where the plain colour shows: x = 150 in the left panel, x = 350 in the right ones.
    EXPECT_EQ(canvas.pixelColor(150, 250), QColor(0xD0, 0x40, 0x30));
    EXPECT_EQ(canvas.pixelColor(350, 150), QColor(0x30, 0xA0, 0x50));
    EXPECT_EQ(canvas.pixelColor(350, 320), QColor(0x30, 0x60, 0xD0));
    // The page list's thumbnail followed the page.
    const QImage thumb = ui.Page()->Thumbnail();
    ASSERT_FALSE(thumb.isNull());
    const QRect fitted = FittedRect(QRect(QPoint(0, 0), thumb.size()), QSize(400, 500));
    // The same spot as the canvas sample (150, 250): 150/400 is 3/8 of the width and 250/500 half
    // the height, measured inside the area the page occupies in the thumbnail.
    EXPECT_EQ(thumb.pixelColor(fitted.left() + fitted.width() * 3 / 8, fitted.top() + fitted.height() / 2),
              QColor(0xD0, 0x40, 0x30));
}

TEST_F(CanvasFixture, MovingOrResizingANoteLeavesNoOutlineWhereItWas)
{
    ASSERT_TRUE(ui.DropPhoto(0, QPoint(100, 250)));
    ui.canvas->OnCommand(CPageItem::kCommandInsertText);
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(40, 60));
    ASSERT_EQ(ui.Page()->Widgets().Count(), 1);
    CWidget *note = ui.Page()->Widgets().At(0);
    // Reads the note's rectangle on each call, so the result follows the note after it has been
    // moved.
    const auto centre = [&] {
        const QRect r = note->GetRect().ToQRect();
        return r.center();
    };
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, centre()); // selects it
    ASSERT_TRUE(note->IsSelected());

    // The canvas as it paints itself without any outline.
    const auto unmarked = [&] {
        QImage image(ui.canvas->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is filled with the window colour before the
        // canvas paints over it.
        image.fill(ui.canvas->palette().window().color());
        QPainter painter(&image);
        ui.canvas->DoPaint(&painter);
        return image;
    };
    const auto sameAt = [](const QImage &a, const QImage &b, const QRect &area) {
        // QRect's right() and bottom() are the last pixels inside, hence the inclusive loops. The
        // area has to lie within both images.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return false;
        return true;
    };

    const struct {
        const char *name;
        // A function and not a point, because the move changes where the corner for the resize
        // will be.
        std::function<QPoint()> grip;
        QPoint by;
    } drags[] = {
        {"move", centre, {60, 90}},
        {"resize", [&] { return note->GetRect().ToQRect().bottomRight() + QPoint(1, 1); }, {50, 40}},
    };
    for (const auto &drag : drags) {
        SCOPED_TRACE(drag.name);
        // One pixel wider on each side, to catch an outline drawn just outside the note. The later
        // comparison shrinks it again to get the exact old rectangle.
        const QRect old = note->GetRect().ToQRect().adjusted(-1, -1, 1, 1);
        const QPoint from = drag.grip();
        QTest::mousePress(ui.canvas, Qt::LeftButton, {}, from);
        // Multiplying before dividing makes the fourth step land exactly on the full distance: for
        // the move (15, 23), (30, 45), (45, 68), (60, 90), with halves rounded by QPoint.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(ui.canvas, from + drag.by * step / 4);
        EXPECT_FALSE(ui.canvas->Outlines().isEmpty()) << "an outline follows the drag";
        QTest::mouseRelease(ui.canvas, Qt::LeftButton, {}, from + drag.by);
        ASSERT_TRUE(test_wait::RunQueuedWork());
        ASSERT_NE(note->GetRect().ToQRect(), old.adjusted(1, 1, -1, -1)) << "the note changed";
        const QImage shown = ui.canvas->grab().toImage();
        EXPECT_TRUE(sameAt(shown, unmarked(), old)) << "an outline is left where the note was";
        // Four extra pixels around the new place, for marks that reach beyond the note's edge.
        EXPECT_TRUE(sameAt(shown, unmarked(), note->GetRect().ToQRect().adjusted(-4, -4, 4, 4)))
            << "an outline is left where the note is";
    }
}

TEST_F(CanvasFixture, AnEditedNoteGrowsToShowItsTextInsideThePage)
{
    ASSERT_TRUE(ui.DropPhoto(0, QPoint(100, 250)));
    ASSERT_TRUE(ui.DropPhoto(1, QPoint(300, 100)));
    const QString text = QStringLiteral(
        "Summer at the lake: we swam every morning, walked the shore at dusk and counted the "
        "boats coming home.");
    // Takes the place of the properties sheet, and returning true accepts the values. The hook is
    // static and refers to the local text, so it is cleared right after use.
    CWText::SetPropertiesEditor([&](CWTextProperties &values) {
        values.text = text;
        return true;
    });
    // Near the bottom right corner of the page.
    ui.canvas->OnCommand(CPageItem::kCommandInsertText);
    // Only 20 x 30 pixels remain between this point and the canvas corner, so a larger note has to
    // be shifted inwards to fit.
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(380, 470));
    ASSERT_EQ(ui.Page()->Widgets().Count(), 1);
    const CWidget *note = ui.Page()->Widgets().At(0);
    const QRect placed = note->GetRect().ToQRect();
    EXPECT_TRUE(ui.canvas->rect().contains(placed)) << "placed partly off the page";
    // The Text sheet, from the note's context menu.
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, placed.center());
    ui.canvas->OnCommand(CPageItem::kCommandProperties);
    CWText::SetPropertiesEditor(nullptr);
    ASSERT_EQ(static_cast<const CWText *>(note)->Text(), text);
    const QRect grown = note->GetRect().ToQRect();
    EXPECT_TRUE(ui.canvas->rect().contains(grown));
    // The long text has to wrap over several lines, so more than double the height is expected,
    // while the width must not shrink.
    EXPECT_GT(grown.height(), placed.height() * 2);
    EXPECT_GE(grown.width(), placed.width());
    ASSERT_TRUE(test_wait::RunQueuedWork());
    SaveArtifact(ui.canvas->grab().toImage(), QStringLiteral("editing_grown_note.png"));
}

// While a publish's workers copy the page's notes, a canvas resized by the
// window leaves them alone; they follow its size once the publish is over.
TEST_F(CanvasFixture, ANoteKeepsStillWhileAPublishReadsItAndFollowsTheCanvasAfter)
{
    ui.canvas->OnCommand(CPageItem::kCommandInsertText);
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_EQ(ui.Page()->Widgets().Count(), 1);
    const CWidget *note = ui.Page()->Widgets().At(0);
    const WidgetRect before = note->GetRect();
    const QSize size = ui.canvas->size();

    // Stands in for a running publish. The flag is static and outlives the window, so it has to be
    // switched off again within the test.
    CPageRenderer::SetPagesInUse(true);
    ui.canvas->resize(size * 2);
    EXPECT_EQ(note->GetRect().left, before.left);
    EXPECT_EQ(note->GetRect().right, before.right);
    CPageRenderer::SetPagesInUse(false);
    // repaint() paints at once, unlike update(), so the note has been fitted to the new size
    // before it is read. With the canvas doubled, a left edge of 40 should come to about 80; the
    // tolerance of 2 allows for rounding.
    ui.canvas->repaint();
    EXPECT_NEAR(note->GetRect().left, 2 * before.left, 2);
    EXPECT_NEAR(note->GetRect().right, 2 * before.right, 2);
}
