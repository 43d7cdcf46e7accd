#pragma once

// Shared by the control, toolbar, splash, About and balloon tests: the
// application object, stored test images and screenshots.

#include <dlfcn.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/lumbric/CPaintManager.h"

namespace controls_test {

inline QApplication *EnsureApplication()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "pagora_ui_test";
    static char *argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

// First base of fixtures with widget members: the application exists
// before they are built.
struct WithApplication {
    WithApplication() { EnsureApplication(); }
};

// A solid image stored under name.
inline void StoreSolidImage(const QString &name, QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(colour));
    thePaintManager.AddImage(name, image);
}

// Loads the skin module of this build into the image store (once).
inline bool LoadSkin()
{
    static void *module = dlopen(PAGORA_BIN_DIR "/libombrel.so", RTLD_NOW | RTLD_LOCAL);
    if (!module)
        ADD_FAILURE() << "libombrel.so: " << dlerror();
    return module && thePaintManager.GetImage(QStringLiteral("logo.png"));
}

// Saves a screenshot as a test artefact and returns its path.
inline QString SaveArtifact(const QImage &image, const QString &name)
{
    const QString folder = QStringLiteral(PAGORA_BIN_DIR "/../artifacts");
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

} // namespace controls_test
