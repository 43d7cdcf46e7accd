#include "publish/files/FileHelpers.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "publish/files/CNewFile.h"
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
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || IsExistingFolder(target))
        return false;
    if (!overwrite && (QFileInfo::exists(target) || IsSymbolicLink(target)))
        return false;
    CNewFile out(QFile::encodeName(target).toStdString());
    if (!out.Open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!out.Write(std::string_view(buffer, size_t(got))))
            return false;
    }
    struct stat info {};
    if (::fstat(in.handle(), &info) == 0)
        ::fchmod(out.Descriptor(), info.st_mode & 0777);
    return out.Commit(overwrite);
}

bool WriteNewFile(const QString &path, const QByteArray &bytes, QString *error)
{
    std::string reason;
    const bool written = CNewFile::WriteAll(QFile::encodeName(path).toStdString(),
                                            std::string_view(bytes.constData(), size_t(bytes.size())),
                                            &reason);
    if (!written && error)
        *error = QString::fromStdString(reason);
    return written;
}

bool IsSymbolicLink(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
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
