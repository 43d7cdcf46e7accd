// A publish writes only inside its output and reports every part it could
// not write: links placed in the output are replaced, never written
// through; two runs on one output do not write into each other; what a
// killed run left in the temporary folder goes; a nearly full disk or a
// title with control characters is a failed publish, not a broken book; an
// earlier, longer book leaves no pages behind; the music's own folder is not
// written into the book.
//
// Canary files outside the album and the output keep their bytes in every
// test.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageRenderer.h"
#include "publish/CPublishPipeline.h"
#include "publish/CRendererPageExporter.h"
#include "FaultSupport.h"

namespace {

// The constructor body runs after every member is built, so Open gets a finished collection, and
// its result replaces the false that ok starts with. Members are destroyed in reverse order, so
// pages goes before owner, whose address it was given; keep owner declared ahead of pages.
struct Album {
    explicit Album(const QString &file) { ok = project.Open(&pages, file, &photos); }
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages{&owner};
    CPlainPhotoList photos;
    bool ok = false;
};

QByteArray Hash(const QString &path)
{
    return QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Sha256);
}

// lstat looks at the link itself and not at its target, so a dangling link counts as a link too. A
// path that does not exist gives false, which is why callers also check that a regular file is
// there.
bool IsLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Sets a file's or folder's modification time to seconds ago.
void MakeOld(const QString &path, int seconds)
{
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    // lutimes changes a link's own times and leaves its target alone. A failed assertion here only
    // leaves this helper; the calling test carries on.
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0);
}

// The id of a process that has ended.
pid_t DeadProcess()
{
    // The child leaves through _exit, so it neither flushes the buffers copied from the test
    // program nor runs its exit handlers. The parent then waits for it, because a child not yet
    // collected would still hold its process id and look alive.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Hidden is needed to see dot files, and System to see broken links and special files. Sorting by
// name lets the tests compare the result with a literal list.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// Each test gets three separate temporary folders: dir for albums and output, temp for the
// pipeline's working files, and outside for files that must not change. SetUp records a hash of
// each file in outside and TearDown compares them again, so a test that follows a link there fails
// even if it checks nothing itself.
class PublishOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid() && temp.isValid() && outside.isValid());
        // The image cache is one instance shared by the whole test program, so it is emptied
        // before and after each test to keep one album's pictures out of the next.
        CImageCache::Instance().Clear();
        // Files a publish has no business with.
        for (const char *name : {"canary.txt", "canary.jpg", "song.mp3"}) {
            const QString path = outside.filePath(QLatin1String(name));
            ASSERT_TRUE(WriteFile(path, QByteArray("outside ") + name));
            // Each file has its own content, such as "outside canary.txt", so swapping one for
            // another also changes a hash.
            canaries.insert(path, Hash(path));
        }
    }
    void TearDown() override
    {
        for (auto it = canaries.cbegin(); it != canaries.cend(); ++it)
            EXPECT_EQ(Hash(it.key()), it.value()) << qPrintable(it.key()) << " was written";
        CPageRenderer::ExportBitmap().Release();
        CImageCache::Instance().Clear();
    }

    QString Canary(const char *name = "canary.txt") const { return outside.filePath(QLatin1String(name)); }

    // The exporter, runner and pipeline are new for each call, so no state carries over between
    // two publishes except what lies on disk. The settings come by value, which lets this method
    // switch autoOpen off without touching the caller's copy.
    PublishOutcome Publish(Album &album, PublishSettings settings)
    {
        CRendererPageExporter exporter(album.pages);
        CWaitingRunner runner;
        CPublishPipeline pipeline(album.project, exporter, runner, opener);
        pipeline.SetLibraryPath(QStringLiteral(TESSARY_LIBRARY));
        pipeline.SetTempFolder(temp.path() + QLatin1Char('/'));
        settings.autoOpen = false;
        return pipeline.Publish(settings);
    }
    // Opens the album afresh and publishes it with otherwise default settings. The check on ok is
    // an EXPECT because ASSERT cannot be used in a function that returns a value. The default
    // format, 3, writes pages as .jpg.
    PublishOutcome Publish(const QString &file, PublishType type, const QString &location,
                           int plainFormat = 3)
    {
        Album album(file);
        EXPECT_TRUE(album.ok);
        PublishSettings settings;
        settings.type = type;
        settings.location = location;
        settings.plainFormat = plainFormat;
        return Publish(album, settings);
    }

    QTemporaryDir dir;
    QTemporaryDir temp;
    QTemporaryDir outside;
    // Maps the full path of each outside file to the SHA-256 hash taken in SetUp.
    QMap<QString, QByteArray> canaries;
    CRecordingPrompt prompt;
    CNoOpener opener;
};

