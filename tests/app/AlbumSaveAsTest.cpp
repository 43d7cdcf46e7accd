// Save As on the album model: the new folder gets the project file under
// the new name with copies of every file the album names inside its
// folder; stored paths that climb out of the album, links and missing
// files are not copied; a cancelled or failed copy leaves nothing behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/CAlbumSaveAs.h"
#include "app/CKestrineProject.h"
#include "app/CProjectFileReader.h"
#include "app/IPageList.h"
#include "app/IPhotoList.h"

namespace {

// Pages with a snapshot and one panel photo each, stored as the page
// collection stores them (or as a hostile file might).
class CPanelPageList final : public IPageList {
public:
    struct Page {
        QString file;
        QString photo; // written as it is, so a test can write any value
    };
    void SaveAll(pugi::xml_node pages, const CKestrineProject &project) override
    {
        for (const Page &page : list) {
            pugi::xml_node node = pages.append_child("Page");
            node.append_attribute("File").set_value(project.ToStoredPath(page.file).toUtf8().constData());
            node.append_attribute("UseCanvasDirectly").set_value("true");
            pugi::xml_node panel = node.append_child("Panel");
            panel.append_attribute("Photo").set_value(page.photo.toUtf8().constData());
        }
    }
    void LoadAll(pugi::xml_node, CKestrineProject &) override {}
    QList<Page> list;
};

bool WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QStringList EntriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

class AlbumSaveAs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        QDir().mkpath(Path("Albums"));
        ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
        const QString album = project.ProjectFolder();
        ASSERT_TRUE(WriteFile(album + "Photos/cam/a.jpg", "photo a"));
        ASSERT_TRUE(WriteFile(album + "Photos/b.jpg", "photo b"));
        ASSERT_TRUE(WriteFile(album + "Pages/1.pag", "page 1"));
        ASSERT_TRUE(WriteFile(Path("outside.txt"), "not the album's"));
        ASSERT_TRUE(WriteFile(Path("camera/c.jpg"), "linked photo"));
        photos.AddPhoto(album + "Photos/cam/a.jpg");
        photos.AddPhoto(album + "Photos/b.jpg");
        photos.AddPhoto(Path("camera/c.jpg")); // a photo the album names where it is
        // The second page names its photo another way, and a file outside.
        pages.list = {{album + "Pages/1.pag", project.ToStoredPath(album + "Photos/cam/a.jpg")},
                      {album + "Pages/2.pag", QStringLiteral("$(ProjectDirectory)Photos\\.\\cam\\a.jpg")},
                      {album + "Pages/1.pag", QStringLiteral("$(ProjectDirectory)..\\..\\outside.txt")}};
    }
    QString Path(const QString &relative) const { return temp.path() + '/' + relative; }

    QTemporaryDir temp;
    CKestrineProject project;
    CPanelPageList pages;
    CPlainPhotoList photos;
};

