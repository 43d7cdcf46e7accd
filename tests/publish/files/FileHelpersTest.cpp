/*
 * Checks the file helpers against real files, folders and symbolic links in a temporary folder
 * that each test gets afresh. Tests build a small tree, call a helper, then look at both its
 * result and what is left on disk, since a refused call must also leave existing content alone.
 * Two tests plant links to a folder outside the tree being worked on and verify that the files
 * there survive writing, copying and deleting.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "publish/files/FileHelpers.h"

namespace {

// Creates missing parents itself instead of using EnsureFolder, so the setup does not depend on a
// helper under test. A failed open ends only this function, not the calling test.
void WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Gives empty bytes for a file that cannot be opened, so comparisons with expected text fail
// instead of crashing.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileHelpers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    QString Path(const QString &relative) const { return temp.path() + '/' + relative; }
    QTemporaryDir temp;
};

TEST_F(FileHelpers, ExistenceAndFolders)
{
    WriteFile(Path("f.txt"), "x");
    EXPECT_TRUE(IsExistingFile(Path("f.txt")));
    EXPECT_FALSE(IsExistingFolder(Path("f.txt")));
    EXPECT_TRUE(IsExistingFolder(temp.path()));
    EXPECT_FALSE(IsExistingFile(temp.path()));
    EXPECT_FALSE(IsExistingFile(Path("missing")));

    EXPECT_TRUE(EnsureFolder(Path("a/b/c/")));
    EXPECT_TRUE(IsExistingFolder(Path("a/b/c")));
    EXPECT_TRUE(EnsureFolder(Path("a/b/c")));
    // A file in the way is a failure, both as the folder itself and, below, as one of its parents.
    EXPECT_FALSE(EnsureFolder(Path("f.txt")));
    EXPECT_FALSE(EnsureFolder(Path("f.txt/sub")));

    EXPECT_TRUE(IsFolderEmpty(Path("a/b/c")));
    EXPECT_FALSE(IsFolderEmpty(Path("a")));
    // A folder that does not exist counts as empty, so a true result does not prove that it is
    // there.
    EXPECT_TRUE(IsFolderEmpty(Path("missing")));
    // Hidden entries count as content, even one of zero length.
    WriteFile(Path("a/b/c/.hidden"), "");
    EXPECT_FALSE(IsFolderEmpty(Path("a/b/c")));
}

TEST_F(FileHelpers, CreateEmptyFileMakesOnlyNewFiles)
{
    EXPECT_TRUE(CreateEmptyFile(Path("new/deep/p.pag")));
    EXPECT_EQ(QFileInfo(Path("new/deep/p.pag")).size(), 0);

    WriteFile(Path("old.pag"), "keep me");
    EXPECT_FALSE(CreateEmptyFile(Path("old.pag")));
    EXPECT_EQ(ReadFile(Path("old.pag")), "keep me");
}

TEST_F(FileHelpers, CreateFileForWritingTruncates)
{
    WriteFile(Path("w.bin"), "old content");
    {
        // The inner block ends the life of the pointer, which closes the file and flushes its
        // buffer; reading it back earlier could miss the bytes.
        std::unique_ptr<QFile> file = CreateFileForWriting(Path("w.bin"));
        ASSERT_TRUE(file);
        file->write("new");
    }
    // Without truncation the three new bytes would only cover the start and leave "new content".
    EXPECT_EQ(ReadFile(Path("w.bin")), "new");
    EXPECT_TRUE(CreateFileForWriting(Path("made/for/w.bin")));
    WriteFile(Path("blocker"), "");
    EXPECT_FALSE(CreateFileForWriting(Path("blocker/w.bin")));
}

TEST_F(FileHelpers, CopyFileTo)
{
    WriteFile(Path("src.jpg"), "photo");
    // The target comes first and the source second. Missing parents of the target are created.
    EXPECT_TRUE(CopyFileTo(Path("x/y/z/dst.jpg"), Path("src.jpg"), false));
    EXPECT_EQ(ReadFile(Path("x/y/z/dst.jpg")), "photo");

    WriteFile(Path("src.jpg"), "changed");
    EXPECT_FALSE(CopyFileTo(Path("x/y/z/dst.jpg"), Path("src.jpg"), false));
    EXPECT_EQ(ReadFile(Path("x/y/z/dst.jpg")), "photo");
    EXPECT_TRUE(CopyFileTo(Path("x/y/z/dst.jpg"), Path("src.jpg"), true));
    EXPECT_EQ(ReadFile(Path("x/y/z/dst.jpg")), "changed");

    // A missing source costs nothing, with or without overwrite.
    EXPECT_FALSE(CopyFileTo(Path("x/y/z/dst.jpg"), Path("missing.jpg"), true));
    EXPECT_EQ(ReadFile(Path("x/y/z/dst.jpg")), "changed");
}

// A link placed at a target is replaced by the copy or the new file, never
// written through; what cannot be written leaves the old entry and no
// half-written file beside it.
TEST_F(FileHelpers, CopiesAndNewFilesReplaceLinksAndNeverWriteThroughThem)
{
    WriteFile(Path("src.jpg"), "photo");
    WriteFile(Path("outside/victim.txt"), "victim");
    QDir().mkpath(Path("out"));
    ASSERT_TRUE(QFile::link(Path("outside/victim.txt"), Path("out/copy.jpg")));
    ASSERT_TRUE(QFile::link(Path("outside/victim.txt"), Path("out/new.txt")));
    ASSERT_TRUE(QFile::link(Path("outside/absent.txt"), Path("out/dangling.jpg")));

    EXPECT_TRUE(CopyFileTo(Path("out/copy.jpg"), Path("src.jpg"), true));
    // isSymLink looks at the entry itself, while ReadFile follows links, so the content check
    // alone could not tell a replaced link from one written through.
    EXPECT_FALSE(QFileInfo(Path("out/copy.jpg")).isSymLink());
    EXPECT_EQ(ReadFile(Path("out/copy.jpg")), "photo");
    EXPECT_TRUE(WriteNewFile(Path("out/new.txt"), "new"));
    EXPECT_FALSE(QFileInfo(Path("out/new.txt")).isSymLink());
    EXPECT_EQ(ReadFile(Path("out/new.txt")), "new");
    // Without overwrite even a dangling link is an existing target.
    EXPECT_FALSE(CopyFileTo(Path("out/dangling.jpg"), Path("src.jpg"), false));
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(QFile::exists(Path("outside/absent.txt")));
    EXPECT_EQ(ReadFile(Path("outside/victim.txt")), "victim");

    QDir().mkpath(Path("out/folder.txt"));
    QString error;
    EXPECT_FALSE(WriteNewFile(Path("out/folder.txt"), "new", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("folder.txt"))) << qPrintable(error);
    // Unlike CopyFileTo, WriteNewFile does not create the missing parent folder.
    EXPECT_FALSE(WriteNewFile(Path("missing/new.txt"), "new"));
    EXPECT_TRUE(QFileInfo(Path("out/folder.txt")).isDir());
    // Hidden entries are included to catch leftover temporary files, and System makes Qt list the
    // dangling link, which it otherwise leaves out.
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"copy.jpg", "dangling.jpg", "folder.txt", "new.txt"}));
}

TEST_F(FileHelpers, CollectMatchingFiles)
{
    WriteFile(Path("p/b.jpg"), "");
    WriteFile(Path("p/A.JPG"), "");
    WriteFile(Path("p/notes"), "");
    WriteFile(Path("p/Sub/c.jpg"), "");
    EnsureFolder(Path("p/Empty"));
    const QString base = Path("p");

    QStringList flat;
    // The pattern ignores case, so A.JPG matches *.jpg, and Sub/c.jpg is not reached.
    CollectMatchingFiles(flat, base, false, "*.jpg", false);
    EXPECT_EQ(flat, QStringList({base + "/A.JPG", base + "/b.jpg"}));

    QStringList deep;
    // The slash at the end of the base is not doubled in the results. The file notes has no dot,
    // so *.* skips it, yet Empty and Sub are listed without one: folders are not held to the
    // pattern. Sub comes before its own content.
    CollectMatchingFiles(deep, base + "/", true, "*.*", true);
    EXPECT_EQ(deep, QStringList({base + "/A.JPG", base + "/b.jpg", base + "/Empty",
                                 base + "/Sub", base + "/Sub/c.jpg"}));

    QStringList none;
    // An empty base or an empty pattern collects nothing, rather than falling back to the current
    // folder or to all files.
    CollectMatchingFiles(none, QString(), true, "*", true);
    CollectMatchingFiles(none, base, true, QString(), true);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(FileHelpers, DeleteMatchingFiles)
{
    WriteFile(Path("d/a.pag"), "");
    WriteFile(Path("d/keep.txt"), "");
    WriteFile(Path("d/only/b.pag"), "");
    WriteFile(Path("d/mixed/c.pag"), "");
    WriteFile(Path("d/mixed/keep.txt"), "");

    // Without recursion only the folder's own files go; d/only/b.pag stays for the next call.
    DeleteMatchingFiles(Path("d"), "*.pag", false);
    EXPECT_FALSE(QFile::exists(Path("d/a.pag")));
    EXPECT_TRUE(QFile::exists(Path("d/only/b.pag")));

    DeleteMatchingFiles(Path("d"), "*.pag", true);
    EXPECT_FALSE(QFile::exists(Path("d/only"))); // emptied, so removed
    EXPECT_FALSE(QFile::exists(Path("d/mixed/c.pag")));
    EXPECT_TRUE(QFile::exists(Path("d/mixed/keep.txt")));
    EXPECT_TRUE(QFile::exists(Path("d/keep.txt")));
}

TEST_F(FileHelpers, TreeWalksNeverFollowLinks)
{
    WriteFile(Path("outside/precious.pag"), "keep");
    WriteFile(Path("tree/own.pag"), "");
    ASSERT_TRUE(QFile::link(Path("outside"), Path("tree/link")));

    // The walk meets tree/link, behind which precious.pag matches the pattern; following the link
    // would delete it.
    DeleteMatchingFiles(Path("tree"), "*.pag", true);
    EXPECT_TRUE(QFile::exists(Path("outside/precious.pag")));

    // The link is still in the tree and has to be removed as an entry, without descending into its
    // target.
    EXPECT_TRUE(DeleteFolderTree(Path("tree/")));
    EXPECT_FALSE(QFileInfo::exists(Path("tree")));
    EXPECT_TRUE(QFile::exists(Path("outside/precious.pag")));

    // A link given as the tree itself goes, its target stays.
    ASSERT_TRUE(QFile::link(Path("outside"), Path("alias")));
    EXPECT_TRUE(DeleteFolderTree(Path("alias")));
    EXPECT_TRUE(QFile::exists(Path("outside/precious.pag")));
}

TEST_F(FileHelpers, DeleteFolderTree)
{
    WriteFile(Path("t/a/b/c.txt"), "");
    WriteFile(Path("t/.hidden"), "");
    EXPECT_TRUE(DeleteFolderTree(Path("t")));
    EXPECT_FALSE(QFileInfo::exists(Path("t")));
    // A folder that is already gone counts as success, so callers need not check for it first.
    EXPECT_TRUE(DeleteFolderTree(Path("never-there")));
    WriteFile(Path("plain.txt"), "");
    EXPECT_TRUE(DeleteFolderTree(Path("plain.txt"))); // not a folder: nothing to do
    EXPECT_TRUE(QFile::exists(Path("plain.txt")));
}

} // namespace