// Plants links to the canary at the names a publish is going to write, then runs the HTML, Exe,
// Plain and PDF types over them. A writer that opened such a name directly would change the
// canary, and TearDown would report it.
TEST_F(PublishOutput, LinksPlacedInTheOutputAreReplacedNotWrittenThrough)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 2, 2);
    const QString location = dir.path() + QStringLiteral("/Out/");
    const QString html = location + QStringLiteral("HTML/");
    ASSERT_TRUE(QDir().mkpath(html + QStringLiteral("Images")));
    // Every name the HTML output writes, and the names its writers once
    // used for their half-written files.
    const QStringList names = {
        "setting.xml", "index.html", "main.swf", "book.html", "book.js", "book.css",
        "setting.js", "setting.js.part", "book.html.part", "song.mp3", "Images/1.jpg",
    };
    for (const QString &name : names)
        ASSERT_TRUE(QFile::link(Canary(), html + name)) << qPrintable(name);
    ASSERT_TRUE(QFile::link(Canary(), location + QStringLiteral("Orvane.exe")));

    Album album(file);
    ASSERT_TRUE(album.ok);
    PublishSettings settings;
    settings.location = location;
    settings.backgroundSound = Canary("song.mp3");
    const PublishOutcome outcome = Publish(album, settings);
    EXPECT_TRUE(outcome.complete) << qPrintable(outcome.error);
    // The two .part names are left out here: they are working names, so nothing says that a file
    // has to exist there afterwards. The other names must now be regular files.
    for (const char *name : {"setting.xml", "index.html", "main.swf", "book.html", "book.js",
                             "book.css", "setting.js", "song.mp3", "Images/1.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsLink(html + QLatin1String(name)));
        EXPECT_TRUE(QFileInfo(html + QLatin1String(name)).isFile());
    }

    const PublishOutcome exe = Publish(file, PublishType::Exe, location);
    EXPECT_TRUE(exe.complete) << qPrintable(exe.error);
    EXPECT_FALSE(IsLink(location + QStringLiteral("Orvane.exe")));
    // "MZ" is the signature at the start of a Windows executable, so this shows that real program
    // data took the link's place.
    EXPECT_TRUE(ReadFile(location + QStringLiteral("Orvane.exe")).startsWith("MZ"));

    ASSERT_TRUE(QDir().mkpath(location + QStringLiteral("Plain/Images")));
    for (const int format : {1, 2, 3, 4, 6, 7}) {
        SCOPED_TRACE(format);
        const QString page = location + QStringLiteral("Plain/Images/1") + CPageRenderer::ExtensionOf(format);
        // QFile::link does not overwrite an existing name, so whatever is at the page's name has
        // to go first. The result is ignored because usually nothing is there.
        QFile::remove(page);
        ASSERT_TRUE(QFile::link(Canary(), page));
        const PublishOutcome plain = Publish(file, PublishType::Plain, location, format);
        EXPECT_TRUE(plain.complete) << qPrintable(plain.error);
        EXPECT_FALSE(IsLink(page));
    }
    // The PDF replaces a link at its name; a linked PDF folder is refused.
    ASSERT_TRUE(QDir().mkpath(location + QStringLiteral("PDF")));
    const QString pdf = location + QStringLiteral("PDF/Trip.pdf");
    ASSERT_TRUE(QFile::link(Canary(), pdf));
    const PublishOutcome book = Publish(file, PublishType::Pdf, location);
    EXPECT_TRUE(book.complete) << qPrintable(book.error);
    EXPECT_FALSE(IsLink(pdf));
    EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF-"));
    const QString elsewhere = dir.path() + QStringLiteral("/Elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The folder has to be removed before a link can take its name. Elsewhere starts out empty, so
    // a single file found in it afterwards would prove that the publish went through the link.
    ASSERT_TRUE(QDir(location + QStringLiteral("PDF")).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, location + QStringLiteral("PDF")));
    EXPECT_FALSE(Publish(file, PublishType::Pdf, location).complete);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    // Nothing half-written stays beside the output.
    for (const QString &entry : Entries(html))
        EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << qPrintable(entry);
}

