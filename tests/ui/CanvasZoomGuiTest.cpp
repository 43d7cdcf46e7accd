// The canvas zoom of the main window with the sample album open: the View
// menu's named actions and their keys (Ctrl++, Ctrl+-, Ctrl+0), Ctrl +
// wheel around the pointer, scroll bars while the page is larger than its
// frame, the limit, and drawing at the screen's device pixels.

#include <cmath>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CBitmapHolder.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/CPageRenderer.h"
#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/controls/CContainerPanel.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"

using namespace mainwin;
using namespace mainwin_test;

namespace {

class CanvasZoomGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controls_test::EnsureApplication();
        ASSERT_TRUE(LoadTestConfiguration());
        controls_test::LoadSkin();
        ASSERT_TRUE(m_temp.isValid());
        const QString album = CopySampleAlbum(m_temp.path());
        ASSERT_FALSE(album.isEmpty());
        // A project of its own: the process's one stays closed for the
        // tests after this.
        m_window = std::make_unique<CManiDialog>(&m_project);
        m_window->resize(1100, 760);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_EVENTUALLY_TRUE(m_window->IsPlaced());
        m_window->FileChoosers().openProjectFile = [album](QWidget *) { return album; };
        m_window->OnCommand(ID_FILE_OPEN);
        ASSERT_EVENTUALLY_TRUE(!m_window->IsBusy());
        ASSERT_NE(m_window->CurrentPage(), nullptr);
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        Settle();
    }
    void TearDown() override
    {
        m_window.reset();
        ShutdownApplication();
    }
    static void Settle() { ASSERT_TRUE(test_wait::RunQueuedWork()); }

    CContainerPanel *Frame() const { return m_window->CanvasFrame(); }
    CImageViewWnd *Canvas() const { return m_window->Canvas(); }
    QAction *ViewAction(const QString &text) const
    {
        for (QAction *menu : m_window->findChild<QMenuBar *>()->actions()) {
            if (menu->text() != QStringLiteral("View") || !menu->menu())
                continue;
            for (QAction *action : menu->menu()->actions()) {
                if (action->text() == text)
                    return action;
            }
        }
        return nullptr;
    }
    QSize PageSize() const { return m_window->CurrentPage()->PageSize(); }

    CRecordingPrompt m_prompt;
    QTemporaryDir m_temp;
    CKestrineProject m_project;
    std::unique_ptr<CManiDialog> m_window;
};