TEST_F(AlbumSaveAs, CopiesWhatTheAlbumNamesInsideItAndNothingElse)
{
    CAlbumSaveAs saveAs(project);
    ASSERT_TRUE(saveAs.SetTarget(Path("Copies/Holiday.kst"))) << saveAs.ErrorString().toStdString();
    EXPECT_EQ(saveAs.ProjectFile(), Path("Copies/Holiday/Holiday.kst"));
    QList<std::pair<int, int>> steps;
    ASSERT_TRUE(saveAs.Write(photos, pages, [&](int done, int total) {
        steps.append({done, total});
        return true;
    })) << saveAs.ErrorString().toStdString();

    EXPECT_EQ(EntriesBelow(Path("Copies/Holiday")),
              QStringList({"Holiday.kst", "Pages", "Pages/1.pag", "Photos", "Photos/b.jpg", "Photos/cam",
                           "Photos/cam/a.jpg", "Publish"}));
    // The snapshot of the second page was never written: named, not copied.
    EXPECT_EQ(saveAs.NotCopied(), QStringList{project.ProjectFolder() + "Pages/2.pag"});
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last().first, steps.last().second);
    EXPECT_FALSE(QFileInfo::exists(Path("Copies/outside.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("outside (2).txt")));

    // The new project file reads back under its new name, its pages to be
    // drawn anew and the outside photo named where it is.
    CProjectFileReader reader;
    ASSERT_TRUE(reader.Read(saveAs.ProjectFile())) << reader.ErrorString().toStdString();
    EXPECT_STREQ(reader.Settings().attribute("Name").value(), "Holiday");
    for (pugi::xml_node page : reader.Root().child("Pages").children("Page"))
        EXPECT_STREQ(page.attribute("UseCanvasDirectly").value(), "false");
    QStringList sources;
    for (pugi::xml_node image : reader.Root().child("Images").children("Image"))
        sources << QString::fromUtf8(image.attribute("Source").value());
    EXPECT_EQ(sources, QStringList({"$(ProjectDirectory)Photos\\cam\\a.jpg", "$(ProjectDirectory)Photos\\b.jpg",
                                    Path("camera/c.jpg")}));
    // The album it came from is untouched.
    EXPECT_EQ(project.ProjectFile(), Path("Albums/Trip/Trip.kst"));
    EXPECT_TRUE(project.IsModified());
}

TEST_F(AlbumSaveAs, LinksInTheAlbumAreLeftBehind)
{
    const QString album = project.ProjectFolder();
    // A photo that is a link, and a folder of photos that is a link.
    ASSERT_TRUE(QFile::remove(album + "Photos/b.jpg"));
    ASSERT_TRUE(QFile::link(Path("outside.txt"), album + "Photos/b.jpg"));
    ASSERT_TRUE(QDir(album + "Photos/cam").removeRecursively());
    ASSERT_TRUE(WriteFile(Path("elsewhere/a.jpg"), "someone's"));
    ASSERT_TRUE(QFile::link(Path("elsewhere"), album + "Photos/cam"));

    CAlbumSaveAs saveAs(project);
    ASSERT_TRUE(saveAs.SetTarget(Path("Copy.kst")));
    ASSERT_TRUE(saveAs.Write(photos, pages)) << saveAs.ErrorString().toStdString();
    EXPECT_EQ(EntriesBelow(Path("Copy")), QStringList({"Copy.kst", "Pages", "Pages/1.pag", "Photos", "Publish"}));
    EXPECT_TRUE(saveAs.NotCopied().contains(album + "Photos/b.jpg"));
    EXPECT_TRUE(saveAs.NotCopied().contains(album + "Photos/cam/a.jpg"));
}

TEST_F(AlbumSaveAs, RefusedTargetsAndACancelledCopyLeaveNothing)
{
    ASSERT_TRUE(WriteFile(Path("Busy/Copy/x.txt"), "x"));
    const struct {
        const char *name;
        QString chosen;
        const char *message;
    } refused[] = {
        {"inside", project.ProjectFolder() + "Pages/Copy.kst", "inside itself"},
        {"the album's own folder", project.ProjectFolder() + "Trip.kst", "inside itself"},
        {"not empty", Path("Busy/Copy.kst"), "not empty"},
        {"no name", Path("Busy/.kst"), "cannot be the name"},
        {"empty", QString(), "name"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        CAlbumSaveAs saveAs(project);
        EXPECT_FALSE(saveAs.SetTarget(c.chosen));
        EXPECT_TRUE(saveAs.ErrorString().contains(QLatin1String(c.message))) << saveAs.ErrorString().toStdString();
        EXPECT_FALSE(saveAs.Write(photos, pages));
    }
    EXPECT_FALSE(QFileInfo::exists(project.ProjectFolder() + "Pages/Copy"));

    // Cancelled half-way: the folder the user made for it stays, empty.
    QDir().mkpath(Path("Made/Copy"));
    CAlbumSaveAs saveAs(project);
    ASSERT_TRUE(saveAs.SetTarget(Path("Made/Copy/Copy.kst")));
    EXPECT_EQ(saveAs.Folder(), Path("Made/Copy/"));
    int calls = 0;
    EXPECT_FALSE(saveAs.Write(photos, pages, [&](int, int) { return ++calls < 3; }));
    EXPECT_TRUE(saveAs.ErrorString().isEmpty());
    EXPECT_TRUE(QFileInfo(Path("Made/Copy")).isDir());
    EXPECT_EQ(EntriesBelow(Path("Made/Copy")), QStringList());
}

} // namespace