TEST_F(PublishOutput, ASecondPublishIntoAnOutputInUseFailsAndWritesNothing)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 2, 2);
    const QString location = dir.path() + QStringLiteral("/Out/");
    ASSERT_TRUE(QDir().mkpath(location));
    ASSERT_TRUE(WriteFile(location + QStringLiteral("Orvane.exe"), "MZ an earlier book"));

    // The first run's hold on the folder, as another process takes it.
    const int first = ::open(QFile::encodeName(location).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    // A flock lock belongs to the opened descriptor, not to the process. The pipeline's own
    // attempt on a new descriptor therefore conflicts with this one, although both are in the same
    // program. LOCK_NB makes the call fail at once instead of waiting.
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    for (const PublishType type : {PublishType::Html, PublishType::Exe, PublishType::Plain}) {
        SCOPED_TRACE(int(type));
        prompt.messages.clear();
        // Taken anew for every type, so a change is blamed on the run that made it.
        const QMap<QString, QByteArray> before = Snapshot(location);
        const PublishOutcome outcome = Publish(file, type, location);
        EXPECT_FALSE(outcome.complete);
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("another publish"))) << qPrintable(outcome.error);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, QStringLiteral("Publish failed!\n") + outcome.error);
        EXPECT_EQ(Snapshot(location), before);
        // The listing shows that no HTML or Plain folder was created before the run was refused,
        // and the next check that no working files stay in the temporary folder.
        EXPECT_EQ(Entries(location), QStringList{QStringLiteral("Orvane.exe")});
        EXPECT_TRUE(Entries(temp.path()).isEmpty());
    }
    ::close(first);
    // Closing the descriptor drops the lock. The same publish now succeeds, so the lock was the
    // reason for the failures above.
    EXPECT_TRUE(Publish(file, PublishType::Exe, location).complete);
}

TEST_F(PublishOutput, WhatAKilledPublishLeftInTheTemporaryFolderIsRemovedByTheNextRun)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 1, 1);
    const QString tmp = temp.path() + QLatin1Char('/');
    const QString dead = QString::number(DeadProcess());
    const QString alive = QString::number(::getpid());
    // One entry to place in the temporary folder: its name, whether it is a folder, its age in
    // seconds, and whether the next publish is expected to remove it.
    struct Leftover {
        QString name;
        bool folder;
        int age;
        bool removed;
    };
    // An entry may go only if its name has the full pattern, its process has ended and it is old.
    // The rows that must stay each break one of these: an age of 0, the id of this running test,
    // or a name without a process id or without the part after it.
    const Leftover leftovers[] = {
        {"pagora-publish-" + dead + "-1b2c", true, 3600, true},
        {"fli" + dead + "-a1B2c3.tmp", false, 3600, true},
        // Perhaps still starting, or another run of this very moment.
        {"pagora-publish-" + dead + "-fresh", true, 0, false},
        {"fli" + dead + "-fresh0.tmp", false, 0, false},
        // A run that is still going.
        {"pagora-publish-" + alive + "-9f8e", true, 3600, false},
        {"fli" + alive + "-xYz123.tmp", false, 3600, false},
        // Not ours.
        {"pagora-publish-notapid", true, 3600, false},
        {"flip.tmp", false, 3600, false},
        {"fli" + dead + ".tmp", false, 3600, false},
    };
    for (const Leftover &l : leftovers) {
        if (l.folder) {
            ASSERT_TRUE(QDir().mkpath(tmp + l.name + QStringLiteral("/Images")));
            ASSERT_TRUE(WriteFile(tmp + l.name + QStringLiteral("/Images/1.jpg"), "page"));
        } else {
            ASSERT_TRUE(WriteFile(tmp + l.name, QByteArray(4096, 'z')));
        }
        if (l.name == leftovers[0].name) {
            // A link in a leftover staging folder goes as a link.
            ASSERT_TRUE(QFile::link(outside.path(), tmp + l.name + QStringLiteral("/outside")));
        }
        // The age has to be set last, since creating the Images folder or the link inside a folder
        // updates that folder's modification time.
        MakeOld(tmp + l.name, l.age);
    }

    const PublishOutcome outcome = Publish(file, PublishType::Exe, dir.path() + QStringLiteral("/Out/"));
    EXPECT_TRUE(outcome.complete) << qPrintable(outcome.error);
    for (const Leftover &l : leftovers)
        EXPECT_EQ(QFileInfo::exists(tmp + l.name), !l.removed) << qPrintable(l.name);
    // Still the three files from SetUp: clearing the staging folder removed the link in it and did
    // not empty the folder it points to.
    EXPECT_EQ(Entries(outside.path()).size(), 3);
}

