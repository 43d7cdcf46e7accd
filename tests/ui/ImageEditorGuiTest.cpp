// The "Image Setting" sheet with the Image Editor page on a page whose
// selected panel shows a photo: the sliders' ranges and starting places,
// every slider move applied to the panel and redrawn on the canvas at once,
// "Default", OK keeping and Cancel undoing.

#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "app/CKestrineProject.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"
#include "page/IWidgetCanvas.h"
#include "ui/dialogs/CImageEditorPage.h"
#include "ui/dialogs/CPropertySheet.h"
#include "ui/dialogs/CTrackbarCtrl.h"
#include "WaitDialogTestSupport.h"

namespace {

// The canvas as the page sees it: records every immediate redraw with the
// panel's values at that moment.
class CRecordingCanvas final : public IWidgetCanvas {
public:
    QSize ClientSize() const override { return QSize(400, 300); }
    double LogicalDpiY() const override { return 96; }
    void Invalidate(bool) override {}
    void RedrawNow() override
    {
        // The count goes up even while page is still null; the panel's values are recorded only
        // once SetUp has linked the page.
        ++redraws;
        if (page) {
            // SetUp switches this flag on, so a false reading here means it was switched off
            // before the redraw was asked for.
            drewFromSnapshot = page->UseCanvasDirectly();
            if (const CPhotoPanel *panel = page->SelectedPanel())
                hueAtRedraw = panel->Hue();
        }
    }
    void SetCursor(Qt::CursorShape) override {}
    void XorOutline(const QRect &) override {}

    const CPageItem *page = nullptr;
    int redraws = 0;
    // Starts true so that a test expecting false fails if no redraw ever came.
    bool drewFromSnapshot = true;
    // Far outside the hue slider's range of -45 to 45, so a value that was never recorded can't
    // pass for a real one.
    float hueAtRedraw = -1000;
};

class COwner final : public CPlainPageOwner {
public:
    IWidgetCanvas *Canvas() const override { return canvas; }
    IWidgetCanvas *canvas = nullptr;
};

class ImageEditorTest : public ::testing::Test {
protected:
    // Widgets need a running application, so it is ensured before SetUp or a test body can create
    // one.
    ImageEditorTest() { dialogs_test::EnsureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(project.Create(folder.path() + QStringLiteral("/"), QStringLiteral("Edit")));
        // The links run both ways: the page reaches the canvas through its owner, and the canvas
        // reads the page back on each redraw. Neither pointer owns its target.
        owner.canvas = &canvas;
        page = std::make_unique<CPageItem>(&owner, &project);
        canvas.page = page.get();
        CPanelGeometry geometry;
        geometry.SetAttribute(QStringLiteral("width"), QStringLiteral("1"));
        geometry.SetAttribute(QStringLiteral("height"), QStringLiteral("1"));
        auto panel = std::make_unique<CPhotoPanel>(geometry);
        panel->SetPhoto(project.PhotosFolder() + QStringLiteral("a.jpg"));
        page->Layout().AppendPanel(std::move(panel));
        // The local pointer is empty after the move, so the panel is fetched back from the layout.
        // Panel() relies on this selection.
        page->SelectPanel(page->Layout().PanelAt(0));
        page->SetUseCanvasDirectly(true);
        // Reset last, so redraws caused by the setup itself don't count in a test.
        canvas.redraws = 0;
    }

    CPhotoPanel *Panel() const { return page->SelectedPanel(); }

    // A sheet like the window's, shown without blocking.
    void OpenSheet()
    {
        sheet = std::make_unique<CPropertySheet>(QStringLiteral("Image Setting"));
        editor = new CImageEditorPage(page.get());
        sheet->AddPage(editor);
        dialogs_test::ShowAndWait(sheet.get());
    }

