#pragma once

// Shared by the dialog tests: acting on a modal dialog once it is up
// (exec() blocks the test until the dialog ends), albums in temporary
// folders, and screenshots of the dialogs as artefacts.

#include <dlfcn.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/lumbric/CPaintManager.h"

namespace dialogs_test {

inline QApplication *EnsureApplication()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "pagora_dialogs_test";
    static char *argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

// First base of fixtures with widget members: the application exists
// before they are built.
struct WithApplication {
    WithApplication() { EnsureApplication(); }
};

// Runs action on the first visible modal dialog of type T that is not
// `except`, polling from the event loop; fails the test (and closes the
// modal dialog in the way) when none comes within timeoutMs.
template <typename T>
void WhenModal(std::function<void(T *)> action, int timeoutMs = 10000, QWidget *except = nullptr)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QWidget> skip(except);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        T *dialog = qobject_cast<T *>(modal);
        if (dialog && dialog != skip && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog of the expected kind appeared";
            if (modal)
                modal->close();
        }
    });
    timer->start(20);
}

// Shows a top-level widget and waits until it is on the screen.
inline void ShowAndWait(QWidget *widget)
{
    widget->show();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QApplication::processEvents();
}

// Saves a screenshot of widget under the build's artifacts folder.
inline QString SaveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QStringLiteral(PAGORA_BIN_DIR "/../artifacts");
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name);
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    return path;
}

// Copies a folder tree (an album fixture) to `to`, making the folders a
// project has but git cannot keep when empty.
inline void CopyAlbum(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (QFileInfo(path).isDir())
            QDir().mkpath(target);
        else
            ASSERT_TRUE(QFile::copy(path, target)) << qPrintable(target);
    }
    for (const char *folder : {"Photos", "Pages", "Publish"})
        QDir().mkpath(to + QLatin1Char('/') + QLatin1String(folder));
}

// Loads the skin module of this build into the image store (once), so
// skinned buttons look as they do in the program.
inline bool LoadSkinModule()
{
    static void *module = dlopen(PAGORA_BIN_DIR "/libombrel.so", RTLD_NOW | RTLD_LOCAL);
    return module && thePaintManager.GetImage(QStringLiteral("button_normal.png"));
}

} // namespace dialogs_test
