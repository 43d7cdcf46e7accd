#include "ui/main/CMainUIApp.h"

#include <QApplication>
#include <QCoreApplication>

#include "app/CKestrineProject.h"
#include "ui/dialogs/DialogHooks.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/main/AppIcon.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/CTerminationWatch.h"
#include "ui/main/SkinModule.h"
#include "ui/menus/CLayoutMenu.h"
#include "ui/splash/CScreenSplash.h"

CMainUIApp::CMainUIApp(Options options) : m_options(std::move(options)) {}

CMainUIApp::~CMainUIApp()
{
    ExitInstance();
}

bool CMainUIApp::InitInstance()
{
    // Association, configuration and the initial layout; the messages of
    // their failures are shown there.
    if (!StartApplication(m_options.startup))
        return false;
    m_started = true;
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(PagoraIcon());

    const QString skinPath = m_options.skinModulePath.isEmpty() ? DefaultSkinModulePath()
                                                                : m_options.skinModulePath;
    m_skinModule = LoadSkinModule(skinPath);

    if (m_options.showSplash) {
        CScreenSplash splash(kSplashImage);
        splash.exec();
        m_splashShown = true;
    }

    CKestrineProject *project =
        m_options.project ? m_options.project : &CKestrineProject::Instance();
    m_mainWindow = std::make_unique<CManiDialog>(project, m_options.arguments);
    InstallWindowDialogs(*m_mainWindow);
    return true;
}

int CMainUIApp::RunMainWindow()
{
    if (!m_mainWindow)
        return 1;
    // The end of the session (SIGTERM, SIGHUP) ends the window as Exit
    // does, saving the project; the program then exits normally.
    CTerminationWatch watch([this](int) { m_mainWindow->EndSession(); });
    m_mainWindow->exec();
    return 0;
}

void CMainUIApp::ExitInstance()
{
    m_mainWindow.reset();
    if (!m_started)
        return;
    m_started = false;
    // The layout menu points into the configuration: it goes first.
    DestroyLayoutMenu();
    thePaintManager.RemoveAllFonts();
    thePaintManager.RemoveAllImages();
    ShutdownApplication();
}

int CMainUIApp::Run()
{
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    const int code = RunMainWindow();
    ExitInstance();
    return code;
}
