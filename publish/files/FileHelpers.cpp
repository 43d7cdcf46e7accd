/*
 * Tests, creates, copies, lists and deletes disk entries, using Qt for the ordinary work and POSIX
 * calls where links or special files need care. Copies read through OpenRegularFile and write
 * through CNewFile, so an early return leaves the temporary file to that object's destructor. The
 * tree walkers share ListFolder and IsRealFolder, which give them a fixed order and keep them from
 * descending into links. ResolvedPath gives ResolvesInside two link-free paths to compare. No
 * state is kept between calls.
 */
#include "publish/files/FileHelpers.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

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
    // isDir looks through a link, so the second test is what keeps a linked folder from counting
    // as real.
    return info.isDir() && !info.isSymLink();
}

QString WithoutTrailingSeparator(QString path)
{
    // The length test keeps the root folder "/" from becoming an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool EnsureFolderOf(const QString &path)
{
    const QString folder = GetFolderOf(path);
    // A bare file name has no folder part and lies in the current folder, so there is nothing to
    // create.
    return folder.isEmpty() || EnsureFolder(folder);
}

} // namespace

bool IsExistingFile(const QString &path)
{
    // exists follows links, so a dangling link gives false here although the name is taken.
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
    // Only a regular file is copied: a FIFO or a device would block the
    // copy or never end it.
    QFile in(source);
    if (!OpenRegularFile(in, source))
        return false;
    if (!EnsureFolderOf(target))
        return false;
    if (IsExistingFolder(target))
        return false;
    // exists is false for a dangling link, hence the second test. This refuses before any bytes
    // are copied; Commit(false) checks again at the moment the name is taken.
    if (!overwrite && (QFileInfo::exists(target) || IsSymbolicLink(target)))
        return false;
    CNewFile out(QFile::encodeName(target).toStdString());
    if (!out.Open())
        return false;
    // In the kernel where it can (a reflink on file systems that share
    // blocks), else through a buffer.
    bool copied = false;
    // Ends in one of three ways: copied to the end, failed midway, or nothing moved at all, in
    // which case the buffer loop below does the work.
    for (;;) {
        // Null offsets make the kernel advance both descriptors' own positions, so each call goes
        // on where the last one stopped. A call asks for up to 1 GiB, so a 3 GiB file needs at
        // least three calls and a last one returning 0.
        const ssize_t moved = ::copy_file_range(in.handle(), nullptr, out.Descriptor(), nullptr,
                                                size_t(1) << 30, 0);
        if (moved > 0) {
            copied = true;
            continue;
        }
        if (moved == 0 && copied)
            break;
        // Part of the data is already in the new file; returning lets the destructor of out remove
        // it while the old target stays untouched.
        if (moved < 0 && copied)
            return false;
        // Nothing moved yet (an empty file, or a file system that cannot):
        // the plain way from the start.
        if (::lseek(out.Descriptor(), 0, SEEK_SET) != 0 || ::ftruncate(out.Descriptor(), 0) != 0
            || !in.seek(0))
            return false;
        break;
    }
    char buffer[64 * 1024];
    // Skipped when the kernel copy finished. For an empty source the first read gives 0 and the
    // empty file is committed.
    for (; !copied;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!out.Write(std::string_view(buffer, size_t(got))))
            return false;
    }
    struct stat info {};
    // Must come before Commit, which closes the descriptor. The mask carries over read, write and
    // execute rights but drops the set-user-ID, set-group-ID and sticky bits. If the source's mode
    // cannot be read, the copy keeps the rights it was created with.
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
    // lstat examines the entry itself, where stat would report on what the link points to.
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
        // A link to a folder goes to the other branch: its name is matched like a file's and only
        // the link is removed. The folder given by the caller stays, even when it ends up empty.
        if (IsRealFolder(entry)) {
            if (!recursive)
                continue;
            DeleteMatchingFiles(path, pattern, true);
            // Also removes a sub-folder that was empty to begin with, whatever its name, since the
            // pattern applies to files only.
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
            // The pattern does not limit the descent: with "*.jpg" a sub-folder named "old" is
            // still searched.
            if (recursive)
                CollectMatchingFiles(list, path, withFolders, pattern, true);
        } else if (MatchWildcard(pattern, entry.fileName())) {
            list.append(path);
        }
    }
}

bool DeleteFolderTree(const QString &path)
{
    // A trailing '/' makes the system look through a link, so "link/" would pass for the real
    // folder and its contents would be deleted.
    const QString folder = WithoutTrailingSeparator(path);
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QFile::remove(folder); // the link goes, never what it points at
    if (!info.isDir())
        return true;
    QDir(folder).removeRecursively();
    return !QFileInfo::exists(folder);
}

bool OpenRegularFile(QFile &file, const QString &path, qint64 maxSize, QString *error)
{
    const auto refuse = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("no file named"));
    // Without O_NONBLOCK opening a FIFO waits for a writer; the mode is
    // taken from the open descriptor, so a FIFO swapped in after any check
    // is still seen.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    // Checks the descriptor rather than the path, so type and size belong to the very file that
    // will be read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("not a regular file"));
    }
    if (maxSize >= 0 && status.st_size > maxSize) {
        ::close(fd);
        return refuse(QStringLiteral("larger than %1 bytes").arg(maxSize));
    }
    // O_NONBLOCK was needed for the open alone; it is cleared so that later reads behave as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success file owns the descriptor and closes it; on failure it has not taken it over, so
    // it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return true;
}

bool IsRegularFile(const QString &path)
{
    struct stat status {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0
           && S_ISREG(status.st_mode);
}

QString ResolvedPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString head = QFileInfo(path).absoluteFilePath();
    QStringList tail;
    // Walks up from the end of the path until an existing part is found. If only "/a/b" exists,
    // "/a/b/new/x.txt" moves "x.txt" and then "new" into tail, and the resolved "/a/b" is put in
    // front. Only links count towards the limit of 40, which ends a circle of links; the other
    // steps shorten head and end by themselves.
    for (int links = 0; links < 40;) {
        const QFileInfo info(head);
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty()) {
            tail.prepend(canonical);
            return QDir::cleanPath(tail.join(QLatin1Char('/')));
        }
        if (info.isSymLink()) {
            // A dangling link: writing to it would make the file it names.
            head = info.symLinkTarget();
            ++links;
            continue;
        }
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        // Nothing but the root is left above this name, so head is used as it stands.
        if (slash <= 0)
            break;
        tail.prepend(head.mid(slash + 1));
        head.truncate(slash);
    }
    tail.prepend(head);
    return QDir::cleanPath(tail.join(QLatin1Char('/')));
}

bool ResolvesInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString base = ResolvedPath(folder);
    // The added '/' keeps "/output/x" from counting as inside "/out", and makes the folder itself
    // not count as inside. The root already ends with one.
    return ResolvedPath(path).startsWith(base == QLatin1String("/") ? base : base + QLatin1Char('/'));
}
