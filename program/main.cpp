// The pagora program: the window, or a command of the command-line publisher.
//
//   pagora [PROJECT.kst]          open the window (with a project)
//   pagora info PROJECT.kst       print a JSON summary of a project
//   pagora new FOLDER --out DIR   make an album from a folder of photos
//   pagora publish PROJECT.kst …  publish a project without a window

#include <cstdio>

#include <QGuiApplication>
#include <QStringList>

#include "program/CommandLine.h"
#include "ui/main/RunWindow.h"

int main(int argc, char *argv[])
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (const CommandLineEntry *entry = FindCommand(command)) {
        // Commands show no window but may draw (text on published pages needs
        // fonts): a GUI application on the windowless platform unless the
        // caller chose another.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QStringList args = QCoreApplication::arguments();
        args.remove(0, 2);
        return entry->run(args);
    }
    return RunWindowProgram(argc, argv);
}
