// Window controls on a real X server: image button states, clicks and
// double clicks, tooltips, the keyboard, and the link label's click.

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/CLinkLabel.h"

namespace {

using controls_test::StoreSolidImage;

// Puts an image button and a link label in a small window and checks what is drawn and what is
// reported when mouse and keyboard act on them. Each button state has an image of one solid
// colour, so a single grabbed pixel tells which image is showing. Pointer moves come back through
// the event loop, so the colour checks after them wait for the expected value.
constexpr QRgb kNormal = 0xFF203040;
constexpr QRgb kHover = 0xFF30A050;
constexpr QRgb kPushed = 0xFFA03030;

class ControlsGuiTest : public controls_test::WithApplication, public ::testing::Test {
protected:
    // The images are stored before SetImages names them, at the button's own size of 60 x 24. The
    // window must be active before a test starts, since keyboard focus belongs to the active
    // window.
    void SetUp() override
    {
        StoreSolidImage(QStringLiteral("gui_normal.png"), {60, 24}, kNormal);
        StoreSolidImage(QStringLiteral("gui_hover.png"), {60, 24}, kHover);
        StoreSolidImage(QStringLiteral("gui_pushed.png"), {60, 24}, kPushed);
        window.resize(300, 120);
        button = new CImageButton(&window);
        button->setGeometry(20, 20, 60, 24);
        button->SetControlId(1004);
        button->SetImages(QStringLiteral("gui_normal.png"), QStringLiteral("gui_hover.png"),
                          QStringLiteral("gui_pushed.png"), QString());
        button->SetToolTip(QStringLiteral("Add photos"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The colour inside the focus rectangle, as the screen shows it.
    QRgb Shown() { return window.grab(button->geometry()).toImage().pixel(10, 12); }

    QWidget window;
    CImageButton *button = nullptr;
};

TEST_F(ControlsGuiTest, HoverAndPressChangeTheImageButton)
{
    EXPECT_EQ(Shown(), kNormal);
    QTest::mouseMove(button, QPoint(30, 12));
    EXPECT_EVENTUALLY_EQ(Shown(), kHover);
    // Positions are relative to the button, which sits at 20, 20. The later drag to 150, 80 is
    // therefore 170, 100 in the window: off the button but still inside the 300 x 120 window.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EVENTUALLY_EQ(Shown(), kPushed);
    EXPECT_TRUE(button->IsFocused());
    // Held and dragged out: hover is gone, so neither pushed nor hover shows.
    QTest::mouseMove(button, QPoint(150, 80));
    EXPECT_EVENTUALLY_EQ(Shown(), kNormal);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 80));
    QTest::mouseMove(&window, QPoint(250, 100));
    EXPECT_EVENTUALLY_EQ(Shown(), kNormal);
}

TEST_F(ControlsGuiTest, ClicksAndDoubleClicksReachTheParent)
{
    QSignalSpy clicks(button, &CControl::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(30, 12));
    ASSERT_EQ(clicks.count(), 1);
    // The signal's first argument is the control id given in SetUp.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1004);

    // Pressed inside, released outside: nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 12));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(clicks.count(), 1);

    // A double click (press, release, double click, release) is two
    // clicks, one per release.
    clicks.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(30, 12));
    QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(30, 12));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(clicks.count(), 2);

    // Disabled: nothing at all.
    clicks.clear();
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(30, 12));
    QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(30, 12));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ControlsGuiTest, SpaceBarPressesAndClicks)
{
    QSignalSpy clicks(button, &CControl::clicked);
    button->setFocus();
    EXPECT_EVENTUALLY_TRUE(button->hasFocus());
    // Key down only shows the pushed image; the click comes with key up. The grab paints the
    // button at once, so the colour is compared without waiting.
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(Shown(), kPushed);
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(Shown(), kNormal);
}

TEST_F(ControlsGuiTest, TooltipAppearsOverTheButton)
{
    // An earlier test may have left the pointer over the button, so it starts outside to make the
    // entry real. The tooltip comes up after a delay, hence the wait.
    QTest::mouseMove(&window, QPoint(250, 100));
    QTest::mouseMove(button, QPoint(30, 12));
    QTest::mouseMove(button, QPoint(31, 12));
    EXPECT_EVENTUALLY_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Add photos"));
}

TEST_F(ControlsGuiTest, LinkLabelClickOpensThroughTheOpener)
{
    QList<QUrl> opened;
    // The opener is static and writes to the local list, so it is set back to null at the end. The
    // click shows up as a URL in the list instead of going to a mail program.
    CLinkLabel::SetOpener([&](const QUrl &url) { opened << url; return true; });
    auto *link = new CLinkLabel(&window);
    link->setGeometry(20, 60, 200, 20);
    link->SetCaption(QStringLiteral("team@example.org"));
    // A child added to a window already on screen stays hidden until it is shown itself.
    link->show();
    EXPECT_EVENTUALLY_TRUE(link->isVisible());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(),
              QStringLiteral("mailto:team@example.org?subject=feedback&Body=content"));
    CLinkLabel::SetOpener(nullptr);
}

} // namespace
