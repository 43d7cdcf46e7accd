// The balloon tip on a real X server: showing, replacing, expiring, closing.

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "ui/splash/CBalloonTip.h"
#include "ui/splash/CBalloonWindow.h"

namespace {

// Shows balloon tips over a 600 x 400 owner window and checks where they point, what they say and
// when they go. Create has to come before ShowAt, which otherwise shows nothing. A tip that
// expires or is closed by its button keeps its window for the next ShowAt, while Hide gives the
// window up and calls for a new Create. Positions are compared in screen coordinates.
class BalloonGuiTest : public controls_test::WithApplication, public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(600, 400);
        owner.move(100, 100);
        anchor = new QWidget(&owner);
        anchor->setGeometry(40, 40, 80, 30);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    // Null before Create and after Hide, so fetch it anew instead of keeping the pointer.
    CBalloonWindow *Tip() const { return static_cast<CBalloonWindow *>(balloon.Window()); }
    // Where the stem's tip lies on the screen.
    QPoint StemTip() const
    {
        const QRect frame = Tip()->geometry();
        return QPoint(frame.x() + CBalloonWindow::kStemOffset,
                      Tip()->StemOnTop() ? frame.y() : frame.y() + frame.height());
    }

    // Qt needs an application object before a widget is built; the base WithApplication is
    // constructed ahead of this member.
    QWidget owner;
    QWidget *anchor = nullptr;
    CBalloonTip balloon;
};

TEST_F(BalloonGuiTest, NothingBeforeCreate)
{
    balloon.ShowAt(QPoint(200, 200), QStringLiteral("hint"));
    EXPECT_FALSE(balloon.IsShown());
    EXPECT_EQ(balloon.Window(), nullptr);
}

TEST_F(BalloonGuiTest, ASecondTipReplacesTheFirst)
{
    balloon.Create(&owner);
    balloon.ShowBelow(anchor, QStringLiteral("Click here to add page, right click page to select layout"));
    ASSERT_TRUE(balloon.IsShown());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Tip()));
    EXPECT_EQ(Tip()->Title(), QStringLiteral("Pagora"));
    // The anchor is 80 x 30, so (40, 30) is the middle of its lower edge.
    EXPECT_EQ(balloon.Point(), anchor->mapToGlobal(QPoint(40, 30)));
    EXPECT_EQ(StemTip(), balloon.Point());
    // The text wraps at 100 pixels.
    const auto labels = Tip()->findChildren<QLabel *>();
    const auto text = std::find_if(labels.begin(), labels.end(), [](QLabel *l) { return l->wordWrap(); });
    ASSERT_NE(text, labels.end());
    EXPECT_LE((*text)->width(), CBalloonTip::kMaxTipWidth);
    // Window 0 is the whole screen: the balloon is a window of its own and would be missing from a
    // grab of the owner.
    controls_test::SaveArtifact(owner.screen()->grabWindow(0, 100, 100, 600, 400).toImage(),
                                QStringLiteral("balloon.png"));

    const QPoint second(400, 300);
    balloon.ShowAt(second, QStringLiteral("Click here to start"));
    EXPECT_EQ(balloon.Text(), QStringLiteral("Click here to start"));
    EXPECT_EQ(StemTip(), second);
    EXPECT_EQ(owner.findChildren<CBalloonWindow *>().size(), 1);
}

TEST_F(BalloonGuiTest, GoesAwayAfterItsLifeTime)
{
    balloon.Create(&owner);
    balloon.ShowAt(QPoint(300, 300), QStringLiteral("Click here to start"));
    EXPECT_FALSE(balloon.ExpireIfDue());
    QTest::qWait(CBalloonTip::kLifeTimeMs / 2);
    EXPECT_TRUE(balloon.IsShown());
    // ExpireIfDue is not called again here, so the tip has to expire by itself while events run.
    EXPECT_EVENTUALLY_TRUE(!balloon.IsShown());
    EXPECT_FALSE(Tip()->isVisible());
    // Hidden, not destroyed: it can show again without a new Create.
    balloon.ShowAt(QPoint(300, 300), QStringLiteral("again"));
    EXPECT_TRUE(balloon.IsShown());
}

TEST_F(BalloonGuiTest, CloseButtonAndHide)
{
    balloon.Create(&owner);
    balloon.ShowAt(QPoint(300, 300), QStringLiteral("hint"));
    EXPECT_EVENTUALLY_TRUE(Tip()->isVisible());
    QTest::mouseClick(Tip()->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(balloon.IsShown());
    EXPECT_FALSE(Tip()->isVisible());

    balloon.ShowAt(QPoint(300, 300), QStringLiteral("hint"));
    balloon.Hide();
    EXPECT_FALSE(balloon.IsShown());
    EXPECT_EQ(balloon.Window(), nullptr);
    balloon.ShowAt(QPoint(300, 300), QStringLiteral("lost"));   // needs a new Create
    EXPECT_FALSE(balloon.IsShown());
}

TEST_F(BalloonGuiTest, NearTheScreenBottomTheStemPointsDown)
{
    balloon.Create(&owner);
    const QRect screen = owner.screen()->availableGeometry();
    const QPoint low(screen.center().x(), screen.bottom() - 5);
    balloon.ShowAt(low, QStringLiteral("Click here to add photos, and you can drag photo to photo panel"));
    EXPECT_FALSE(Tip()->StemOnTop());
    EXPECT_EQ(StemTip(), low);
    // With a screen bottom of 1079, low.y() is 1074; a stem ending there puts the frame's bottom()
    // at 1073, since QRect::bottom() is y + height - 1.
    EXPECT_LE(Tip()->geometry().bottom(), screen.bottom() + 1);
}

} // namespace
