// The About box on a real X server: its texts, its links and its OK button.

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/CImagePanel.h"
#include "ui/controls/CLabelPanel.h"
#include "ui/controls/CLinkLabel.h"
#include "ui/splash/AboutDetails.h"
#include "ui/splash/CAboutDlg.h"

namespace {

using controls_test::EnsureApplication;

// Opens the About box and works it with simulated mouse input. The first test swaps the link
// opener for one that records addresses, the second runs the box modally and lets timers press its
// buttons, and the third grabs a picture with the skin loaded.
TEST(AboutGuiTest, ShowsTheVersionAndOpensItsLinks)
{
    EnsureApplication();
    QList<QUrl> opened;
    CLinkLabel::SetOpener([&](const QUrl &url) { opened << url; return true; });
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Zintu Pagora"));
    EXPECT_EQ(about.VersionLabel()->GetCaption(), QStringLiteral("Version: 2.0.1"));
    EXPECT_EQ(about.Logo()->GetBkImage(), QStringLiteral("logo.png"));
    EXPECT_EQ(about.MailLink()->GetCaption(), AboutDetails::kMailAddress);
    EXPECT_EQ(about.MailLink()->GetLinkTarget(), AboutDetails::kMailAddress);
    EXPECT_EQ(about.WebLink()->GetLinkTarget(), AboutDetails::kWebAddress);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));

    // The clicks are handled before mouseClick returns, so both addresses are in the list when it
    // is checked, web first.
    QTest::mouseClick(about.WebLink(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(about.MailLink(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(AboutDetails::kWebAddress));
    EXPECT_EQ(opened[1].toString(),
              QStringLiteral("mailto:%1?subject=feedback&Body=content").arg(AboutDetails::kMailAddress));
    // The opener is set on the class and refers to the local list, so it must be gone before the
    // list is.
    CLinkLabel::SetOpener(nullptr);
}

TEST(AboutGuiTest, OkClosesTheBox)
{
    EnsureApplication();
    CAboutDlg about;
    // Set up before exec(), which blocks; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(300, &about, [&] {
        QTest::mouseClick(about.OkButton(), Qt::LeftButton, {}, about.OkButton()->rect().center());
    });
    // Without this a dead button would hang the test; rejecting makes exec() return something
    // other than Accepted. When OK works, the timer goes away with the dialog, its context object.
    QTimer::singleShot(3000, &about, [&] { about.reject(); });   // only if OK failed
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

TEST(AboutGuiTest, ScreenshotWithTheSkin)
{
    EnsureApplication();
    ASSERT_TRUE(controls_test::LoadSkin());
    CAboutDlg about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QTest::mouseMove(about.WebLink(), QPoint(10, 5));
    // Lets the work queued by the show and the mouse move finish before the picture is taken.
    ASSERT_TRUE(test_wait::RunQueuedWork());
    const QImage shot = about.grab().toImage();
    controls_test::SaveArtifact(shot, QStringLiteral("about.png"));
    // The band shows the logo, not the grey background.
    const QRect band = about.Logo()->geometry();
    EXPECT_NE(shot.pixel(band.center()), CAboutDlg::kBackgroundColour);
}

} // namespace
