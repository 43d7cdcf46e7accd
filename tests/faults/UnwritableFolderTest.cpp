// Saving or publishing where nothing can be written (a read-only folder) or
// where the room runs out (a full disk) is reported and loses nothing: the
// project file keeps its last saved content, the photos stay, and a save
// goes through once there is room again.

#include <iterator>
#include <memory>
#include <ostream>
#include <utility>

#include <QThread>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/IPageOwner.h"
#include "publish/CPublishPipeline.h"
#include "publish/CRendererPageExporter.h"
#include "publish/IResultOpener.h"
#include "publish/ITaskRunner.h"
#include "FaultSupport.h"

namespace {

// An opened album: the project with its pages and photos as the window
// holds them.
struct Album {
    // The result goes into ok instead of being asserted here, because gtest's ASSERT_ macros
    // return from the function and cannot stand in a constructor. Each test has to assert ok
    // before it uses the other members.
    explicit Album(const QString &file)
    {
        ok = project.Open(&pages, file, &photos);
    }
    CKestrineProject project;
    CPlainPageOwner owner;
    // Takes the address of owner, so owner must stay declared above it: members are built from top
    // to bottom and destroyed in reverse, which lets pages go before its owner and before the
    // project.
    CPageCollection pages{&owner};
    CPlainPhotoList photos;
    bool ok = false;
};

// The folder's files without the page snapshots, which opening a project
// may make afresh.
QMap<QString, QByteArray> ProjectContent(const QString &folder)
{
    QMap<QString, QByteArray> files = Snapshot(folder);
    // erase() already returns the entry after the removed one, so the iterator steps on by itself
    // only for files that are kept. "Pages/1000.pag" drops out, while "Photos/Trip/1.jpg" stays
    // with its bytes.
    for (auto it = files.begin(); it != files.end();)
        it = it.key().startsWith(QStringLiteral("Pages/")) ? files.erase(it) : std::next(it);
    return files;
}

// Labels the traces of the loops over publish types. The switch has no default, so a compiler that
// checks enum switches can point out a type added later; the "?" serves only a value outside the
// four cases.
const char *TypeName(PublishType type)
{
    switch (type) {
    case PublishType::Html:
        return "HTML";
    case PublishType::Exe:
        return "EXE";
    case PublishType::Plain:
        return "PLAIN";
    case PublishType::Pdf:
        return "PDF";
    }
    return "?";
}

} // namespace

class UnwritableFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid() && temp.isValid());
        CImageCache::Instance().Clear();
    }
    void TearDown() override
    {
        // The export bitmap and the image cache are shared by the whole process and outlive the
        // fixture, so they are emptied here to keep one test's pages and photos out of the next.
        CPageRenderer::ExportBitmap().Release();
        CImageCache::Instance().Clear();
    }

    // Publishes album to location; the EXE branch stages in a folder the
    // unprivileged user may write.
    PublishOutcome Publish(Album &album, PublishType type, const QString &location)
    {
        // Exporter, runner and pipeline are made anew for each call, and the pipeline comes last
        // so that it is destroyed before the objects it was given. The opener belongs to the
        // fixture instead, since a test looks at it after the publish.
        CRendererPageExporter exporter(album.pages);
        CWaitingRunner runner;
        CPublishPipeline pipeline(album.project, exporter, runner, opener);
        pipeline.SetLibraryPath(QStringLiteral(TESSARY_LIBRARY));
        // Staging gets a folder of its own, apart from both project and output, so that a test can
        // tell leftovers by checking that temp is empty.
        pipeline.SetTempFolder(temp.path());
        PublishSettings settings;
        settings.type = type;
        settings.location = location;
        settings.plainFormat = 3;
        return pipeline.Publish(settings);
    }

    QTemporaryDir dir;
    QTemporaryDir temp;
    // Passed to nothing in this fixture, yet the tests read the messages of a publish from it. It
    // has to stay a member so that it lives through the whole test.
    CRecordingPrompt prompt;
    CNoOpener opener;
};