TEST_F(CanvasZoomGuiTest, TheZoomKeysAndCtrlWheelZoomTheCanvasWithScrollBarsAndFitPageBringsItBack)
{
    // The View menu names its actions and their keys for screen readers.
    for (const char *name : {"Zoom In", "Zoom Out", "Fit Page"})
        ASSERT_NE(ViewAction(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(ViewAction(QStringLiteral("Zoom In"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    EXPECT_EQ(ViewAction(QStringLiteral("Zoom Out"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_EQ(ViewAction(QStringLiteral("Fit Page"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));

    const QRect fitted = Canvas()->geometry();
    ASSERT_EQ(fitted, CContainerPanel::FitCanvasRect(Frame()->rect(), PageSize()));
    EXPECT_FALSE(Frame()->HorizontalBar()->isVisible());
    EXPECT_FALSE(Frame()->VerticalBar()->isVisible());

    // Ctrl++ (Ctrl+= on the keyboard's own key), twice: larger than the
    // frame, with both scroll bars.
    Canvas()->setFocus();
    QTest::keyClick(Canvas(), Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(Canvas(), Qt::Key_Plus, Qt::ControlModifier);
    Settle();
    EXPECT_DOUBLE_EQ(Frame()->Zoom(), CContainerPanel::kZoomStep * CContainerPanel::kZoomStep);
    EXPECT_NEAR(Canvas()->width(), fitted.width() * Frame()->Zoom(), 1);
    EXPECT_NEAR(Canvas()->height(), fitted.height() * Frame()->Zoom(), 1);
    EXPECT_TRUE(Frame()->VerticalBar()->isVisible());
    // The page is drawn at the canvas's size, at the screen's pixels.
    EXPECT_EVENTUALLY_EQ(CPageRenderer::CanvasCache().Size(),
                         CScrollablePanel::BufferSize(Canvas()->size(), Canvas()->devicePixelRatioF()));
    controls_test::SaveArtifact(m_window->grab().toImage(), QStringLiteral("canvas_zoomed.png"));

    // The scroll bar moves the page: at its end the page's bottom edge is
    // at the bottom of the view.
    QScrollBar *down = Frame()->VerticalBar();
    down->setValue(down->maximum());
    EXPECT_EQ(Canvas()->y(), -down->maximum());
    EXPECT_EQ(Canvas()->geometry().bottom(), down->height() - 1);

    // Ctrl+-, Ctrl+0.
    QTest::keyClick(Canvas(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Frame()->Zoom(), CContainerPanel::kZoomStep);
    QTest::keyClick(Canvas(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Frame()->Zoom(), 1.0);
    EXPECT_EQ(Canvas()->geometry(), fitted);
    EXPECT_FALSE(Frame()->HorizontalBar()->isVisible());
    EXPECT_FALSE(Frame()->VerticalBar()->isVisible());
    QTest::keyClick(Canvas(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Frame()->Zoom(), 1.0) << "the fit is the least zoom";

    // Ctrl + wheel zooms around the pointer: the page point under it stays,
    // and the photos' crops are left alone.
    const FloatRect crop = m_window->CurrentPage()->Layout().PanelAt(0)->SourcePart();
    const QPoint pointer = Canvas()->rect().center() + QPoint(Canvas()->width() / 10, Canvas()->height() / 10);
    const QPointF fraction(double(pointer.x()) / Canvas()->width(), double(pointer.y()) / Canvas()->height());
    const QPoint inFrame = Canvas()->mapTo(Frame(), pointer);
    QWheelEvent wheel(QPointF(pointer), QPointF(Canvas()->mapToGlobal(pointer)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Canvas(), &wheel);
    EXPECT_DOUBLE_EQ(Frame()->Zoom(), CContainerPanel::kZoomStep * CContainerPanel::kZoomStep);
    const QPoint after = Canvas()->mapFrom(Frame(), inFrame);
    // Along a side that has a scroll bar; a side that fits is centred.
    ASSERT_TRUE(Frame()->VerticalBar()->isVisible());
    EXPECT_NEAR(double(after.y()) / Canvas()->height(), fraction.y(), 0.01);
    if (Frame()->HorizontalBar()->isVisible())
        EXPECT_NEAR(double(after.x()) / Canvas()->width(), fraction.x(), 0.01);
    else
        EXPECT_NEAR(Canvas()->x(), (Frame()->width() - Frame()->VerticalBar()->width() - Canvas()->width()) / 2, 1);
    EXPECT_EQ(m_window->CurrentPage()->Layout().PanelAt(0)->SourcePart(), crop);

    // Zoom In stops at its limit: the page's pixels twice over at most.
    for (int i = 0; i < 30; ++i)
        ViewAction(QStringLiteral("Zoom In"))->trigger();
    EXPECT_DOUBLE_EQ(Frame()->Zoom(), Frame()->MostZoom());
    EXPECT_LE(Canvas()->width(), PageSize().width() * CContainerPanel::kMostPageScale + 1);
    ViewAction(QStringLiteral("Fit Page"))->trigger();
    EXPECT_EQ(Canvas()->geometry(), fitted);
}

TEST_F(CanvasZoomGuiTest, APhotoOfTheSampleAlbumZoomedInItsPanelIsSavedWithTheAlbum)
{
    CPhotoPanel *panel = m_window->CurrentPage()->Layout().PanelAt(0);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->HasPhoto());
    const FloatRect fill = panel->SourcePart();
    const FloatRect r = panel->PanelRect(m_window->CurrentPage()->FrameSize(),
                                         m_window->CurrentPage()->PannelMargin(), Canvas()->width(),
                                         Canvas()->height());
    const QPoint at(int(r.x + r.width * 0.6), int(r.y + r.height * 0.4));
    QWheelEvent wheel(QPointF(at), QPointF(Canvas()->mapToGlobal(at)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Canvas(), &wheel);
    const FloatRect zoomed = panel->SourcePart();
    ASSERT_LT(zoomed.width, fill.width);
    Settle();
    controls_test::SaveArtifact(m_window->grab().toImage(), QStringLiteral("canvas_sample_photo_zoomed.png"));

    // Saved and opened again: the same crop from the project file.
    ASSERT_TRUE(m_window->SaveProject(false));
    const QString file = m_project.ProjectFile();
    m_window.reset();
    CKestrineProject again;
    m_window = std::make_unique<CManiDialog>(&again);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    ASSERT_EVENTUALLY_TRUE(m_window->IsPlaced());
    m_window->FileChoosers().openProjectFile = [file](QWidget *) { return file; };
    m_window->OnCommand(ID_FILE_OPEN);
    ASSERT_EVENTUALLY_TRUE(!m_window->IsBusy());
    m_window->PageList()->SetCurSel(0);
    Settle();
    ASSERT_NE(m_window->CurrentPage(), nullptr);
    // (The project file keeps a few decimals of a photo pixel.)
    const FloatRect read = m_window->CurrentPage()->Layout().PanelAt(0)->SourcePart();
    EXPECT_NEAR(read.x, zoomed.x, 1e-3);
    EXPECT_NEAR(read.y, zoomed.y, 1e-3);
    EXPECT_NEAR(read.width, zoomed.width, 1e-3);
    EXPECT_NEAR(read.height, zoomed.height, 1e-3);
    m_window.reset();
}

TEST(CanvasZoomRulesTest, TheMostZoomAndThePlaceOfAScrolledCanvas)
{
    // Twice the page's pixels, or the memory bound, whichever comes first,
    // never below the fit.
    EXPECT_DOUBLE_EQ(CContainerPanel::MostZoom(QSize(450, 600), QSize(900, 1200), 1), 4.0);
    EXPECT_DOUBLE_EQ(CContainerPanel::MostZoom(QSize(900, 1200), QSize(900, 1200), 1), 2.0);
    EXPECT_NEAR(CContainerPanel::MostZoom(QSize(1000, 1000), QSize(5000, 5000), 1), std::sqrt(12.0), 1e-9);
    EXPECT_NEAR(CContainerPanel::MostZoom(QSize(1000, 1000), QSize(5000, 5000), 2), std::sqrt(3.0), 1e-9);
    EXPECT_DOUBLE_EQ(CContainerPanel::MostZoom(QSize(4000, 4000), QSize(5000, 5000), 1), 1.0);
    EXPECT_DOUBLE_EQ(CContainerPanel::MostZoom(QSize(), QSize(900, 1200), 1), 1.0);

    const struct {
        int size, view, scroll, expected;
    } cases[] = {
        {300, 500, 0, 100},   // fits: centred
        {300, 500, 80, 100},  // the scroll does not matter then
        {800, 500, 0, 0},
        {800, 500, 120, -120},
        {800, 500, 999, -300}, // held at the end
        {800, 500, -5, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " in " << c.view << " at " << c.scroll);
        EXPECT_EQ(CContainerPanel::PlaceAlong(c.size, c.view, c.scroll), c.expected);
    }
}

} // namespace
