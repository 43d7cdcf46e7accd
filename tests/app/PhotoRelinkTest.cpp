// Missing photos without a window: which are missing, the search by file
// name in a chosen folder, the message listing them, and putting a found
// photo back into the project without writing outside it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/PhotoRelink.h"

namespace {

// Exercises the repair of missing photos on real files in a temporary folder. The cases follow the
// order of the work: MissingPhotos picks the paths that name no file, FindByFileName looks for
// them below a chosen folder, MissingPhotosText words the message, and Relink puts a find into the
// project or falls back to the find's own path. WriteFile and ReadFile set up and check the
// contents. Symbolic links appear throughout, since following one could read or write outside the
// folder meant.
bool WriteFile(const QString &path, const QByteArray &bytes = "photo")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file reads as empty, so contents to compare with must not be empty.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PhotoRelinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Joins the texts without cleaning them, so results can be compared with these paths character
    // by character.
    QString Path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QTemporaryDir dir;
};

TEST_F(PhotoRelinkTest, MissingAreThePathsThatNameNoFileEachOnce)
{
    ASSERT_TRUE(WriteFile(Path("here.jpg")));
    ASSERT_TRUE(QDir().mkpath(Path("folder.jpg")));
    // A folder does not count as a photo even with a fitting name, and the empty path is skipped.
    // The result keeps the order of first appearance, so the second gone.jpg adds nothing.
    const QStringList named = {Path("here.jpg"), Path("gone.jpg"), QString(), Path("folder.jpg"),
                               Path("gone.jpg"), Path("also/gone.jpg")};
    EXPECT_EQ(photorelink::MissingPhotos(named),
              (QStringList{Path("gone.jpg"), Path("folder.jpg"), Path("also/gone.jpg")}));
}

TEST_F(PhotoRelinkTest, SearchFindsByFileNamePreferringTheSameFolderName)
{
    const QString found = Path("found");
    for (const char *file : {"Trip/1.jpg", "Other/1.jpg", "b/2.jpg", "a/2.jpg", "deep/x/y/3.jpg",
                             "Trip/.hidden.jpg"})
        ASSERT_TRUE(WriteFile(found + QLatin1Char('/') + QLatin1String(file)));
    // A linked folder is not walked into, a linked file not taken.
    ASSERT_TRUE(WriteFile(Path("outside/4.jpg")));
    // The first argument is the target, the second the link. 4.jpg can be reached below found only
    // through this link.
    ASSERT_TRUE(QFile::link(Path("outside"), found + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(Path("outside/4.jpg"), found + QStringLiteral("/5.jpg")));

    // Two files named 1.jpg exist. Trip/1.jpg is chosen when the missing path's folder is also
    // Trip; for Misc neither folder fits, and Other sorts before Trip.
    const struct {
        const char *missing;
        const char *expected; // under found, or empty when not found
    } cases[] = {
        {"/gone/Trip/1.jpg", "Trip/1.jpg"},   // its folder's name wins over name order
        {"/gone/Misc/1.jpg", "Other/1.jpg"},  // no such folder: the first in path order
        {"/gone/Z/2.jpg", "a/2.jpg"},
        {"/gone/3.jpg", "deep/x/y/3.jpg"},   // any depth
        {"/gone/Trip/.hidden.jpg", "Trip/.hidden.jpg"},
        {"/gone/4.jpg", ""},                 // only behind a linked folder
        {"/gone/5.jpg", ""},                 // only as a link
        {"/gone/6.jpg", ""},
        {"/gone/Trip/", ""},                 // no file name
    };
    QStringList missing;
    for (const auto &c : cases)
        missing.append(QLatin1String(c.missing));
    // One search serves all missing paths. The result is keyed by the full missing path, so two
    // photos with the same file name can get different finds.
    const QHash<QString, QString> result = photorelink::FindByFileName(missing, found);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing);
        const QString expected = *c.expected ? found + QLatin1Char('/') + QLatin1String(c.expected) : QString();
        // value gives an empty string for a path that is not in the hash, which matches the empty
        // expectation.
        EXPECT_EQ(result.value(QLatin1String(c.missing)), expected);
    }
    // A search folder that does not exist gives no finds rather than an error.
    EXPECT_TRUE(photorelink::FindByFileName(missing, Path("no_such_folder")).isEmpty());
}

