#pragma once

// The windowed program from start to end. InitInstance, in this order:
// registers the project file type on the desktop, reads Config/App.config
// ("Failed to load application config" ends the program), makes the first
// layout of the fourth template the last specified layout, loads the skin
// module libombrel.so from the program's folder (a missing module leaves a
// working window without images), shows the splash for about two seconds
// and creates the main window. Run shows it modally; ExitInstance releases
// the image store and the configuration again.
//
//   CMainUIApp app(options);
//   return app.Run();

#include <memory>

#include <QStringList>

#include "app/AppStartup.h"

class CManiDialog;
class CKestrineProject;

class CMainUIApp {
public:
    struct Options {
        StartupOptions startup;
        // The skin module; empty: libombrel.so beside the program.
        QString skinModulePath;
        bool showSplash = true;
        // The program's arguments after its name (a project file to open).
        QStringList arguments;
        // The project the window works on; none: the program's one project.
        CKestrineProject *project = nullptr;
    };

    explicit CMainUIApp(Options options);
    ~CMainUIApp();
    CMainUIApp(const CMainUIApp &) = delete;
    CMainUIApp &operator=(const CMainUIApp &) = delete;

    // Start-up up to the main window, which exists afterwards but is not
    // run yet. False when the program cannot run (the message was shown).
    bool InitInstance();
    // Runs the main window modally until it is closed; SIGTERM and SIGHUP
    // meanwhile close it as Exit does.
    int RunMainWindow();
    // Releases what start-up acquired (safe to call more than once).
    void ExitInstance();
    // InitInstance, RunMainWindow and ExitInstance: the program's exit code.
    int Run();

    CManiDialog *MainWindow() const { return m_mainWindow.get(); }
    void *SkinModule() const { return m_skinModule; }
    // The splash was shown and closed before the main window was made.
    bool SplashShown() const { return m_splashShown; }

    // The name of the splash image in the skin.
    static inline const QString kSplashImage = QStringLiteral("screen_splash.png");

private:
    Options m_options;
    std::unique_ptr<CManiDialog> m_mainWindow;
    void *m_skinModule = nullptr;
    bool m_started = false;
    bool m_splashShown = false;
};
