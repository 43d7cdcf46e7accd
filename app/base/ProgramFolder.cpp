/*
 * Resolves the program's path through Qt, or through Linux's /proc/self/exe without an application
 * object, then cuts the folder from it.
 */
#include "app/base/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

QString ProgramFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absoluteFilePath();
}

QString ProgramFolder()
{
    QString folder = QFileInfo(ProgramFilePath()).absolutePath();
    // The root folder is already "/".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
