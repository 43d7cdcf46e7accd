#include "publish/files/FileHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "publish/files/PathHelpers.h"

namespace {

// Every entry of a folder but "." and "..", hidden ones included, in name
// order so that archives and lists come out the same on every machine.
QFileInfoList ListFolder(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                          | QDir::NoDotAndDotDot,
                                      QDir::Name | QDir::IgnoreCase);
}

bool IsRealFolder(const QFileInfo &info)
{
    return info.isDir() && !info.isSymLink();
}

QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool EnsureFolderOf(const QString &path)
{
    const QString folder = GetFolderOf(path);
    return folder.isEmpty() || EnsureFolder(folder);
}

} // namespace

bool IsExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool IsExistingFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool EnsureFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (IsExistingFolder(path))
        return true;
    return QDir().mkpath(path) && IsExistingFolder(path);
}

bool CreateEmptyFile(const QString &path)
{
    if (!EnsureFolderOf(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return false;
    file.close();
    return true;
}

std::unique_ptr<QFile> CreateFileForWriting(const QString &path)
{
    if (!EnsureFolderOf(path))
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        return nullptr;
    return file;
}

bool CopyFileTo(const QString &target, const QString &source, bool overwrite)
{
    if (!EnsureFolderOf(target))
        return false;
    if (!overwrite)
        return QFile::copy(source, target);

    // Write the copy beside the target and rename it over, so a failed copy
    // never costs the old target.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || IsExistingFolder(target))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(buffer, got) != got) {
            out.cancelWriting();
            return false;
        }
    }
    out.setPermissions(in.permissions());
    return out.commit();
}

bool IsFolderEmpty(const QString &path)
{
    QString folder = path;
    EnsureTrailingSeparator(folder);
    if (!IsExistingFolder(folder))
        return true;
    QDir dir(folder);
    if (!dir.isReadable())
        return true;
    return dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void DeleteMatchingFiles(const QString &folder, const QString &pattern, bool recursive)
{
    if (folder.isEmpty() || pattern.isEmpty())
        return;
    QString base = folder;
    EnsureTrailingSeparator(base);
    for (const QFileInfo &entry : ListFolder(base)) {
        const QString path = base + entry.fileName();
        if (IsRealFolder(entry)) {
            if (!recursive)
                continue;
            DeleteMatchingFiles(path, pattern, true);
            if (IsExistingFolder(path))
                QDir().rmdir(path); // fails harmlessly while something is left
        } else if (MatchWildcard(pattern, entry.fileName())) {
            QFile::remove(path);
        }
    }
}

void CollectMatchingFiles(QStringList &list, const QString &folder, bool withFolders,
                          const QString &pattern, bool recursive)
{
    if (folder.isEmpty() || pattern.isEmpty())
        return;
    QString base = folder;
    EnsureTrailingSeparator(base);
    for (const QFileInfo &entry : ListFolder(base)) {
        const QString path = base + entry.fileName();
        if (IsRealFolder(entry)) {
            if (withFolders)
                list.append(path);
            if (recursive)
                CollectMatchingFiles(list, path, withFolders, pattern, true);
        } else if (MatchWildcard(pattern, entry.fileName())) {
            list.append(path);
        }
    }
}

bool DeleteFolderTree(const QString &path)
{
    const QString folder = WithoutTrailingSeparator(path);
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QFile::remove(folder); // the link goes, never what it points at
    if (!info.isDir())
        return true;
    QDir(folder).removeRecursively();
    return !QFileInfo::exists(folder);
}
