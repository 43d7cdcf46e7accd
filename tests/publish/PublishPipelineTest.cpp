// The publish pipeline's three output branches, driven with pages that write
// small stand-in images where the renderer would (below the output folder
// handed to the export).

#include <atomic>
#include <functional>
#include <memory>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CPageRenderer.h"
#include "publish/CPublishPipeline.h"
#include "publish/IPageExporter.h"
#include "tests/publish/PublishTestSupport.h"

namespace {

// Runs CPublishPipeline on a project in a temporary folder and checks what a run leaves behind:
// files, prompts, opened items and the reported outcome. The fixture's Publish makes a new page
// source and pipeline for each run, and the page source records what the pipeline asked of it. The
// project, settings, hook, runner, opener and prompt live as long as the test, so a test with
// several runs must reset whatever it compares between them. One test starts no run and checks
// StorePublishChoice on the project instead. HTML and EXE books that must succeed need the built
// library whose path is TESSARY_LIBRARY.
const QString kLibrary = QStringLiteral(TESSARY_LIBRARY);

// The four lists run in parallel, with one entry per ExportPage call in call order. Their length
// therefore tells how many pages the pipeline started, and their values what it asked for each.
class CStandInPages final : public IPageExporter {
public:
    explicit CStandInPages(int count) : m_count(count) {}
    int PageCount() const override { return m_count; }
    // The index counts from zero while the file names count from one, so index 0 in JPEG format
    // writes Images/1.jpg. A false return means that one of the page's files could not be written;
    // files written before it stay.
    bool ExportPage(int index, const PageOutput &output) override
    {
        // The hook runs before anything is recorded or written, so a test can hold a page back or
        // put an obstacle on the disk while the run is already under way.
        if (exportHook)
            exportHook(index);
        // Recording comes before writing, so a page whose write fails still counts as started.
        locations.append(output.folder);
        formats.append(output.format);
        thumbnails.append(output.thumbnails);
        largeImages.append(output.largeImages);
        // Named as the renderer names them: a run keeps only the pages of
        // its own format.
        QStringList paths{CPageRenderer::PageImagePath(output.folder, index + 1, output.format)};
        if (output.thumbnails)
            paths.append(CPageRenderer::ThumbnailPath(output.folder, index + 1));
        if (output.largeImages)
            paths.append(CPageRenderer::LargePagePath(output.folder, index + 1, output.format));
        for (const QString &path : paths) {
            // QFile::open does not create missing parent folders, and the page, its thumbnail and
            // its large image lie in different ones.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("page") != 4)
                return false;
        }
        return true;
    }
    void ReleaseExportBitmap() override {}

    std::function<void(int)> exportHook;
    QStringList locations;
    QList<int> formats;
    QList<bool> thumbnails;
    QList<bool> largeImages;

private:
    int m_count;
};


// Lists folders as well as files, relative to the given folder, so an exact comparison also
// catches an empty folder left behind. One plain page gives Plain, Plain/Images and
// Plain/Images/1.png. A folder that does not exist gives an empty list, the same as an empty one.
QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    // Hidden entries are included so that a leftover dot file shows. Links to folders are not
    // followed, since that needs a flag of its own.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, and the tests compare whole lists.
    files.sort();
    return files;
}

class PublishPipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(albums.isValid() && temp.isValid());
        ASSERT_TRUE(project.Create(albums.path(), QStringLiteral("Trip")));
        // The size, format and location are settled before the modified flag is cleared below; in
        // the other order these setters could leave the project marked as modified before a run
        // starts.
        project.SetPageWidth(640);
        project.SetPageHeight(480);
        // A format no run writes by itself, so that a run storing its own shows.
        project.SetPublishImageFormat(6);
        // Tests append subfolder names directly, as in location + "HTML/", so this path has to end
        // with a separator.
        location = project.PublishLocation();
        project.SetModified(false);
    }

    // A run reads the project and hands the output folder and format to the
    // pages as values; it never changes the project.
    void ExpectProjectUnchanged()
    {
        EXPECT_EQ(project.PublishLocation(), location);
        EXPECT_EQ(project.PublishImageFormat(), 6);
        EXPECT_FALSE(project.IsModified());
    }

    // Runs one publish to its end and returns its outcome. Set the other settings and the hook
    // before the call: the type is overwritten here, and the hook is copied into the new page
    // source.
    PublishOutcome Publish(PublishType type, int pageCount, const QString &library = kLibrary)
    {
        // Replacing the page source empties its records, so after several runs the lists describe
        // the last one only.
        pages = std::make_unique<CStandInPages>(pageCount);
        if (hook)
            pages->exportHook = hook;
        CPublishPipeline pipeline(project, *pages, runner, opener);
        pipeline.SetLibraryPath(library);
        pipeline.SetTempFolder(temp.path());
        settings.type = type;
        return pipeline.Publish(settings);
    }

    // Members are destroyed in reverse order, so both temporary folders outlast the project and
    // the page source declared after them.
    QTemporaryDir albums;
    QTemporaryDir temp;
    CKestrineProject project;
    QString location;
    PublishSettings settings;
    // Null until the first Publish, then kept after the run so that a test can read what was asked
    // of the pages.
    std::unique_ptr<CStandInPages> pages;
    std::function<void(int)> hook;
    CTestRunner runner;
    CRecordingOpener opener;
    // Messages add up over the runs of a test, so a loop that compares exact texts clears them
    // before each run.
    CRecordingPrompt prompt;
};

