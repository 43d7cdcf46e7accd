#include "ui/main/RunWindow.h"

#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "ui/main/CMainUIApp.h"
#include "ui/main/CMessageBoxPrompt.h"

namespace {

// The platforms that draw without a screen of their own.
bool IsHeadlessPlatform(const QString &name)
{
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal")
        || name == QLatin1String("vnc");
}

} // namespace

bool CanOpenWindow()
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Qt ends a program whose display cannot be reached with an abort:
        // no core file and no message for that.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        int argc = 1;
        char name[] = "pagora";
        char *argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        const bool usable = QGuiApplication::primaryScreen()
                         && !IsHeadlessPlatform(QGuiApplication::platformName());
        _exit(usable ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int RunWindowProgram(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--has-window") == 0)
        return CanOpenWindow() ? 0 : 1;

    QApplication app(argc, argv);
    // The windows end the program by closing the main window, never because
    // the splash was the last window for a moment.
    QApplication::setQuitOnLastWindowClosed(false);
    CMessageBoxPrompt prompt;

    CMainUIApp::Options options;
    options.arguments = QCoreApplication::arguments().mid(1);
    CMainUIApp mainApp(options);
    return mainApp.Run();
}
