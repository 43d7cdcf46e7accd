#pragma once

// Copying fixtures into a test's temporary folder (a folder tree, and an
// album with the folders a project has but git cannot keep when empty),
// and listing what a run left in a folder.
//
//   ASSERT_TRUE(CopyFolderTree(PAGORA_TEST_DATA "/publish/two_page_album", album));
//   CopyAlbum(fixture, album); // the same, then Photos, Pages and Publish

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Copies every file and folder below from into to (made when missing). A
// failure names the file that could not be copied.
inline ::testing::AssertionResult CopyFolderTree(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isDir())
        return ::testing::AssertionFailure() << "no folder " << qPrintable(from);
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (QFileInfo(path).isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(path, target)) {
            return ::testing::AssertionFailure() << "cannot copy " << qPrintable(path) << " to "
                                                 << qPrintable(target);
        }
    }
    return ::testing::AssertionSuccess();
}

// An album fixture copied to `to`, with its Photos, Pages and Publish
// folders made.
inline void CopyAlbum(const QString &from, const QString &to)
{
    ASSERT_TRUE(CopyFolderTree(from, to));
    for (const char *folder : {"Photos", "Pages", "Publish"})
        QDir().mkpath(to + QLatin1Char('/') + QLatin1String(folder));
}

// The files below folder (hidden ones too), as sorted relative paths.
inline QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}