TEST_F(PublishPipelineTest, HtmlLaysTheBookOutInTheHtmlFolderAndOpensTheBrowserViewer)
{
    ASSERT_TRUE(QFile::exists(kLibrary)) << "build the tessary target first";
    // An empty title is what the [null] logo entry in setting.xml, checked below, stands for.
    settings.title.clear();
    // Opaque red with alpha in the top byte. The library wants red in the low byte, so 0xFF0000
    // has to arrive as 0x0000FF to come out as #ff0000; passed on unswapped, it would come out
    // blue.
    settings.backColour = 0xFFFF0000;
    const PublishOutcome outcome = Publish(PublishType::Html, 3);
    EXPECT_TRUE(outcome.complete) << qPrintable(outcome.error);
    const QString html = location + QStringLiteral("HTML/");
    for (const char *name : {"Images/1.jpg", "Images/2.jpg", "Images/3.jpg", "setting.xml",
                             "main.swf", "index.html", "book.html"})
        EXPECT_TRUE(QFile::exists(html + QLatin1String(name))) << name;
    // The pages are given the HTML folder itself, with its trailing separator; the Images part
    // comes from the renderer's path functions.
    EXPECT_EQ(pages->locations, QStringList(3, html));
    QFile xml(html + QStringLiteral("setting.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().contains("<logo>[null]</logo>"));
    QFile index(html + QStringLiteral("index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_TRUE(index.readAll().contains("#ff0000")) << "red reaches the library as 0x0000FF";
    EXPECT_EQ(pages->formats, QList<int>(3, 3)) << "the viewers read JPEG pages";
    ExpectProjectUnchanged();
    // The whole list is compared, so opening index.html as well, or book.html twice, would fail.
    EXPECT_EQ(opener.opened, QStringList{html + QStringLiteral("book.html")});
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.Texts().join('|'));
}

TEST_F(PublishPipelineTest, HtmlBooksGetStripThumbnailsSharpZoomImagesAndTheirReadingDirection)
{
    ASSERT_TRUE(QFile::exists(kLibrary)) << "build the tessary target first";
    settings.autoOpen = false;
    // Page 5 lies beyond the three pages published first, so no page of that run overwrites its
    // images: they can disappear only if the run clears them. The text file must survive that
    // clearing.
    const QString html = location + QStringLiteral("HTML/");
    // An earlier, longer book's images, and a file that is none of ours.
    for (const char *name : {"Images/thumbs/5.jpg", "Images/2x/5.jpg", "Images/2x/notes.txt"}) {
        QDir().mkpath(QFileInfo(html + QLatin1String(name)).absolutePath());
        QFile file(html + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Reads the file anew at each call, so each check sees the latest run. If the file cannot be
    // opened the result is empty and the check fails.
    auto settingsXml = [&] {
        QFile xml(html + QStringLiteral("setting.xml"));
        return xml.open(QIODevice::ReadOnly) ? xml.readAll() : QByteArray();
    };

    settings.rightToLeft = true;
    ASSERT_TRUE(Publish(PublishType::Html, 3).complete);
    EXPECT_EQ(pages->thumbnails, QList<bool>(3, true));
    EXPECT_EQ(pages->largeImages, QList<bool>(3, true));
    EXPECT_EQ(FilesBelow(html + QStringLiteral("Images/thumbs")), (QStringList{"1.jpg", "2.jpg", "3.jpg"}));
    EXPECT_EQ(FilesBelow(html + QStringLiteral("Images/2x")), (QStringList{"1.jpg", "2.jpg", "3.jpg", "notes.txt"}));
    EXPECT_TRUE(settingsXml().contains("<righttoleft>1</righttoleft>")) << settingsXml().constData();

    // Sharp zoom turned off: the earlier run's large pages go with it.
    settings.rightToLeft = false;
    // This run also has one page fewer, so the thumbnail 3.jpg of the run before must go, while
    // the folder for large images keeps nothing but the text file.
    settings.largeImages = false;
    ASSERT_TRUE(Publish(PublishType::Html, 2).complete);
    EXPECT_EQ(pages->largeImages, QList<bool>(2, false));
    EXPECT_EQ(FilesBelow(html + QStringLiteral("Images/thumbs")), (QStringList{"1.jpg", "2.jpg"}));
    EXPECT_EQ(FilesBelow(html + QStringLiteral("Images/2x")), QStringList{"notes.txt"});
    EXPECT_TRUE(settingsXml().contains("<righttoleft>0</righttoleft>")) << settingsXml().constData();

    // The other outputs have no browser strip.
    settings.largeImages = true;
    // Large images are switched on again and still must not be requested, so the output type
    // overrides the setting.
    for (const PublishType type : {PublishType::Exe, PublishType::Plain}) {
        ASSERT_TRUE(Publish(type, 2).complete);
        EXPECT_EQ(pages->thumbnails, QList<bool>(2, false));
        EXPECT_EQ(pages->largeImages, QList<bool>(2, false));
    }
    EXPECT_FALSE(QFileInfo::exists(location + QStringLiteral("Plain/Images/thumbs")));
    ExpectProjectUnchanged();
}

TEST_F(PublishPipelineTest, ALinkedFolderOfTheBrowserImagesIsNeitherWrittenThroughNorCleared)
{
    // The file in this folder shows both kinds of damage: writing through the link would add names
    // such as 1.jpg, and clearing through it would remove 7.jpg. Either one changes the listing
    // compared below.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QFile kept(outside.filePath(QStringLiteral("7.jpg")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly) && kept.write("outside") == 7);
    kept.close();
    for (const char *folder : {"Images/thumbs", "Images/2x"}) {
        SCOPED_TRACE(folder);
        const QString link = location + QStringLiteral("HTML/") + QLatin1String(folder);
        // The link can be created only if its parent folder exists, while the linked name itself
        // must still be free.
        QDir().mkpath(QFileInfo(link).absolutePath());
        ASSERT_TRUE(QFile::link(outside.path(), link));
        const PublishOutcome outcome = Publish(PublishType::Html, 9);
        EXPECT_FALSE(outcome.complete);
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("link"))) << qPrintable(outcome.error);
        EXPECT_EQ(FilesBelow(outside.path()), QStringList{"7.jpg"});
        // Removes the link and not the folder it points to, so the second pass has only the other
        // folder linked.
        QFile::remove(link);
    }
}

TEST_F(PublishPipelineTest, PlainWritesOnlyThePageImagesInTheChosenFormat)
{
    settings.plainFormat = 4;
    settings.autoOpen = false;
    const PublishOutcome outcome = Publish(PublishType::Plain, 2);
    EXPECT_TRUE(outcome.complete) << qPrintable(outcome.error);
    // The exact listing, folders included, also rules out setting.xml, the viewer files and a
    // thumbnail folder.
    EXPECT_EQ(FilesBelow(location),
              (QStringList{"Plain", "Plain/Images", "Plain/Images/1.png", "Plain/Images/2.png"}));
    EXPECT_EQ(pages->formats, (QList<int>{4, 4}));
    ExpectProjectUnchanged();
    EXPECT_TRUE(opener.opened.isEmpty()) << "Auto open was off";
}

TEST_F(PublishPipelineTest, ExeLeavesOnlyTheViewerProgramAndNoTemporaryFiles)
{
    ASSERT_TRUE(QFile::exists(kLibrary)) << "build the tessary target first";
    settings.autoOpen = false; // the folder opens all the same
    const PublishOutcome outcome = Publish(PublishType::Exe, 2);
    EXPECT_TRUE(outcome.complete) << qPrintable(outcome.error);
    EXPECT_EQ(FilesBelow(location), QStringList{"Orvane.exe"});
    // The archive inside names the staged book (zip entry names are stored as
    // they are).
    QFile exe(location + QStringLiteral("Orvane.exe"));
    ASSERT_TRUE(exe.open(QIODevice::ReadOnly));
    const QByteArray bytes = exe.readAll();
    for (const char *name : {"setting.xml", "main.swf", "index.html", "book.html", "1.jpg", "2.jpg"})
        EXPECT_TRUE(bytes.contains(name)) << name;
    EXPECT_EQ(FilesBelow(temp.path()), QStringList());
    EXPECT_EQ(opener.opened, QStringList{location});
    // The opener records two things: the folder that is shown, and the program that was made in
    // it.
    EXPECT_EQ(opener.products, QStringList{location + QStringLiteral("Orvane.exe")});
    ExpectProjectUnchanged();
    // The pages were rendered into the staging folder in the temporary folder.
    ASSERT_EQ(pages->locations.size(), 2);
    // The added slash makes this a test for a path inside the folder; without it, a sibling such
    // as /tmp/ab2 would pass for /tmp/ab.
    EXPECT_TRUE(pages->locations[0].startsWith(QDir(temp.path()).absolutePath() + '/'));
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.Texts().join('|'));
}

TEST_F(PublishPipelineTest, ExeFailureAfterRenderingIsToldAndCleanedUp)
{
    // The library path lies in a folder that was never created, so the pages render and the
    // failure comes only afterwards. This is why rendered is true and complete is false.
    const PublishOutcome outcome =
        Publish(PublishType::Exe, 2, albums.path() + QStringLiteral("/no/libtessary.so"));
    EXPECT_TRUE(outcome.rendered);
    EXPECT_FALSE(outcome.complete);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("libtessary.so")));
    EXPECT_FALSE(QFile::exists(location + QStringLiteral("Orvane.exe")));
    EXPECT_EQ(FilesBelow(temp.path()), QStringList());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith(QStringLiteral("Publish failed!\n")));
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Pagora"));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(PublishPipelineTest, CancelAfterTheFirstPageWritesNothingMoreAndSaysSo)
{
    struct Case {
        PublishType type;
        QString written; // below the location, besides the first page
    };
    // The EXE row names no file because its pages go to the staging folder in the temporary
    // folder, which must be empty again after the cancel.
    const Case cases[] = {
        {PublishType::Html, QStringLiteral("HTML/Images/1.jpg")},
        {PublishType::Exe, QString()},
        {PublishType::Plain, QStringLiteral("Plain/Images/1.bmp")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        // Files of the previous case would otherwise satisfy or spoil the checks on this one.
        QDir(location).removeRecursively();
        QDir().mkpath(location);
        prompt.messages.clear();
        runner.cancelAfterFirstPage = true;
        // A flag left set by the previous case would let the second page through at once, before
        // this run's cancel.
        runner.cancelSent.store(false);
        // The second page is under way when the cancel arrives.
        hook = [this](int index) {
            // The first page passes straight through, since index 0 fails the condition. Later
            // pages wait in steps of 1 ms, at most 10,000 of them, so a cancel that never comes
            // makes the test fail after some ten seconds and not hang.
            for (int waited = 0; index > 0 && !runner.cancelSent.load() && waited < 10000; ++waited)
                QThread::msleep(1);
        };
        const PublishOutcome outcome = Publish(c.type, 3);
        EXPECT_FALSE(outcome.rendered);
        EXPECT_FALSE(outcome.complete);
        // Of three pages, the first is complete and the second was waiting in the hook when the
        // cancel came; the third must not start.
        EXPECT_EQ(pages->locations.size(), 2) << "the page under way is finished, no more";
        EXPECT_EQ(prompt.Texts(), QStringList{"Publish failed!"});
        EXPECT_TRUE(opener.opened.isEmpty());
        EXPECT_EQ(FilesBelow(temp.path()), QStringList());
        ExpectProjectUnchanged();
        const QStringList files = FilesBelow(location);
        EXPECT_FALSE(files.contains(QStringLiteral("HTML/setting.xml")));
        EXPECT_FALSE(files.contains(QStringLiteral("Orvane.exe")));
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(files.contains(c.written));
        }
    }
}