// A disk with room for the pages and the settings but not for the viewer.
class NearlyFullDisk : public PublishOutput, public ::testing::WithParamInterface<CFullFolder::Kind> {
};

// Both kinds let the pages be written and then make a viewer file fail. Tmpfs does it with a disk
// that is really full, FileSizeLimit with a cap on the size of any one file. The second kind
// publishes and checks inside its own branch and returns there.
TEST_P(NearlyFullDisk, ABookWithViewerFilesMissingIsAFailedPublish)
{
    CFullFolder full(GetParam());
    if (!full.Unavailable().empty())
        GTEST_SKIP() << full.Unavailable();
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 2, 2);
    const QString html = full.Path() + QStringLiteral("HTML/");

    if (GetParam() == CFullFolder::Kind::Tmpfs) {
        // A first publish; then the disk is filled, and the room of the
        // pages, the settings and the movie is given back: the next run
        // finds room for exactly those.
        ASSERT_TRUE(Publish(file, PublishType::Html, full.Path()).complete);
        full.Fill();
        for (const char *name : {"Images/1.jpg", "Images/2.jpg", "setting.xml", "main.swf", "index.html"})
            ASSERT_TRUE(QFile::remove(html + QLatin1String(name))) << name;
    } else {
        // Every file up to the movie page fits, book.js does not.
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with an error instead, and the publish has to notice it.
        const auto handler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = old;
        // Only the soft limit is lowered, to 30000 bytes per file. The hard limit stays as it was,
        // so the old value can be put back without special rights.
        tight.rlim_cur = 30000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        prompt.messages.clear();
        // The limit holds for the whole test program, so it is lifted right after this call and
        // before any assertion. An ASSERT that returned earlier would leave it in force for later
        // tests.
        const PublishOutcome outcome = Publish(file, PublishType::Html, full.Path());
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, handler);
        // These two files show that the run got as far as the movie page, so the failure comes
        // from a later file and not from the pages.
        ASSERT_TRUE(QFileInfo::exists(html + QStringLiteral("Images/2.jpg")));
        ASSERT_TRUE(QFileInfo::exists(html + QStringLiteral("index.html")));
        EXPECT_FALSE(outcome.complete);
        EXPECT_FALSE(outcome.error.isEmpty());
        ASSERT_FALSE(prompt.messages.isEmpty());
        EXPECT_EQ(prompt.messages.constLast().text, QStringLiteral("Publish failed!\n") + outcome.error);
        return;
    }
    prompt.messages.clear();
    const PublishOutcome outcome = Publish(file, PublishType::Html, full.Path());
    full.Drain();
    EXPECT_FALSE(outcome.complete);
    EXPECT_FALSE(outcome.error.isEmpty());
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.constLast().text, QStringLiteral("Publish failed!\n") + outcome.error);
    EXPECT_TRUE(opener.opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Faults, NearlyFullDisk,
                         ::testing::Values(CFullFolder::Kind::Tmpfs, CFullFolder::Kind::FileSizeLimit),
                         [](const auto &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must differ from each other.
                             return std::string(info.param == CFullFolder::Kind::Tmpfs ? "Tmpfs" : "FileSizeLimit");
                         });

