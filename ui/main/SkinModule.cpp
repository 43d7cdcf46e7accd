/*
 * Finds the skin module beside the program and loads it. A relative path is refused before dlopen
 * sees it, and lumbric and the caller get the same handle, null on either failure.
 */
#include "ui/main/SkinModule.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>

#include "app/base/ProgramFolder.h"
#include "ui/lumbric/CPaintManager.h"

QString DefaultSkinModulePath()
{
    return ProgramFolder() + QStringLiteral("libombrel.so");
}

void *LoadSkinModule(const QString &path, QString *reason)
{
    void *module = nullptr;
    if (!QDir::isAbsolutePath(path)) {
        if (reason)
            *reason = QStringLiteral("%1 is not an absolute path").arg(path);
    } else {
        // RTLD_NOW makes an unresolved symbol fail here, where a reason can be given, not at a
        // later call.
        module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module && reason)
            *reason = QString::fromLocal8Bit(dlerror());
    }
    // Handed on whatever came of it: the controls draw without images then.
    CPaintManager::SetResourceInstance(module);
    return module;
}