TEST_F(PublishPipelineTest, AlbumWithoutPagesFailsAsEachBranchDoes)
{
    struct Case {
        PublishType type;
        QStringList messages;
    };
    // The error in the outcome is the same for all three types, but the user is told differently:
    // HTML without the reason, EXE with it, and plain images not at all.
    const Case cases[] = {
        // No images folder, so no settings.
        {PublishType::Html, {"Publish failed!"}},
        {PublishType::Exe, {"Publish failed!\nthe project has no pages"}},
        {PublishType::Plain, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        prompt.messages.clear();
        const PublishOutcome outcome = Publish(c.type, 0);
        // With no pages there is none that could fail, so rendering counts as done; only complete
        // shows that nothing was published.
        EXPECT_TRUE(outcome.rendered);
        EXPECT_FALSE(outcome.complete);
        EXPECT_EQ(outcome.error, QStringLiteral("the project has no pages"));
        EXPECT_EQ(prompt.Texts(), c.messages);
        EXPECT_TRUE(opener.opened.isEmpty());
        EXPECT_FALSE(QFile::exists(location + QStringLiteral("Orvane.exe")));
        EXPECT_EQ(FilesBelow(temp.path()), QStringList());
    }
}

TEST_F(PublishPipelineTest, LocationWithoutTrailingSeparatorStillGetsItsSubfolders)
{
    // Joined without a separator this would give /OutPlain/ where /Out/Plain/ is expected.
    settings.location = albums.path() + QStringLiteral("/Out");
    settings.autoOpen = false;
    const PublishOutcome outcome = Publish(PublishType::Plain, 1);
    EXPECT_TRUE(outcome.complete) << qPrintable(outcome.error);
    EXPECT_TRUE(QFile::exists(albums.path() + QStringLiteral("/Out/Plain/Images/1.bmp")));
    EXPECT_EQ(pages->locations, QStringList{albums.path() + QStringLiteral("/Out/Plain/")});
    ExpectProjectUnchanged();
}

// The window keeps a run's choices as the project's publish settings (saved
// with the project) before it starts the run.
TEST_F(PublishPipelineTest, TheWindowStoresTheLocationWithItsSeparatorAndThePageFormat)
{
    struct Case {
        const char *name;
        QString location;
        PublishType type;
        int plainFormat;
        QString storedLocation;
        int storedFormat;
        bool modified;
    };
    const QString out = albums.path() + QStringLiteral("/Out");
    // The loop does not put the project's publish type back. The last row, which expects no
    // modification, therefore meets the Plain type stored by the row before it, so the order of
    // these two rows matters.
    const Case cases[] = {
        {"new folder, HTML", out, PublishType::Html, 1, out + QStringLiteral("/"), 3, true},
        {"EXE pages are JPEG", location, PublishType::Exe, 1, location, 3, true},
        {"no folder keeps the project's", QString(), PublishType::Plain, 4, location, 4, true},
        {"the same choice again", location, PublishType::Plain, 6, location, 6, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        project.SetPublishLocation(location);
        project.SetPublishImageFormat(6);
        // Cleared after the two setters, so that a set flag below can come only from
        // StorePublishChoice.
        project.SetModified(false);
        settings.location = c.location;
        settings.type = c.type;
        settings.plainFormat = c.plainFormat;
        StorePublishChoice(project, settings);
        EXPECT_EQ(project.PublishLocation(), c.storedLocation);
        EXPECT_EQ(project.PublishImageFormat(), c.storedFormat);
        EXPECT_EQ(project.IsModified(), c.modified);
        EXPECT_EQ(project.PublishType(), int(c.type));
    }
    // A PDF also keeps its resolution and bleed.
    settings.type = PublishType::Pdf;
    settings.pdfDpi = 600;
    settings.pdfBleedMm = 3;
    StorePublishChoice(project, settings);
    EXPECT_EQ(project.PublishType(), int(PublishType::Pdf));
    EXPECT_EQ(project.PublishDpi(), 600);
    EXPECT_DOUBLE_EQ(project.PublishBleedMm(), 3.0);
}

TEST_F(PublishPipelineTest, HtmlWhoseViewerFilesCannotBeMadeKeepsTheImagesAndIsTold)
{
    // The library missing, or loaded but unable to write the movie (a folder
    // stands where main.swf goes): either way no book comes out, and the
    // user is told why, as the EXE branch tells it.
    struct Case {
        const char *name;
        QString library;
        bool blockMovie;
        QString reason;
        bool earlierBook = false; // a book.html of an earlier publish is there
    };
    const Case cases[] = {
        {"no library", albums.path() + QStringLiteral("/no/libtessary.so"), false,
         QStringLiteral("cannot load ") + albums.path() + QStringLiteral("/no/libtessary.so")},
        {"movie not writable", kLibrary, true, QStringLiteral("main.swf")},
        {"an earlier book left", albums.path() + QStringLiteral("/no/libtessary.so"), false,
         QStringLiteral("libtessary.so"), true},
    };
    const QString html = location + QStringLiteral("HTML/");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the main.swf folder or the book.html of an earlier row, either of which
        // would change the result of the next.
        QDir(html).removeRecursively();
        prompt.messages.clear();
        opener.opened.clear();
        if (c.earlierBook) {
            QDir().mkpath(html);
            QFile earlier(html + QStringLiteral("book.html"));
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        }
        // Captures the row and the path by reference, which works because Publish returns before
        // the row goes out of scope and the next pass assigns a new hook. The folder appears while
        // the page is being rendered, so it blocks the movie in a run that has already begun.
        hook = [&](int) {
            if (c.blockMovie)
                QDir().mkpath(html + QStringLiteral("main.swf"));
        };
        const PublishOutcome outcome = Publish(PublishType::Html, 1, c.library);
        EXPECT_TRUE(outcome.rendered);
        EXPECT_FALSE(outcome.complete);
        EXPECT_TRUE(outcome.error.contains(c.reason)) << qPrintable(outcome.error);
        EXPECT_TRUE(QFile::exists(html + QStringLiteral("Images/1.jpg")));
        EXPECT_TRUE(QFile::exists(html + QStringLiteral("setting.xml")));
        // In the row with an earlier book the file must still be there, so its presence says
        // nothing about this run's success; the outcome does.
        EXPECT_EQ(QFile::exists(html + QStringLiteral("book.html")), c.earlierBook);
        EXPECT_EQ(prompt.Texts(), QStringList{QStringLiteral("Publish failed!\n") + outcome.error});
        // value(0) gives a default message when the list is empty, so a missing prompt fails this
        // check and does not read past the end.
        EXPECT_EQ(prompt.messages.value(0).caption, QStringLiteral("Pagora"));
        // Nothing is shown, an earlier book neither.
        EXPECT_TRUE(opener.opened.isEmpty());
    }
}

} // namespace