TEST_F(PhotoRelinkTest, MessageCountsThemAndListsOnlyTheFirstFew)
{
    // Each photo is shown by its last folder and file name, so /a/Trip/1.jpg becomes Trip/1.jpg.
    const QString one = photorelink::MissingPhotosText({QStringLiteral("/a/Trip/1.jpg")});
    EXPECT_TRUE(one.startsWith(QStringLiteral("1 photo of this album is missing:\nTrip/1.jpg\n\n"))) << one.toStdString();
    EXPECT_TRUE(one.contains(QStringLiteral("Locate...")));

    QStringList many;
    for (int i = 1; i <= 25; ++i)
        many.append(QStringLiteral("/a/Trip/%1.jpg").arg(i));
    const QString text = photorelink::MissingPhotosText(many);
    EXPECT_TRUE(text.startsWith(QStringLiteral("25 photos of this album are missing:\nTrip/1.jpg\n")));
    // At most 20 are listed, and the rest are counted: 25 - 20 = 5.
    EXPECT_TRUE(text.contains(QStringLiteral("\nTrip/20.jpg\nand 5 more\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Trip/21.jpg")));
    // Exactly 20 photos all fit in the list, so the closing line must not appear.
    EXPECT_FALSE(photorelink::MissingPhotosText(many.mid(0, 20)).contains(QStringLiteral("more")));
}

// Adds a new project in the temporary folder and a found photo outside its Photos folder.
class RelinkIntoProject : public PhotoRelinkTest {
protected:
    void SetUp() override
    {
        PhotoRelinkTest::SetUp();
        ASSERT_TRUE(project.Create(dir.path(), QStringLiteral("Album")));
        // Cleared after Create, so that IsModified later tells only what Relink did.
        project.SetModified(false);
        // The path ends in a slash; the cases append names to it directly.
        photos = project.PhotosFolder();
        ASSERT_TRUE(WriteFile(Path("found/Trip/1.jpg"), "found photo"));
    }
    QString found() const { return Path("found/Trip/1.jpg"); }
    CKestrineProject project;
    QString photos;
};

TEST_F(RelinkIntoProject, APhotoOfThePhotosFolderIsCopiedBackToItsPlace)
{
    // No Trip folder has been made below Photos here, so Relink has to create it before copying.
    const QString place = photos + QStringLiteral("Trip/1.jpg");
    EXPECT_EQ(photorelink::Relink(project, place, found()), place);
    EXPECT_EQ(ReadFile(place), QByteArray("found photo"));
    // The photo is copied, not moved; the user's own file stays where it was found.
    EXPECT_TRUE(QFileInfo::exists(found()));
    // Marked as modified although the path in the project stays the same.
    EXPECT_TRUE(project.IsModified());
}

TEST_F(RelinkIntoProject, OtherPhotosTakeTheFoundPathAndNothingIsWrittenOutside)
{
    // Something other than a missing file in the Photos folder.
    ASSERT_TRUE(WriteFile(Path("outside/keep.txt")));
    // Writing to Linked/1.jpg would land in the outside folder although the path looks as if it
    // were inside Photos.
    ASSERT_TRUE(QFile::link(Path("outside"), photos + QStringLiteral("Linked")));
    // The link's target does not exist, so a plain check for existence would call the place free,
    // and writing through the link would create the file outside.
    ASSERT_TRUE(QFile::link(Path("outside/dangling.jpg"), photos + QStringLiteral("dangling.jpg")));
    ASSERT_TRUE(WriteFile(photos + QStringLiteral("there.jpg"), "already there"));

    const char *const cases[] = {
        "/elsewhere/Trip/1.jpg",      // never inside the album
        "Linked/1.jpg",               // its folder leads out of the album
        "dangling.jpg",               // a link in the way
        "../../outside/climbed.jpg",  // climbs out by name
        "there.jpg",                  // something is there by now
    };
    for (const char *missing : cases) {
        SCOPED_TRACE(missing);
        // Reset for each case, so that the flag cannot be left over from the case before.
        project.SetModified(false);
        const QString path = missing[0] == '/' ? QString::fromLatin1(missing) : photos + QLatin1String(missing);
        // Where copying into the album is ruled out, the project is to use the photo where it was
        // found.
        EXPECT_EQ(photorelink::Relink(project, path, found()), found());
        EXPECT_TRUE(project.IsModified());
    }
    // System and Hidden widen the listing to broken links and dot files, so stray output of those
    // kinds would show up as well.
    EXPECT_EQ(QDir(Path("outside")).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("keep.txt")}));
    EXPECT_EQ(ReadFile(photos + QStringLiteral("there.jpg")), QByteArray("already there"));
}

TEST_F(RelinkIntoProject, ANonFileIsNoFind)
{
    // Points at a real photo and is refused all the same, in line with the search, which does not
    // take links.
    ASSERT_TRUE(QFile::link(found(), Path("found/link.jpg")));
    for (const QString &source : {Path("found/Trip"), Path("found/none.jpg"), Path("found/link.jpg")}) {
        SCOPED_TRACE(source.toStdString());
        // The empty result means nothing was relinked. The missing path lies in the Photos folder,
        // where a valid source would have been copied, so the checks below would notice a file or
        // a changed project.
        EXPECT_TRUE(photorelink::Relink(project, photos + QStringLiteral("x.jpg"), source).isEmpty());
    }
    EXPECT_FALSE(project.IsModified());
    EXPECT_FALSE(QFileInfo::exists(photos + QStringLiteral("x.jpg")));
}

} // namespace
