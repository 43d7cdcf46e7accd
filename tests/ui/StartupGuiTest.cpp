// The windowed program's start and end on a real X server: the order of
// start-up (association, configuration, initial layout, skin, splash, main
// window), a configuration that cannot be read, a missing skin module, and
// what shut-down releases.

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/CApplicationConfig.h"
#include "app/CLayout.h"
#include "app/base/CRecordingPrompt.h"
#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/controls/CImageButton.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/main/CMainUIApp.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"
#include "ui/main/RunWindow.h"

namespace {

class StartupGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controls_test::EnsureApplication();
        FreeApplicationConfig();
        ASSERT_TRUE(m_temp.isValid());
        m_options.startup.dataHome = m_temp.path() + QStringLiteral("/share/");
        m_options.startup.notifier = [this](const QString &) { ++m_notified; };
        m_options.startup.configPath = mainwin_test::BuiltConfigPath();
        m_options.skinModulePath = QStringLiteral(PAGORA_BIN_DIR "/libombrel.so");
    }
    void TearDown() override { FreeApplicationConfig(); }

    CRecordingPrompt m_prompt;
    QTemporaryDir m_temp;
    CMainUIApp::Options m_options;
    int m_notified = 0;
};

TEST_F(StartupGuiTest, StartsInOrderShowsTheWindowAndReleasesEverythingAtTheEnd)
{
    // The splash is on the screen for about two seconds: photographed midway.
    QImage splashShot;
    QTimer::singleShot(800, [&] {
        splashShot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    });
    CMainUIApp app(m_options);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(app.InitInstance()) << m_prompt.Texts().join(u'|').toStdString();
    const qint64 startup = clock.elapsed();

    // Association written into the data folder, and the desktop told.
    EXPECT_TRUE(QFileInfo::exists(m_options.startup.dataHome
                                  + QStringLiteral("applications/pagora-kst.desktop")));
    EXPECT_EQ(m_notified, 1);
    // Configuration, and the first layout of the fourth template for new pages.
    ASSERT_NE(ApplicationConfig().LayoutTemplates(), nullptr);
    EXPECT_EQ(LastSpecifiedLayout(), InitialLayout(ApplicationConfig().LayoutTemplates()));
    // Skin module loaded by its absolute path: the store has its images.
    EXPECT_NE(app.SkinModule(), nullptr);
    EXPECT_EQ(CPaintManager::GetResourceInstance(), app.SkinModule());
    EXPECT_NE(thePaintManager.GetImage(QStringLiteral("vl_normal.png")), nullptr);
    // The splash stood for about two seconds before the window was made.
    EXPECT_TRUE(app.SplashShown());
    EXPECT_GE(startup, 1900);
    ASSERT_NE(app.MainWindow(), nullptr);
    EXPECT_TRUE(m_prompt.Texts().isEmpty()) << m_prompt.Texts().join(u'|').toStdString();

    ASSERT_FALSE(splashShot.isNull());
    controls_test::SaveArtifact(splashShot, QStringLiteral("startup_splash.png"));

    // Run shows the window until it is closed.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = QTest::qWaitForWindowExposed(app.MainWindow());
        app.MainWindow()->close();
    });
    EXPECT_EQ(app.RunMainWindow(), 0);
    EXPECT_TRUE(shown);

    app.ExitInstance();
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_EQ(thePaintManager.ImageCount(), 0);
    EXPECT_EQ(ApplicationConfig().LayoutTemplates(), nullptr);
    EXPECT_EQ(LastSpecifiedLayout(), nullptr);
}

TEST_F(StartupGuiTest, UnreadableConfigurationEndsTheProgramBeforeAnyWindow)
{
    m_options.startup.configPath = m_temp.path() + QStringLiteral("/Config/App.config");
    m_options.showSplash = true;
    CMainUIApp app(m_options);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(m_prompt.Texts(), QStringList{QStringLiteral("Failed to load application config")});
    EXPECT_FALSE(app.SplashShown());
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_EQ(app.SkinModule(), nullptr);
}

TEST_F(StartupGuiTest, MissingSkinModuleStillOpensAWorkingWindow)
{
    m_options.skinModulePath = m_temp.path() + QStringLiteral("/libombrel.so");
    m_options.showSplash = false;
    CMainUIApp app(m_options);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.SkinModule(), nullptr);
    EXPECT_EQ(CPaintManager::GetResourceInstance(), nullptr);

    CManiDialog *window = app.MainWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(test_wait::RunQueuedWork());
    // The buttons work without their images.
    CImageButton *addPage = window->Button(mainwin::IDC_ADD_PAGE);
    ASSERT_NE(addPage, nullptr);
    EXPECT_TRUE(addPage->isVisible());
    EXPECT_TRUE(window->OnCommand(mainwin::ID_FILE_SAVE));
    // The program's icon is its own, not the skin's.
    const QImage icon = window->windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(icon.pixelColor(16, 16).alpha(), 255);
    window->close();
    EXPECT_TRUE(m_prompt.Texts().isEmpty()) << m_prompt.Texts().join(u'|').toStdString();
}

TEST_F(StartupGuiTest, HasWindowSaysYesOnARealDisplay)
{
    EXPECT_TRUE(CanOpenWindow());
}

} // namespace