TEST_F(PublishOutput, AViewerFileThatCannotBeReplacedIsAFailedPublish)
{
    // An earlier book's files would otherwise pass for this run's.
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 2, 2);
    const QString location = dir.path() + QStringLiteral("/Out/");
    for (const char *name : {"book.css", "setting.js", "index.html", "song.mp3"}) {
        SCOPED_TRACE(name);
        // The round before left a folder in place of a file, so each round starts from an empty
        // output. In the first round there is nothing to remove.
        QDir(location).removeRecursively();
        ASSERT_TRUE(Publish(file, PublishType::Html, location).complete);
        // A folder of that name cannot be replaced by a file.
        const QString html = location + QStringLiteral("HTML/");
        // The first publish had no music, so in the song.mp3 round there is no file to remove and
        // the result is ignored.
        QFile::remove(html + QLatin1String(name));
        // The folder has a subfolder in it, so neither a rename over it nor a plain rmdir can
        // clear the name.
        ASSERT_TRUE(QDir().mkpath(html + QLatin1String(name) + QStringLiteral("/keep")));
        prompt.messages.clear();
        Album album(file);
        ASSERT_TRUE(album.ok);
        PublishSettings settings;
        settings.location = location;
        settings.backgroundSound = Canary("song.mp3");
        const PublishOutcome outcome = Publish(album, settings);
        EXPECT_FALSE(outcome.complete);
        EXPECT_TRUE(outcome.error.contains(QLatin1String(name))) << qPrintable(outcome.error);
        ASSERT_FALSE(prompt.messages.isEmpty());
        EXPECT_EQ(prompt.messages.constLast().text, QStringLiteral("Publish failed!\n") + outcome.error);
        // The publisher must report the obstacle, not delete a folder and its contents to make
        // room.
        EXPECT_TRUE(QFileInfo::exists(html + QLatin1String(name) + QStringLiteral("/keep")));
    }
}

TEST_F(PublishOutput, ControlCharactersInTheTitleLeaveAReadableSettingsFile)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 1, 1);
    const QString location = dir.path() + QStringLiteral("/Out/");
    Album album(file);
    ASSERT_TRUE(album.ok);
    PublishSettings settings;
    settings.location = location;
    // C0 controls, a lone surrogate and the two non-characters XML 1.0
    // cannot hold; tab and line feed it can.
    settings.title = QStringLiteral("Sea\x01side\x1f\t") + QChar(0xD800) + QStringLiteral("\n")
                     + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("\u00e6r\u00f8");
    const PublishOutcome outcome = Publish(album, settings);
    EXPECT_TRUE(outcome.complete) << qPrintable(outcome.error);

    const QByteArray xml = ReadFile(location + QStringLiteral("HTML/setting.xml"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()))) << xml.constData();
    // The expected text is the title with the forbidden characters dropped and nothing put in
    // their place: "Sea" and "side" join up, tab and line feed stay, and the last bytes are the
    // UTF-8 form of the two Nordic letters.
    EXPECT_STREQ(doc.child("Tovak").child_value("logo"), "Seaside\t\n\xc3\xa6r\xc3\xb8");
    EXPECT_TRUE(ReadFile(location + QStringLiteral("HTML/setting.js")).contains("Seaside"));
}