TEST_F(UnwritableFolder, SaveInAReadOnlyProjectFolderFailsAndKeepsTheFile)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 3, 4);
    Album album(file);
    ASSERT_TRUE(album.ok);
    ASSERT_TRUE(album.project.Save(&album.photos, &album.pages));
    const QByteArray saved = ReadFile(file);

    // The photo list in memory goes from 4 to 3, so the next save has different content to write.
    // Without a change, the comparison with the saved bytes could not tell a refused save from one
    // that went through.
    album.photos.paths.removeLast();
    album.project.SetModified();
    // The temporary folder starts out private to its creator, so the unprivileged user must first
    // be let in. Taking away write access comes second, or opening the tree could undo it.
    OpenToEveryone(dir.path());
    MakeReadOnly(album.project.ProjectFolder());
    {
        // Root ignores permission bits, so a read-only folder stops a save only under another
        // user. The block ends the switch before the checks below read the folder.
        CUnprivileged nobody;
        EXPECT_FALSE(album.project.Save(&album.photos, &album.pages));
    }
    EXPECT_FALSE(album.project.ErrorString().isEmpty());
    EXPECT_TRUE(album.project.IsModified()) << "the changes are not saved";
    EXPECT_EQ(ReadFile(file), saved);
    // Hidden files are listed as well, so that a dot-named temporary file left by the failed save
    // would show up beside the album file.
    EXPECT_EQ(QDir(album.project.ProjectFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Trip.kst")});
}

// Adds the kind of full folder as a parameter to the common fixture. The TEST_P bodies get it from
// GetParam() and run once for each value in the instantiation below.
class FullFolder : public UnwritableFolder, public ::testing::WithParamInterface<CFullFolder::Kind> {
};

// gtest finds this through argument-dependent lookup and prints the words in its messages instead
// of the bare enum value.
void PrintTo(CFullFolder::Kind kind, std::ostream *out)
{
    *out << (kind == CFullFolder::Kind::Tmpfs ? "tmpfs" : "file-size limit");
}

TEST_P(FullFolder, SaveOnAFullDiskFailsKeepsTheFileAndSucceedsOnceThereIsRoom)
{
    // A small project file is written in one buffered piece, a large one
    // in several.
    for (const int pageCount : {1, 12}) {
        SCOPED_TRACE(pageCount);
        // Each page count gets a new folder, so the second round starts without the first round's
        // album. A skip returns from the whole test, not only from this round.
        CFullFolder full(GetParam());
        if (!full.Unavailable().empty())
            GTEST_SKIP() << full.Unavailable();
        const QString file = WriteAlbum(full.Path(), QStringLiteral("Trip"), pageCount, 4);
        Album album(file);
        ASSERT_TRUE(album.ok);
        ASSERT_TRUE(album.project.Save(&album.photos, &album.pages));
        const QByteArray saved = ReadFile(file);
        // Taken after the good save. Removing a photo below changes only the list in memory, so
        // the folder must still match this afterwards.
        const auto before = ProjectContent(album.project.ProjectFolder());

        album.photos.paths.removeLast();
        album.project.SetModified();
        full.Fill();
        EXPECT_FALSE(album.project.Save(&album.photos, &album.pages));
        // Room is given back before any check, both for reading the folder and for the second
        // save, which must succeed with nothing else done to the project.
        full.Drain();
        EXPECT_FALSE(album.project.ErrorString().isEmpty());
        EXPECT_TRUE(album.project.IsModified());
        EXPECT_EQ(ReadFile(file), saved);
        EXPECT_EQ(ProjectContent(album.project.ProjectFolder()), before) << "a half-written file was left behind";

        // The same album object saves again, so the failed attempt must have left its pages and
        // photos usable in memory. Reopening then finds 3 photos, not 4, which shows that the
        // change itself reached the disk.
        ASSERT_TRUE(album.project.Save(&album.photos, &album.pages)) << qPrintable(album.project.ErrorString());
        Album reopened(file);
        ASSERT_TRUE(reopened.ok);
        EXPECT_EQ(reopened.photos.PhotoCount(), 3);
        EXPECT_EQ(reopened.pages.Count(), pageCount);
    }
}

TEST_P(FullFolder, PublishingOntoAFullDiskIsReportedAndLeavesTheProjectAlone)
{
    CFullFolder full(GetParam());
    if (!full.Unavailable().empty())
        GTEST_SKIP() << full.Unavailable();
    // The album lies in dir and the staging in temp; only the output goes to the full folder. The
    // project is therefore read normally, and what fails is the writing of the output.
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 3, 4);
    for (const PublishType type : {PublishType::Plain, PublishType::Html, PublishType::Exe, PublishType::Pdf}) {
        SCOPED_TRACE(TypeName(type));
        Album album(file);
        ASSERT_TRUE(album.ok);
        // Saving first leaves the project unmodified, which gives the IsModified check after the
        // publish its meaning.
        ASSERT_TRUE(album.project.Save(&album.photos, &album.pages));
        const auto before = ProjectContent(album.project.ProjectFolder());
        const QString location = album.project.PublishLocation();
        // One prompt serves all four types. Without this, the message of an earlier type would
        // pass for a report of the current one.
        prompt.messages.clear();

        full.Fill();
        const PublishOutcome outcome = Publish(album, type, full.Path());
        full.Drain();
        EXPECT_FALSE(outcome.complete);
        EXPECT_FALSE(outcome.error.isEmpty());
        // Has to be an ASSERT, since constLast() below may not be called on an empty list.
        ASSERT_FALSE(prompt.messages.isEmpty()) << "the failure was not reported";
        EXPECT_TRUE(prompt.messages.constLast().text.startsWith(QStringLiteral("Publish failed!")))
            << qPrintable(prompt.messages.constLast().text);
        EXPECT_EQ(ProjectContent(album.project.ProjectFolder()), before);
        EXPECT_EQ(album.project.PublishLocation(), location);
        EXPECT_FALSE(album.project.IsModified()) << "a publish changed the project";
        EXPECT_TRUE(QDir(temp.path()).isEmpty()) << "the EXE staging was left behind";
        if (type == PublishType::Pdf) {
            // Hidden entries count here, while "." and ".." do not, as they would make any folder
            // look filled. A PDF folder that was never created passes too.
            EXPECT_TRUE(QDir(full.Path() + QStringLiteral("PDF"))
                            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                << "a partial PDF or its temporary file was left";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FullFolder,
                         ::testing::Values(CFullFolder::Kind::Tmpfs, CFullFolder::Kind::FileSizeLimit),
                         [](const auto &info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so the wording of PrintTo with its hyphen and space cannot be used
                             // here.
                             return std::string(info.param == CFullFolder::Kind::Tmpfs ? "Tmpfs" : "FileSizeLimit");
                         });

TEST_F(UnwritableFolder, PublishingIntoAReadOnlyFolderIsReportedAndLeavesTheProjectAlone)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 3, 4);
    const QString output = dir.path() + QStringLiteral("/Output/");
    ASSERT_TRUE(QDir().mkpath(output));
    OpenToEveryone(dir.path());
    // Qt keeps one hex digit each for owner, user, group and others, and 7 means read, write and
    // execute. The unprivileged user can thus stage the EXE, and only the output folder stands in
    // the way.
    QFile::setPermissions(temp.path(), QFile::Permissions(0x7777));
    MakeReadOnly(output);
    for (const PublishType type : {PublishType::Plain, PublishType::Html, PublishType::Exe, PublishType::Pdf}) {
        SCOPED_TRACE(TypeName(type));
        Album album(file);
        ASSERT_TRUE(album.ok);
        const auto before = ProjectContent(album.project.ProjectFolder());
        prompt.messages.clear();
        // Declared outside the block so that it survives the return to the normal user, under whom
        // all the checks run.
        PublishOutcome outcome;
        {
            CUnprivileged nobody;
            outcome = Publish(album, type, output);
        }
        EXPECT_FALSE(outcome.complete);
        EXPECT_FALSE(outcome.error.isEmpty());
        ASSERT_FALSE(prompt.messages.isEmpty()) << "the failure was not reported";
        EXPECT_TRUE(prompt.messages.constLast().text.startsWith(QStringLiteral("Publish failed!")))
            << qPrintable(prompt.messages.constLast().text);
        EXPECT_EQ(ProjectContent(album.project.ProjectFolder()), before);
        EXPECT_TRUE(QDir(output).isEmpty());
        EXPECT_TRUE(QDir(temp.path()).isEmpty()) << "the EXE staging was left behind";
        EXPECT_TRUE(opener.opened.isEmpty());
        if (type == PublishType::Pdf) {
            // Compares the whole list, so a second message fails the test just as a missing reason
            // would.
            EXPECT_EQ(prompt.Texts(), QStringList{QStringLiteral("Publish failed!\n") + outcome.error})
                << "told once, with the reason";
        }
    }
}

// Only the page images fail; the viewer files around them go through.
TEST_F(UnwritableFolder, PagesThatCannotBeWrittenAreReportedWhenTheRestGoesThrough)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 3, 4);
    const QString output = dir.path() + QStringLiteral("/Output/");
    OpenToEveryone(dir.path());
    // Pairs each type with the sub-folder it publishes into below the chosen location, because the
    // images folder has to be prepared in exactly that place.
    for (const auto &[type, folder] : {std::pair{PublishType::Plain, "Plain"}, std::pair{PublishType::Html, "HTML"}}) {
        SCOPED_TRACE(TypeName(type));
        const QString images = output + QLatin1String(folder) + QStringLiteral("/Images");
        // The images folder is made beforehand so that the publish meets this read-only one
        // instead of creating a writable one. Its parents are opened first and it is closed last,
        // which leaves the viewer files writable.
        ASSERT_TRUE(QDir().mkpath(images));
        OpenToEveryone(output);
        QFile::setPermissions(output + QLatin1String(folder), QFile::Permissions(0x7777));
        MakeReadOnly(images);
        Album album(file);
        ASSERT_TRUE(album.ok);
        prompt.messages.clear();
        PublishOutcome outcome;
        {
            CUnprivileged nobody;
            outcome = Publish(album, type, output);
        }
        // Rendered but not complete: the run went through all its stages although no image reached
        // the disk. The album has 3 pages, hence "3 of 3".
        EXPECT_TRUE(outcome.rendered);
        EXPECT_FALSE(outcome.complete);
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("3 of 3 pages"))) << qPrintable(outcome.error);
        // A single message covers the run; three failed pages must not bring three prompts.
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages.constFirst().text, QStringLiteral("Publish failed!\n") + outcome.error);
        EXPECT_TRUE(QDir(images).isEmpty());
    }
}

