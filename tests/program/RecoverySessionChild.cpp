// A window session for the recovery tests of the program: the window
// program's own start-up and run (CMainUIApp, with its signal handling),
// with an album from the command line, driven from inside because nothing
// outside can click in an offscreen window. It reports on stdout, a line
// at a time.
//
//   recovery_session_child edit ALBUM.kst
//       adds a page once the album is open, prints "copy PATH" once the
//       recovery copy holds it, and runs until it is ended (kill, SIGTERM)
//   recovery_session_child recover ALBUM.kst
//       answers Yes to every question, prints "prompt TEXT" for each
//       message and "pages N modified 0|1" once the album is open, then
//       exits as the Exit command does

#include <cstdio>

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "app/CKestrineProject.h"
#include "app/base/CRecordingPrompt.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CMainUIApp.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/CRecoveryKeeper.h"

namespace {

void Say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("edit") && args[1] != QLatin1String("recover"))) {
        std::fputs("usage: recovery_session_child edit|recover ALBUM.kst\n", stderr);
        return 2;
    }
    const bool edit = args[1] == QLatin1String("edit");
    CRecordingPrompt prompt;

    CMainUIApp::Options options;
    options.startup.registerFileAssociation = false;
    options.startup.configPath = QStringLiteral(PAGORA_BIN_DIR "/Config/App.config");
    options.skinModulePath = QStringLiteral(PAGORA_BIN_DIR "/libombrel.so");
    options.showSplash = false;
    options.arguments = {args[2]};
    CMainUIApp session(options);
    if (!session.InitInstance())
        return 1;
    CManiDialog *window = session.MainWindow();

    // Steps, each once the window is back in its own loop with the album open.
    enum class Step { Open, Copy, Done } step = Step::Open;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const bool ready = window->Project()->IsOpen() && !window->IsBusy()
                           && QApplication::activeModalWidget() == window;
        if (!ready)
            return;
        if (step == Step::Open) {
            for (const QString &text : prompt.Texts())
                Say(QStringLiteral("prompt ") + text);
            if (edit) {
                window->OnAddPage();
                step = Step::Copy;
            } else {
                Say(QStringLiteral("pages %1 modified %2")
                        .arg(window->PageList()->GetCount())
                        .arg(window->Project()->IsModified() ? 1 : 0));
                step = Step::Done;
                window->OnExit();
            }
        } else if (step == Step::Copy && QFileInfo::exists(window->Recovery()->CopyPath())) {
            Say(QStringLiteral("copy ") + window->Recovery()->CopyPath());
            step = Step::Done;
        }
    });
    driver.start(20);
    const int code = session.RunMainWindow();
    session.ExitInstance();
    return code;
}
