// The undo history without the window: files a step gives up are kept
// inside the project and only there, an album left unsaved gets them back
// in place, and a step that changes nothing leaves no trace.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/IPhotoList.h"
#include "page/CAlbumHistory.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"
#include "tests/page/PageTestSupport.h"

namespace {

// Gives each test a fresh project in a temporary folder, holding one photo file that the photo
// list also names. The history watches over the project, the pages and the photo list together, so
// a test changes those and then checks what Undo, Redo or Reset does to them.
class AlbumHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(project.Create(temp.path() + QLatin1Char('/'), QStringLiteral("Album")));
        photo = project.PhotosFolder() + QStringLiteral("a.jpg");
        ASSERT_TRUE(WriteFile(photo, "photo bytes"));
        photos.AddPhoto(photo);
    }

    static bool WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // Counts as written only when every byte was accepted.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Deletes the photo as the window's Delete Photo does.
    void DeletePhoto()
    {
        // The step lasts until the end of the scope, so the removed file and the emptied list
        // become one undo entry.
        CAlbumHistory::Step step(&history, QStringLiteral("Delete Photo"));
        project.DiscardFile(photo);
        photos.SetPhotos({});
    }

    // Members are built in this order and destroyed in reverse. The history takes the project,
    // pages and photos, so it comes after them, and the folder comes first so that it outlives
    // them all.
    QTemporaryDir temp;
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages{&owner};
    CPlainPhotoList photos;
    CAlbumHistory history{project, pages, photos};
    QString photo;
};

TEST_F(AlbumHistoryTest, ADeletedPhotoIsKeptInsideTheProjectUntilTheSavedAlbumLetsItGo)
{
    DeletePhoto();
    EXPECT_FALSE(QFileInfo::exists(photo));
    ASSERT_EQ(history.Stack().count(), 1);
    // Hidden files are listed too, so a kept file with a dot name is still counted.
    const QStringList kept = QDir(history.KeepFolder()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(history.KeepFolder().startsWith(project.ProjectFolder()));

    history.Undo();
    EXPECT_EQ(Read(photo), QByteArray("photo bytes"));
    EXPECT_EQ(photos.paths, QStringList{photo});
    history.Redo();
    EXPECT_FALSE(QFileInfo::exists(photo));

    // The redo above left the photo deleted. Reset(true) then lets it go for good and empties both
    // the keep folder and the stack.
    history.Reset(true);
    EXPECT_FALSE(QFileInfo::exists(history.KeepFolder()));
    EXPECT_FALSE(QFileInfo::exists(photo));
    EXPECT_EQ(history.Stack().count(), 0);
}

TEST_F(AlbumHistoryTest, AnAlbumLeftUnsavedGetsItsDeletedFilesBackInPlace)
{
    DeletePhoto();
    ASSERT_FALSE(QFileInfo::exists(photo));
    // No Undo is called: Reset(false) itself must move the file back.
    history.Reset(false);
    EXPECT_EQ(Read(photo), QByteArray("photo bytes"));
    EXPECT_FALSE(QFileInfo::exists(history.KeepFolder()));
}

TEST_F(AlbumHistoryTest, AKeepFolderPlantedAsALinkIsNeverWrittenThroughAndNothingIsLost)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // The link takes the keep folder's name before the first deletion, so the history finds it
    // already there.
    ASSERT_TRUE(QFile::link(outside.path(), project.ProjectFolder() + QStringLiteral(".undo")));

    DeletePhoto();
    EXPECT_TRUE(QDir(outside.path()).isEmpty()) << "a file went outside the project";
    EXPECT_EQ(Read(photo), QByteArray("photo bytes")) << "with nowhere to keep it, the file stays";
    history.Reset(true);
    // Clearing the history must remove neither the link nor the folder it points to.
    EXPECT_TRUE(QDir(outside.path()).exists());
    EXPECT_TRUE(QFileInfo(project.ProjectFolder() + QStringLiteral(".undo")).isSymLink());
}

TEST_F(AlbumHistoryTest, AStepThatChangesNothingLeavesNoTraceAndStepsNest)
{
    {
        // Locals are destroyed in reverse, so the inner step ends first and the outer one last.
        CAlbumHistory::Step outer(&history, QStringLiteral("Outer"));
        CAlbumHistory::Step inner(&history, QStringLiteral("Inner"));
    }
    EXPECT_EQ(history.Stack().count(), 0);

    history.Begin();
    history.Begin();
    photos.SetPhotos({});
    // Two Begin calls need two End calls. This one only brings the depth from 2 to 1, so its empty
    // text is not used; the entry takes its text from the outermost End.
    history.End(QString());
    EXPECT_EQ(history.Stack().count(), 0) << "an inner end closes nothing";
    history.End(QStringLiteral("Clear Photos"));
    ASSERT_EQ(history.Stack().count(), 1);
    EXPECT_EQ(history.Stack().undoText(), QStringLiteral("Clear Photos"));
}

TEST_F(AlbumHistoryTest, AStepOfOnePageThatWidensToTheAlbumTakesBackEveryPage)
{
    CLayout layout;
    auto panel = std::make_unique<CPanelGeometry>();
    panel->SetEdges(0, 0, 1, 1);
    layout.AppendPanel(std::move(panel));
    CPageItem::Settings settings;
    settings.pageSize = QSize(300, 200);
    QStringList keys;
    for (int i = 0; i < 2; ++i) {
        keys.append(project.NewPagePath());
        // Each page goes into the collection, where Find looks it up, and its key into the owner's
        // list.
        ASSERT_TRUE(pages.Insert(CPageItem::Create(&layout, &owner, &project, keys.back(), QSize(), settings)));
        owner.AppendKey(keys.back());
    }
    // Looks the page up afresh on each call, so no page pointer is held across Undo or Redo.
    const auto brightness = [&](int page) {
        return pages.Find(keys[page])->Layout().PanelAt(0)->Brightness();
    };

    // A gesture on page 1 whose dialog changes page 2 too (a whole-album
    // step inside the page's).
    history.Begin(keys[0]);
    pages.Find(keys[0])->Layout().PanelAt(0)->SetBrightness(10);
    // The step widens when page 1 already stands at 10. Undo must still bring it to 0, so the
    // state from the first Begin has to survive the widening, while page 2 is recorded before it
    // goes from 0 to 20.
    history.Begin();
    pages.Find(keys[1])->Layout().PanelAt(0)->SetBrightness(20);
    history.End(QString());
    history.End(QStringLiteral("Adjust"));
    ASSERT_EQ(history.Stack().count(), 1);

    history.Undo();
    EXPECT_EQ(brightness(0), 0);
    EXPECT_EQ(brightness(1), 0) << "the page outside the first scope came back too";
    history.Redo();
    EXPECT_EQ(brightness(0), 10);
    EXPECT_EQ(brightness(1), 20);
}

} // namespace
