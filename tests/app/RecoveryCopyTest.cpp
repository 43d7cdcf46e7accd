// Recovery copies: written atomically beside nothing of the album, found
// again for the same project however it is reached, told apart by time
// from the project file, refused when damaged, and never written or read
// through a symlink planted at their path.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CProjectFileReader.h"
#include "app/CRecoveryCopy.h"
#include "app/IPageList.h"
#include "app/IPhotoList.h"
#include "tests/support/CopyFolder.h"

namespace {

// Pages as the page collection writes them, each with its snapshot flag.
class CFlagPageList final : public IPageList {
public:
    // Each page goes out with its flag set to "true", so a "false" read back later was put there
    // by the project's XML step, not by this list. Paths pass through ToStoredPath here and
    // FromStoredPath in LoadAll, which lets a round trip be compared path by path.
    void SaveAll(pugi::xml_node pages, const CKestrineProject &project) override
    {
        for (const QString &path : paths) {
            pugi::xml_node page = pages.append_child("Page");
            page.append_attribute("File").set_value(project.ToStoredPath(path).toUtf8().constData());
            page.append_attribute("UseCanvasDirectly").set_value("true");
        }
    }
    // Appends to both lists without clearing them, so a comparison needs a list that starts empty.
    void LoadAll(pugi::xml_node pages, CKestrineProject &project) override
    {
        for (pugi::xml_node page : pages.children("Page")) {
            paths.append(project.FromStoredPath(QString::fromUtf8(page.attribute("File").value())));
            direct.append(QString::fromUtf8(page.attribute("UseCanvasDirectly").value()));
        }
    }
    QStringList paths;
    QStringList direct;
};

// Gives an empty array for a file that cannot be opened as well as for an empty one; comparing
// with non-empty bytes therefore fails in both cases.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates what is there and follows a symlink, like any plain open. A short write counts as
// failure. The parent folder must already exist.
bool WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Sets a file's modification time (that of a symlink's target).
bool SetTime(const QString &path, const QDateTime &time)
{
    // setFileTime needs an open file. ReadWrite keeps the content, where WriteOnly alone would
    // empty it.
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(time, QFileDevice::FileModificationTime);
}

bool IsSymLink(const QString &path)
{
    // lstat looks at the link itself, where stat would look at its target, so a dangling link is
    // seen too. With nothing at the path the call fails and the answer is false.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

class RecoveryCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        QDir().mkpath(Path("Albums"));
        ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
        // Only the names matter: neither the pages nor the photo are created on disk, so Trip.kst
        // is the one file in the album.
        pages.paths = {Path("Albums/Trip/Pages/1.pag"), Path("Albums/Trip/Pages/2.pag")};
        photos.AddPhoto(Path("Albums/Trip/Photos/a.jpg"));
        ASSERT_TRUE(project.Save(&photos, &pages));
        // The project was saved a while ago; changes came since.
        ASSERT_TRUE(SetTime(project.ProjectFile(), QDateTime::currentDateTime().addSecs(-60)));
        // Taken after the save, as the state the project file must still have once a recovery copy
        // has been written.
        projectBytes = ReadFile(project.ProjectFile());
    }
    QString Path(const QString &relative) const { return temp.path() + '/' + relative; }
    // Not created here. Write has to make the folder itself, while tests that plant something at
    // the copy's path call mkpath first.
    QString Folder() const { return Path("state/Recovery"); }

    QTemporaryDir temp;
    CKestrineProject project;
    CFlagPageList pages;
    CPlainPhotoList photos;
    QByteArray projectBytes;
};