// A page snapshot is written on every save and every change of page; one
// that finds no room leaves the earlier snapshot as it was.
TEST_P(FullFolder, ASnapshotThatCannotBeWrittenLeavesTheEarlierOne)
{
    CFullFolder full(GetParam());
    if (!full.Unavailable().empty())
        GTEST_SKIP() << full.Unavailable();
    // Joined without a separator, so Path() has to end in a slash.
    const QString path = full.Path() + QStringLiteral("1000.pag");
    QImage earlier(64, 48, QImage::Format_RGB32);
    earlier.fill(qRgb(200, 0, 0));
    ASSERT_TRUE(CBitmapHolder::WriteImage(earlier, path, CBitmapHolder::kBmp));
    const QByteArray before = ReadFile(path);

    // Has 76,800 pixels against the earlier 3,072, so it needs far more room than the old file
    // takes up, and its other colour makes any replacement visible in the bytes.
    QImage later(320, 240, QImage::Format_RGB32);
    later.fill(qRgb(0, 0, 200));
    full.Fill();
    const bool written = CBitmapHolder::WriteImage(later, path, CBitmapHolder::kBmp);
    full.Drain();
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), before);
    // The list must hold this one name, so anything Fill() put into the folder has to be gone
    // again after Drain().
    EXPECT_EQ(QDir(full.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("1000.pag")})
        << "a half-written file was left behind";
}