TEST_F(PublishOutput, ARepublishLeavesExactlyThePagesOfTheAlbum)
{
    const QString big = WriteAlbum(dir.path(), QStringLiteral("Big"), 4, 2);
    const QString small = WriteAlbum(dir.path(), QStringLiteral("Small"), 2, 2);
    const QString location = dir.path() + QStringLiteral("/Out/");
    const QString images = location + QStringLiteral("Plain/Images/");
    // Format 4 writes 1.png to 4.png. The second publish has two pages in format 3, so it must
    // clear pages with a different extension as well as higher numbers.
    ASSERT_TRUE(Publish(big, PublishType::Plain, location, 4).complete);
    ASSERT_EQ(Entries(images).size(), 4);
    // What the user keeps there, and what only looks like a page.
    ASSERT_TRUE(WriteFile(images + QStringLiteral("notes.txt"), "mine"));
    ASSERT_TRUE(WriteFile(images + QStringLiteral("3.png.bak"), "mine"));
    ASSERT_TRUE(WriteFile(images + QStringLiteral("03.png"), "mine"));
    ASSERT_TRUE(WriteFile(images + QStringLiteral("cover.jpg"), "mine"));
    // A folder with a page's name, which must stay. The link 7.jpg below also has a page's name
    // but must go, as a link, leaving its target alone.
    ASSERT_TRUE(QDir().mkpath(images + QStringLiteral("9.png")));
    ASSERT_TRUE(QFile::link(Canary("canary.jpg"), images + QStringLiteral("7.jpg")));
    const QString outsideLink = location + QStringLiteral("Plain/Images/sub");
    ASSERT_TRUE(QFile::link(outside.path(), outsideLink));

    const PublishOutcome outcome = Publish(small, PublishType::Plain, location, 3);
    EXPECT_TRUE(outcome.complete) << qPrintable(outcome.error);
    // Of the four .png pages none is left, while 03.png stays because of its leading zero and
    // 3.png.bak because of its ending.
    EXPECT_EQ(Entries(images), (QStringList{"03.png", "1.jpg", "2.jpg", "3.png.bak", "9.png", "cover.jpg",
                                            "notes.txt", "sub"}));
    EXPECT_EQ(Entries(outside.path()).size(), 3);

    // The same for the HTML output.
    ASSERT_TRUE(Publish(big, PublishType::Html, location).complete);
    ASSERT_TRUE(Publish(small, PublishType::Html, location).complete);
    EXPECT_EQ(Entries(location + QStringLiteral("HTML/Images")), (QStringList{"1.jpg", "2.jpg", "thumbs"}));
    // The thumbnails follow the same rule: those of pages 3 and 4 of the bigger album must be
    // gone.
    EXPECT_EQ(Entries(location + QStringLiteral("HTML/Images/thumbs")), (QStringList{"1.jpg", "2.jpg"}));

    // A linked Images folder is neither written through nor cleared.
    QFile::remove(outsideLink);
    QDir(images).removeRecursively();
    // 5.jpg is named like a page beyond the two of this album, so a cleanup that followed the link
    // would delete it. It is written before the listing is taken, so the comparison covers it.
    ASSERT_TRUE(WriteFile(outside.filePath(QStringLiteral("5.jpg")), "outside page"));
    ASSERT_TRUE(QFile::link(outside.path(), location + QStringLiteral("Plain/Images")));
    const QStringList before = Entries(outside.path());
    prompt.messages.clear();
    const PublishOutcome linked = Publish(small, PublishType::Plain, location, 3);
    EXPECT_FALSE(linked.complete);
    EXPECT_TRUE(linked.error.contains(QStringLiteral("link"))) << qPrintable(linked.error);
    EXPECT_EQ(Entries(outside.path()), before);
    QFile::remove(location + QStringLiteral("Plain/Images"));
}

TEST_F(PublishOutput, TheMusicIsNamedRelativeToTheBook)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 1, 1);
    const QString location = dir.path() + QStringLiteral("/Out/");
    Album album(file);
    ASSERT_TRUE(album.ok);
    PublishSettings settings;
    settings.location = location;
    settings.backgroundSound = Canary("song.mp3");
    ASSERT_TRUE(Publish(album, settings).complete);
    const QString html = location + QStringLiteral("HTML/");
    const QByteArray xml = ReadFile(html + QStringLiteral("setting.xml"));
    EXPECT_TRUE(xml.contains("<bgsound>song.mp3</bgsound>")) << xml.constData();
    // The settings file goes out with the book, so the folder the music came from must not appear
    // anywhere in it, not just outside the bgsound element.
    EXPECT_FALSE(xml.contains(QFile::encodeName(outside.path()))) << xml.constData();
    EXPECT_EQ(ReadFile(html + QStringLiteral("song.mp3")), ReadFile(Canary("song.mp3")));
    const QByteArray script = ReadFile(html + QStringLiteral("setting.js"));
    EXPECT_TRUE(script.contains("song.mp3"));
    EXPECT_FALSE(script.contains(QFile::encodeName(outside.path())));
}
