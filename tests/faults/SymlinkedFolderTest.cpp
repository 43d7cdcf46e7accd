// A project whose Photos/ or Pages/ folder is a link to a folder elsewhere,
// or holds files the album never made. Clearing photos and pages deletes
// only the album's own files inside the project folder as it lies on disk:
// nothing behind a linked folder, nothing the user put there.

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "FaultSupport.h"

namespace {

// The album with every page and photo taken out, as after Clear Pages and
// Clear Photos, followed by the clearing of both folders.
void ClearAlbum(const QString &file)
{
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    ASSERT_TRUE(project.Open(&pages, file, &photos));
    pages.DeleteAll(true);
    CPageRenderer::CanvasCache().Release();
    photos.paths.clear();
    project.PurgeUnusedPhotos();
    project.PurgePageSnapshots();
}

} // namespace

class SymlinkedFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
        CImageCache::Instance().Clear();
        file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 2, 2);
        folder = QFileInfo(file).path() + QLatin1Char('/');
    }
    // Puts a link to target in place of the project's sub-folder name.
    void LinkFolder(const char *name, const QString &target)
    {
        ASSERT_TRUE(DeleteTree(folder + QLatin1String(name)));
        ASSERT_TRUE(QFile::link(target, folder + QLatin1String(name)));
    }
    static bool DeleteTree(const QString &path) { return QDir(path).removeRecursively(); }

    QTemporaryDir dir;
    QString file;
    QString folder;
};

TEST_F(SymlinkedFolders, ALinkedPhotosFolderIsNeverEmptied)
{
    const CCanaries victim(dir.filePath(QStringLiteral("victim")));
    LinkFolder("Photos", QStringLiteral("../victim"));
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    ASSERT_TRUE(project.Open(&pages, file, &photos));
    // Delete Photo deletes only what this allows.
    EXPECT_FALSE(project.IsInsideProjectFolder(folder + QStringLiteral("Photos/canary.jpg")));
    EXPECT_FALSE(project.IsInsideProjectFolder(folder + QStringLiteral("Photos/sub/canary.txt")));
    pages.DeleteAll(true);
    project.PurgeUnusedPhotos();
    EXPECT_TRUE(victim.Intact());
}

TEST_F(SymlinkedFolders, ALinkedPagesFolderIsNeverEmptiedNorWritten)
{
    const CCanaries victim(dir.filePath(QStringLiteral("victim")));
    LinkFolder("Pages", QStringLiteral("../victim"));
    QByteArray xml = ReadFile(file);
    xml.replace("Pages\\1000.pag", "Pages\\canary.pag");
    ASSERT_TRUE(WriteFile(file, xml));
    {
        CKestrineProject project;
        CCanvasOwner owner(QSize(64, 48), QSize(40, 30));
        CPageCollection pages(&owner);
        CPlainPhotoList photos;
        ASSERT_TRUE(project.Open(&pages, file, &photos));
        EXPECT_FALSE(project.IsInsideProjectFolder(folder + QStringLiteral("Pages/canary.pag")));
        for (CPageItem *page : pages.PagesInListOrder())
            pages.ActivatePage(page->Path());
        pages.ActivatePage(pages.PagesInListOrder().front()->Path());
        ASSERT_TRUE(project.Save(&photos, &pages));
    }
    EXPECT_TRUE(victim.Intact());
    ClearAlbum(file);
    EXPECT_TRUE(victim.Intact());
}

TEST_F(SymlinkedFolders, ClearingTakesOnlyTheAlbumsOwnFiles)
{
    const CCanaries outside(dir.filePath(QStringLiteral("outside")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Photos/Notes")));
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("Photos/notes.txt"), "mine"));
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("Photos/Notes/list.md"), "mine too"));
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("Pages/notes.txt"), "mine"));
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("Pages/77.pag"), "a leftover snapshot"));
    // Links in the folders lead to files outside.
    ASSERT_TRUE(QFile::link(outside.File("canary.jpg"), folder + QStringLiteral("Photos/linked.jpg")));
    ASSERT_TRUE(QFile::link(outside.Folder(), folder + QStringLiteral("Photos/Away")));
    ASSERT_TRUE(QFile::link(outside.Folder(), folder + QStringLiteral("Pages/Away")));

    ClearAlbum(file);

    EXPECT_TRUE(outside.Intact());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Photos/Trip/1.jpg"))) << "the album's photo stayed";
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Pages/77.pag"))) << "the leftover snapshot stayed";
    EXPECT_EQ(ReadFile(folder + QStringLiteral("Photos/notes.txt")), "mine");
    EXPECT_EQ(ReadFile(folder + QStringLiteral("Photos/Notes/list.md")), "mine too");
    EXPECT_EQ(ReadFile(folder + QStringLiteral("Pages/notes.txt")), "mine");
}