    // Members are destroyed in reverse order: the sheet goes before the page it edits, the page
    // before its owner, canvas and project, and the folder last.
    QTemporaryDir folder;
    CKestrineProject project;
    CRecordingCanvas canvas;
    COwner owner;
    std::unique_ptr<CPageItem> page;
    std::unique_ptr<CPropertySheet> sheet;
    CImageEditorPage *editor = nullptr;
};

TEST_F(ImageEditorTest, SlidersStartNeutralOnAnUnadjustedPanel)
{
    OpenSheet();
    struct Expect {
        CTrackbarCtrl *slider;
        // Neutral is 0 for brightness and hue but 20 for contrast and saturation, which is not the
        // middle of their ranges.
        int minimum, maximum, position;
    } sliders[] = {
        {editor->Brightness(), -20, 20, 0},
        {editor->Contrast(), 4, 80, 20},
        {editor->Saturation(), 0, 60, 20},
        {editor->Hue(), -45, 45, 0},
    };
    for (const Expect &e : sliders) {
        EXPECT_EQ(e.slider->minimum(), e.minimum);
        EXPECT_EQ(e.slider->maximum(), e.maximum);
        EXPECT_EQ(e.slider->value(), e.position);
        EXPECT_EQ(e.slider->pageStep(), 1);
    }
    EXPECT_EQ(sheet->Tabs()->tabText(0), QStringLiteral("Image Editor"));
    EXPECT_EQ(editor->findChild<QGroupBox *>()->title(), QStringLiteral("Static"));
    // Opening neither adjusts nor redraws.
    EXPECT_FALSE(Panel()->IsAdjusted());
    EXPECT_EQ(canvas.redraws, 0);
    dialogs_test::SaveScreenshot(sheet.get(), QStringLiteral("image_editor.png"));
}

TEST_F(ImageEditorTest, AnAdjustedPanelOpensAtItsWholeValues)
{
    // The fractions show how values become slider places: they are cut toward zero, so 33.7 gives
    // 33 rather than 34, and -5.9 gives -5 rather than -6.
    Panel()->SetContrast(33.7f);
    Panel()->SetBrightness(-5.9f);
    Panel()->SetHue(12.2f);
    OpenSheet();
    EXPECT_EQ(editor->Contrast()->value(), 33);
    EXPECT_EQ(editor->Brightness()->value(), -5);
    EXPECT_EQ(editor->Saturation()->value(), 20);
    EXPECT_EQ(editor->Hue()->value(), 12);
    // Showing the values applies nothing.
    EXPECT_FLOAT_EQ(Panel()->Contrast(), 33.7f);
}

TEST_F(ImageEditorTest, MovingASliderAppliesAllFourAndRedrawsAtOnce)
{
    OpenSheet();
    editor->Hue()->setFocus();
    // End jumps to the slider's maximum, 45, through real key handling.
    QTest::keyClick(editor->Hue(), Qt::Key_End);
    EXPECT_EQ(editor->Hue()->value(), 45);
    EXPECT_TRUE(Panel()->IsAdjusted());
    EXPECT_FLOAT_EQ(Panel()->Hue(), 45);
    // The sliders that were not moved are applied too, at their neutral places.
    EXPECT_FLOAT_EQ(Panel()->Contrast(), 20);
    EXPECT_FLOAT_EQ(Panel()->Brightness(), 0);
    EXPECT_GE(canvas.redraws, 1);
    // Redrawn from the photo with the new values, not from the snapshot.
    EXPECT_FALSE(canvas.drewFromSnapshot);
    EXPECT_FLOAT_EQ(canvas.hueAtRedraw, 45);

    // Dragging the thumb redraws while it moves.
    const int before = canvas.redraws;
    // With the slider down, each new position counts as a drag step. The steps to 30 and 40 must
    // each redraw, hence at least two more than before.
    editor->Contrast()->setSliderDown(true);
    editor->Contrast()->setSliderPosition(30);
    editor->Contrast()->setSliderPosition(40);
    editor->Contrast()->setSliderDown(false);
    EXPECT_GE(canvas.redraws, before + 2);
    EXPECT_FLOAT_EQ(Panel()->Contrast(), 40);

    // OK keeps what was applied.
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_TRUE(Panel()->IsAdjusted());
    EXPECT_FLOAT_EQ(Panel()->Hue(), 45);
}

TEST_F(ImageEditorTest, DefaultRestoresNeutral)
{
    OpenSheet();
    editor->Saturation()->setValue(55);
    editor->Brightness()->setValue(-20);
    // Proves that the two moves took effect, so the neutral values checked after the click come
    // from the button.
    ASSERT_TRUE(Panel()->IsAdjusted());
    const int before = canvas.redraws;
    QTest::mouseClick(editor->DefaultButton(), Qt::LeftButton);
    EXPECT_FALSE(Panel()->IsAdjusted());
    EXPECT_FLOAT_EQ(Panel()->Saturation(), 20);
    EXPECT_FLOAT_EQ(Panel()->Brightness(), 0);
    EXPECT_EQ(editor->Saturation()->value(), 20);
    EXPECT_EQ(editor->Brightness()->value(), 0);
    EXPECT_GT(canvas.redraws, before);
    // The button resets the values but leaves the sheet open.
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(ImageEditorTest, CancelLeavesThePhotoUnadjustedAndTheFileClean)
{
    Panel()->SetContrast(60); // adjusted before the sheet opened
    OpenSheet();
    editor->Hue()->setValue(-30);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_FALSE(Panel()->IsAdjusted());
    // Cancel goes back to neutral, not to the state at opening: the contrast of 60 set beforehand
    // ends at 20.
    EXPECT_FLOAT_EQ(Panel()->Contrast(), 20);
    EXPECT_FLOAT_EQ(Panel()->Hue(), 0);

    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Panel");
    Panel()->Save(node, project);
    for (const char *attribute : {"Contrast", "Brightness", "Saturation", "Hue"}) {
        SCOPED_TRACE(attribute);
        // pugixml returns an empty attribute, which tests as false, when the name is absent. A
        // neutral panel must write none of the four.
        EXPECT_FALSE(node.attribute(attribute));
    }
}

TEST_F(ImageEditorTest, RunsModallyAndReportsOk)
{
    // Arranged before RunSheet, because that call doesn't return until the callback has accepted
    // the sheet.
    const auto answer = dialogs_test::WhenModal<CPropertySheet>([](CPropertySheet *modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Image Setting"));
        // This local page is the sheet's editor page and hides the fixture's member of the same
        // name, which is the one passed to RunSheet below.
        auto *page = qobject_cast<CImageEditorPage *>(modal->Page(0));
        ASSERT_NE(page, nullptr);
        page->Brightness()->setValue(10);
        modal->accept();
    });
    EXPECT_TRUE(CImageEditorPage::RunSheet(nullptr, *page));
    EXPECT_FLOAT_EQ(Panel()->Brightness(), 10);
}

} // namespace
