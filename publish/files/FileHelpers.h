#pragma once

// File and folder helpers on the disk. All of them report by their result
// only; none shows a message. Symbolic links are never followed when a
// helper walks or deletes a tree: a link is treated as one entry, so a
// recursive delete cannot reach outside the tree it was given.

#include <memory>

#include <QFile>
#include <QString>
#include <QStringList>

// The path exists and is not a folder / is a folder.
bool IsExistingFile(const QString &path);
bool IsExistingFolder(const QString &path);

// True when the path is a folder or could be created with all missing
// parents; false when creation fails (also when a file of that name exists).
bool EnsureFolder(const QString &path);

// Creates the file's folder if needed, then a new empty file. True only when
// a new file was made; an existing file is left alone and gives false.
bool CreateEmptyFile(const QString &path);

// Creates the file's folder if needed, then creates or truncates the file
// and returns it open for reading and writing; nullptr on failure.
std::unique_ptr<QFile> CreateFileForWriting(const QString &path);

// Copies source, which must be a regular file, to target, creating the
// target's folder chain first. The copy is written as a new file
// (CNewFile): a link at the target is never written through. Without
// overwrite an existing target (a link included) makes it fail; with
// overwrite the old target is replaced only once the copy is complete.
bool CopyFileTo(const QString &target, const QString &source, bool overwrite);

// Writes bytes as a new file at path (CNewFile) in an existing folder; the
// old file, or a link of that name, is replaced only once all is written.
// False with the reason in *error otherwise.
bool WriteNewFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The path itself is a symbolic link (dangling or not).
bool IsSymbolicLink(const QString &path);

// True when the path is not a folder, cannot be listed, or holds nothing.
bool IsFolderEmpty(const QString &path);

// Deletes the files of folder whose names match pattern (MatchWildcard).
// Recursive: sub-folders are handled the same way and then removed when
// they have become empty. Nothing happens for an empty folder or pattern.
void DeleteMatchingFiles(const QString &folder, const QString &pattern, bool recursive);

// Appends to list the full paths of the files of folder whose names match
// pattern; with withFolders also every sub-folder's path (no trailing '/'),
// matching or not. Entries come in name order, a folder's own entry before
// its contents.
void CollectMatchingFiles(QStringList &list, const QString &folder, bool withFolders,
                          const QString &pattern, bool recursive);

// Deletes a folder with everything in it. True when the folder is gone
// afterwards (or was never a folder).
bool DeleteFolderTree(const QString &path);

// Opens path for reading only when it is a regular file (links followed):
// a FIFO, a device or a folder is refused without blocking, also one put
// in place of the file between a check and the open. With maxSize >= 0 a
// larger file is refused too. On refusal file stays closed and error (when
// given) says why. A name given to file beforehand (QFile(path)) is kept,
// so readers that go by the suffix still see it.
bool OpenRegularFile(QFile &file, const QString &path, qint64 maxSize = -1, QString *error = nullptr);

// The path is a regular file, links followed (a stat, nothing opened).
bool IsRegularFile(const QString &path);

// The absolute path with every link of its existing part resolved, as the
// system would follow it, and "." and ".." folded; a part that does not
// exist yet is appended as written (a dangling link is followed to where
// it points). Empty for an empty path.
QString ResolvedPath(const QString &path);

// path, resolved, lies strictly below folder, resolved.
bool ResolvesInside(const QString &path, const QString &folder);
