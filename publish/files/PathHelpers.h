#pragma once

// Path and file helpers used program-wide, and the zip writer of the EXE
// output. Paths are native POSIX paths with '/'; folder paths end with '/'.
// The text helpers here never touch the disk; FileHelpers.h has the ones
// that do, ZipArchive.h the archive writer.

#include <QString>

// Makes a non-empty path end with '/' and folds every "//" into "/" (one
// left-to-right pass, so "///" keeps two). Returns false only for an empty
// path, which is left alone.
bool EnsureTrailingSeparator(QString &path);

// The text after the last '/'; the whole path when there is none.
QString GetFileNameOf(const QString &path);

// The file name up to, not including, its first '.' ("a.b.jpg" gives "a").
QString GetFileTitleOf(const QString &path);

// The path up to and including its last '/'; empty when there is none.
QString GetFolderOf(const QString &path);

// The text between the last '/' and the '/' before it: the name of the folder
// that holds a file, or a folder's own name when the path ends with '/'.
// Empty when the path has fewer than two separators.
QString GetLastFolderName(const QString &path);

// Case-insensitive wildcard match of a whole name: '*' matches any run of
// characters (none included), '?' any one character. "*.*" therefore matches
// only names that contain a '.'.
bool MatchWildcard(const QString &pattern, const QString &name);