TEST_F(RecoveryCopy, WrittenCopyReadsBackAsTheProjectWithItsPagesDrawnAnew)
{
    // The new width and the third page exist only in memory. Finding 640 and three pages later
    // proves that the data came from the copy and not from Trip.kst, which was saved before both
    // changes.
    project.SetPageWidth(640);
    pages.paths.append(Path("Albums/Trip/Pages/3.pag"));
    ASSERT_TRUE(project.IsModified());

    CRecoveryCopy copy(project.ProjectFile(), Folder());
    ASSERT_TRUE(copy.Write(project.ToXml(&photos, &pages, CKestrineProject::XmlFor::Recovery)))
        << copy.ErrorString().toStdString();
    // Neither the project file nor the modified flag took part; nothing was
    // left in the album or beside the copy.
    EXPECT_TRUE(project.IsModified());
    EXPECT_EQ(ReadFile(project.ProjectFile()), projectBytes);
    EXPECT_EQ(FilesBelow(Path("Albums/Trip")), QStringList({"Trip.kst"}));
    EXPECT_EQ(FilesBelow(Folder()), QStringList({QFileInfo(copy.Path()).fileName()}));
    // The mask picks the read bits of group and others; zero means that neither is set.
    EXPECT_EQ(QFileInfo(copy.Path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // A second object, given only the project path and the folder, must arrive at the same file,
    // as a later session would.
    CRecoveryCopy found(project.ProjectFile(), Folder());
    ASSERT_EQ(found.Examine(), CRecoveryCopy::State::Newer) << found.ErrorString().toStdString();
    EXPECT_EQ(found.Time(), QFileInfo(copy.Path()).lastModified());

    // Read as if it were the project file: the project stays where it is.
    CProjectFileReader reader;
    // The first argument decides where the project is taken to live, the second supplies the
    // bytes, and the third names the file they came from. After Load, ProjectFile() must be the
    // first one, not the path of the copy.
    ASSERT_TRUE(reader.ReadFrom(project.ProjectFile(), found.Content(), found.Path()));
    CKestrineProject recovered;
    CFlagPageList readPages;
    CPlainPhotoList readPhotos;
    ASSERT_TRUE(recovered.Load(reader, &readPages, &readPhotos));
    EXPECT_EQ(recovered.ProjectFile(), project.ProjectFile());
    EXPECT_EQ(recovered.Name(), QStringLiteral("Trip"));
    EXPECT_EQ(recovered.PageWidth(), 640);
    EXPECT_EQ(readPages.paths, pages.paths);
    // SaveAll wrote "true" for all three pages, so XmlFor::Recovery must have turned each flag to
    // "false".
    EXPECT_EQ(readPages.direct, QStringList({"false", "false", "false"}));
    EXPECT_EQ(readPhotos.paths, photos.paths);
}

TEST_F(RecoveryCopy, OnlyACopyNewerThanTheProjectFileIsOffered)
{
    // SetUp put this time 60 seconds back, so even the case 30 seconds after it is not in the
    // future.
    const QDateTime projectTime = QFileInfo(project.ProjectFile()).lastModified();
    const QByteArray content = project.ToXml(&photos, &pages, CKestrineProject::XmlFor::Recovery);
    const struct {
        const char *name;
        bool write;
        // Offset of the copy's time from the project file's: -30 and 0 both give Stale, 30 gives
        // Newer, so a tie goes to the project file. Unused when write is false.
        int secondsAfterProject;
        CRecoveryCopy::State expected;
    } cases[] = {
        {"no copy", false, 0, CRecoveryCopy::State::None},
        {"older", true, -30, CRecoveryCopy::State::Stale},
        {"same time", true, 0, CRecoveryCopy::State::Stale},
        {"newer", true, 30, CRecoveryCopy::State::Newer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CRecoveryCopy copy(project.ProjectFile(), Folder());
        // Each case starts without a copy. In the first round there is nothing to remove, which
        // must count as success.
        ASSERT_TRUE(copy.Remove());
        if (c.write) {
            ASSERT_TRUE(copy.Write(content));
            ASSERT_TRUE(SetTime(copy.Path(), projectTime.addSecs(c.secondsAfterProject)));
        }
        EXPECT_EQ(copy.Examine(), c.expected);
        // Content is filled for Newer alone; a stale copy leaves it empty just as a missing one
        // does.
        EXPECT_EQ(copy.Content().isEmpty(), c.expected != CRecoveryCopy::State::Newer);
    }
}

TEST_F(RecoveryCopy, DamagedCopyIsToldAndNeverTaken)
{
    // A complete project file outside the recovery folder, so that in the symlink case the link is
    // the only reason for refusal.
    const QString stray = Path("elsewhere.kst");
    ASSERT_TRUE(WriteFile(stray, project.ToXml(&photos, &pages)));
    // Gives the text as UTF-16 in the machine's byte order, without a byte order mark. size()
    // counts 16-bit units, hence the doubling: 10 characters make 20 bytes. The QByteArray
    // constructor copies, so the result outlives s.
    const auto utf16 = [](const char *text) {
        const QString s = QString::fromLatin1(text);
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    };
    enum Kind { File, Link, Dir };
    const struct {
        const char *name;
        QByteArray content; // written as the copy unless a link or a folder
        Kind kind;
    } cases[] = {
        {"empty", QByteArray(), File},
        {"not XML", QByteArray("\x01\x02 no project here"), File},
        {"cut short", project.ToXml(&photos, &pages).left(120), File},
        {"XML without a project", utf16("<KestrineSolution><Pages/></KestrineSolution>"), File},
        {"a symlink to a good project file", QByteArray(), Link},
        {"a folder", QByteArray(), Dir},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CRecoveryCopy copy(project.ProjectFile(), Folder());
        // Clears a folder at the path and does nothing where there is none; Remove then deals with
        // a file or link. This keeps the cases independent of their order in the table.
        QDir(copy.Path()).removeRecursively();
        ASSERT_TRUE(copy.Remove());
        // Neither WriteFile nor QFile::link creates missing parent folders.
        QDir().mkpath(Folder());
        switch (c.kind) {
        case File: ASSERT_TRUE(WriteFile(copy.Path(), c.content)); break;
        case Link: ASSERT_TRUE(QFile::link(stray, copy.Path())); break;
        case Dir: ASSERT_TRUE(QDir().mkpath(copy.Path())); break;
        }
        // The planted files are younger than the project file, so the result cannot be Stale
        // because of their age.
        EXPECT_EQ(copy.Examine(), CRecoveryCopy::State::Damaged);
        EXPECT_FALSE(copy.ErrorString().isEmpty());
        EXPECT_TRUE(copy.Content().isEmpty());
    }
}

TEST_F(RecoveryCopy, SymlinkAtTheCopysPathIsReplacedNeverFollowed)
{
    const QString victim = Path("victim.txt");
    // The target exists and has known bytes, so a write that went through the link would show up
    // in the comparison below.
    ASSERT_TRUE(WriteFile(victim, "the user's own file"));
    CRecoveryCopy copy(project.ProjectFile(), Folder());
    QDir().mkpath(Folder());
    ASSERT_TRUE(QFile::link(victim, copy.Path()));

    const QByteArray content = project.ToXml(&photos, &pages, CKestrineProject::XmlFor::Recovery);
    ASSERT_TRUE(copy.Write(content)) << copy.ErrorString().toStdString();
    EXPECT_EQ(ReadFile(victim), QByteArray("the user's own file"));
    // Both checks are needed: the first shows that the link is gone, the second that the content
    // now stands at the path itself.
    EXPECT_FALSE(IsSymLink(copy.Path()));
    EXPECT_EQ(ReadFile(copy.Path()), content);

    // Removing a link removes the link alone.
    ASSERT_TRUE(QFile::remove(copy.Path()));
    // QFile::link does not overwrite, so the regular file left by Write had to go first.
    ASSERT_TRUE(QFile::link(victim, copy.Path()));
    EXPECT_TRUE(copy.Remove());
    EXPECT_FALSE(IsSymLink(copy.Path()));
    EXPECT_EQ(ReadFile(victim), QByteArray("the user's own file"));
}

TEST_F(RecoveryCopy, FailedWriteKeepsTheFormerCopyAndLeavesNoTemporary)
{
    CRecoveryCopy copy(project.ProjectFile(), Folder());
    // Creates the folder and shows that writing works here, so the later failure comes from the
    // obstacle alone.
    ASSERT_TRUE(copy.Write("first"));
    // Something that cannot be replaced by a file stands at the path.
    ASSERT_TRUE(QFile::remove(copy.Path()));
    // A folder with something in it cannot be replaced by renaming a file onto it.
    ASSERT_TRUE(QDir().mkpath(copy.Path() + "/inside"));
    EXPECT_FALSE(copy.Write("second"));
    EXPECT_FALSE(copy.ErrorString().isEmpty());
    EXPECT_EQ(FilesBelow(Folder()), QStringList()) << "a temporary was left";
    // The failed write must not clear the obstacle out of its way either.
    EXPECT_TRUE(QFileInfo(copy.Path() + "/inside").isDir());
}

TEST_F(RecoveryCopy, RemoveTakesTheCopyAway)
{
    CRecoveryCopy copy(project.ProjectFile(), Folder());
    EXPECT_TRUE(copy.Remove()) << "nothing to remove is no failure";
    ASSERT_TRUE(copy.Write(project.ToXml(&photos, &pages)));
    ASSERT_TRUE(QFileInfo::exists(copy.Path()));
    EXPECT_TRUE(copy.Remove());
    EXPECT_FALSE(QFileInfo::exists(copy.Path()));
    // Examine looks at the disk again, so the same object reports None after its copy has gone.
    EXPECT_EQ(copy.Examine(), CRecoveryCopy::State::None);
}

TEST_F(RecoveryCopy, OneCopyPerProjectHoweverItIsReached)
{
    // Linked leads to Albums, which gives the same project file a second path through a symlink.
    // The ".." spelling below is a third.
    ASSERT_TRUE(QFile::link(Path("Albums"), Path("Linked")));
    const CRecoveryCopy direct(project.ProjectFile(), Folder());
    EXPECT_EQ(CRecoveryCopy(Path("Linked/Trip/Trip.kst"), Folder()).Path(), direct.Path());
    EXPECT_EQ(CRecoveryCopy(Path("Albums/Trip/../Trip/Trip.kst"), Folder()).Path(), direct.Path());
    // The slash keeps a sibling such as "Recovery2" from passing as the folder.
    EXPECT_TRUE(direct.Path().startsWith(Folder() + '/'));

    // Another album of the same name has a copy of its own.
    CKestrineProject other;
    QDir().mkpath(Path("More"));
    ASSERT_TRUE(other.Create(Path("More"), "Trip"));
    // Both files are called Trip.kst, so the copy's path must depend on where the project lies and
    // not just on its name.
    EXPECT_NE(CRecoveryCopy(other.ProjectFile(), Folder()).Path(), direct.Path());
}

TEST(ProjectRevision, GrowsWithEveryChangeAndOnlyThen)
{
    CKestrineProject project;
    quint64 last = project.Revision();
    // Compares with the revision at the previous call and then moves last forward, so each call
    // judges only the steps since the one before. It must be called after every step, or two steps
    // would be judged together.
    const auto changed = [&] {
        const bool grew = project.Revision() > last;
        last = project.Revision();
        return grew;
    };
    project.SetPageWidth(640);
    EXPECT_TRUE(changed()) << "a setter that changes a value";
    project.SetPageWidth(640);
    EXPECT_FALSE(changed()) << "a setter that keeps the value";
    project.SetModified(true);
    EXPECT_TRUE(changed()) << "SetModified(true)";
    // The flag is already set, yet the revision must grow: it counts changes, while the flag only
    // tells that there were some.
    project.SetModified(true);
    EXPECT_TRUE(changed()) << "another change while modified";
    project.SetModified(false);
    EXPECT_FALSE(changed()) << "SetModified(false)";
    project.NoteChange();
    EXPECT_TRUE(changed()) << "NoteChange";
    // The flag was cleared by SetModified(false) above, and NoteChange must not set it again.
    EXPECT_FALSE(project.IsModified()) << "NoteChange leaves the flag to its owner";
}

} // namespace
