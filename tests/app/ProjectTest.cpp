/*
 * Exercises a project's life on a real disk: creating its folder, saving and reopening its file,
 * importing photos and purging unused ones. Tests run on a fixture that gives each its own
 * temporary directory and clears the shared photo reference counts. A typical test makes the
 * parent folder, calls Create, sets values, passes a photo list and a fake page list to Save, then
 * compares the bytes on disk or opens them with a second project. Two orders matter: Create
 * refuses a location that does not exist, and Open refuses a file whose Photos, Pages and Publish
 * folders are not beside it.
 */
#include <sstream>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QImageReader>
#include <QFile>
#include <QTemporaryDir>

#include "app/CDefaultSection.h"
#include "app/CKestrineProject.h"
#include "app/ProjectLimits.h"
#include "app/CPhotoReferenceCount.h"
#include "app/IPageList.h"
#include "app/IPhotoList.h"
#include "tests/support/PhotoFixtures.h"

namespace {

// Stands in for the page collection: writes one "Page" per stored snapshot
// path and reads them back, through the project's path conversion.
class CFakePageList final : public IPageList {
public:
    // Appends to the node it is given and clears nothing, so the result depends on the project
    // handing over an empty Pages element.
    void SaveAll(pugi::xml_node pages, const CKestrineProject &project) override
    {
        for (const QString &path : paths) {
            pages.append_child("Page").append_attribute("File").set_value(
                project.ToStoredPath(path).toUtf8().constData());
        }
    }
    // Found paths are added to what the list already holds. A test that wants to see just what
    // Open read has to pass a fresh list.
    void LoadAll(pugi::xml_node pages, CKestrineProject &project) override
    {
        // Counts the call even when there is no Page element. A refused Open can so be told from
        // one that loaded an empty collection, where paths would be empty as well.
        ++loads;
        for (pugi::xml_node page : pages.children("Page"))
            paths.append(project.FromStoredPath(QString::fromUtf8(page.attribute("File").value())));
    }
    QStringList paths;
    int loads = 0;
};

// Creates missing parent folders and replaces the content of an existing file. The ASSERT leaves
// just this helper, not the calling test: the failure is recorded, but the caller's next lines
// still run. The bytes are flushed when the local QFile is destroyed on return.
void WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Gives an empty array for a file that cannot be opened as well as for an empty one. Comparing the
// result with non-empty content therefore checks existence and content at once.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QString::size() counts 16-bit units, hence the factor 2: "ab" gives 4 bytes. The units keep the
// byte order of the machine and get no byte order mark. This QByteArray constructor copies, so the
// result may outlive a temporary passed as text.
QByteArray Utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A project folder with its three subfolders and file as name.kst holding
// content; returns the project file's path.
QString MakeProjectFolder(const QString &folder, const QString &name, const QByteArray &content)
{
    // Open and IsProjectFile ask for these folders beside the file. With them in place, a test
    // that expects a refusal knows that the content caused it.
    for (const char *sub : {"Photos", "Pages", "Publish"})
        QDir().mkpath(folder + '/' + sub);
    const QString file = folder + '/' + name;
    WriteFile(file, content);
    return file;
}

// QTemporaryDir deletes its directory when the fixture object goes, so files left by one test are
// not seen by the next. Path() just joins strings without cleaning them, which lets tests pass
// spellings such as "A//B" through unchanged.
class Project : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The counts are reached through static functions and belong to no project object, so they
        // would carry over from one test to the next in the same process. Clearing on both sides
        // also protects tests outside this fixture.
        CPhotoReferenceCount::Clear();
    }
    void TearDown() override { CPhotoReferenceCount::Clear(); }
    QString Path(const QString &relative) const { return temp.path() + '/' + relative; }

    QTemporaryDir temp;
};

TEST_F(Project, CreateMakesTheFolderOnce)
{
    QDir().mkpath(Path("Albums"));
    CKestrineProject project;
    ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
    EXPECT_TRUE(project.IsOpen());
    // IsProjectFile below is true only for a file that exists, so Create has already put one on
    // disk. The project still counts as modified until its first Save.
    EXPECT_TRUE(project.IsModified());
    EXPECT_EQ(project.Name(), "Trip");
    // Folder getters end in a slash, and callers rely on that: they append a file name directly,
    // as in PagesFolder() + "1.pag".
    EXPECT_EQ(project.ProjectFolder(), Path("Albums/Trip/"));
    EXPECT_EQ(project.ProjectFile(), Path("Albums/Trip/Trip.kst"));
    EXPECT_EQ(project.PhotosFolder(), Path("Albums/Trip/Photos/"));
    EXPECT_EQ(project.PagesFolder(), Path("Albums/Trip/Pages/"));
    EXPECT_EQ(project.PublishLocation(), Path("Albums/Trip/Publish/"));
    EXPECT_TRUE(CKestrineProject::IsProjectFile(project.ProjectFile()));

    // A second Create finds the file and leaves folder and content alone.
    WriteFile(Path("Albums/Trip/Trip.kst"), "saved before");
    WriteFile(Path("Albums/Trip/Photos/x.jpg"), "photo");
    CKestrineProject again;
    EXPECT_FALSE(again.Create(Path("Albums"), "Trip"));
    EXPECT_FALSE(again.IsOpen());
    EXPECT_EQ(ReadFile(Path("Albums/Trip/Trip.kst")), "saved before");
    EXPECT_EQ(ReadFile(Path("Albums/Trip/Photos/x.jpg")), "photo");
}

// However the location is written, with or without a trailing slash or with doubled ones, the
// project folder comes out in one clean form. Stored paths are made by comparing with that folder,
// so stray slashes would matter later.
TEST_F(Project, CreateNormalisesTheLocation)
{
    QDir().mkpath(Path("A/B"));
    const QString forms[] = {Path("A/B"), Path("A/B/"), Path("A//B"), Path("A/B//")};
    int n = 0;
    for (const QString &location : forms) {
        SCOPED_TRACE(location.toStdString());
        // A new name for each pass, because the forms all mean the same folder and Create refuses
        // a name whose project file is already there.
        const QString name = QStringLiteral("P%1").arg(++n);
        CKestrineProject project;
        ASSERT_TRUE(project.Create(location, name));
        EXPECT_EQ(project.ProjectFolder(), Path("A/B/" + name + "/"));
    }
}

TEST_F(Project, CreateFailuresLeaveNothingBehind)
{
    QDir().mkpath(Path("L"));
    CKestrineProject project;
    ASSERT_TRUE(project.Create(Path("L"), "First"));

    // A missing location fails and keeps the open project as it was.
    EXPECT_FALSE(project.Create(Path("missing"), "Second"));
    // Create was called on an object that already had a project open. Failure must not close that
    // project, or the user would lose it over a mistyped location.
    EXPECT_TRUE(project.IsOpen());
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));

    // Names that are not one path component are refused.
    for (const QString &name : {QString(), QStringLiteral(".."), QStringLiteral("a/b")}) {
        SCOPED_TRACE(name.toStdString());
        CKestrineProject other;
        EXPECT_FALSE(other.Create(Path("L"), name));
        EXPECT_FALSE(other.IsOpen());
    }
    // Catches a Create that makes the intermediate folder "a" first and notices the bad name
    // afterwards.
    EXPECT_FALSE(QFileInfo::exists(Path("L/a")));

    // An existing folder in which a subfolder cannot be made: what this call
    // made goes again, what was there stays.
    WriteFile(Path("L/Old/Pages"), "a file where a folder should be");
    WriteFile(Path("L/Old/notes.txt"), "mine");
    CKestrineProject blocked;
    EXPECT_FALSE(blocked.Create(Path("L"), "Old"));
    EXPECT_FALSE(QFileInfo::exists(Path("L/Old/Old.kst")));
    EXPECT_FALSE(QFileInfo::exists(Path("L/Old/Photos")));
    EXPECT_EQ(ReadFile(Path("L/Old/notes.txt")), "mine");
    EXPECT_TRUE(QFileInfo(Path("L/Old/Pages")).isFile());
}

// Compares the whole file byte for byte, so attribute order, tabs and line ends are part of the
// format and a change to one of them fails here.
TEST_F(Project, SaveWritesTheFileFormat)
{
    QDir().mkpath(Path("Albums"));
    CKestrineProject project;
    ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
    // Colours are written as unsigned decimal numbers: 0xFF0000FF becomes 4278190335, and the
    // untouched background 0xFFFFFFFF becomes 4294967295.
    project.SetFrameColor(0xFF0000FF);
    project.SetPanelMargin(3);
    CPlainPhotoList photos;
    photos.AddPhoto(Path("Albums/Trip/Photos/X/1.jpg"));
    // Lies outside the project, so it keeps its full path and forward slashes, while paths inside
    // get the $(ProjectDirectory) prefix and backslashes. The ampersand checks that text is
    // escaped as XML.
    photos.AddPhoto("/elsewhere/Summer & Sea/2.jpg");
    CFakePageList pages;
    pages.paths = {Path("Albums/Trip/Pages/1234.pag")};

    ASSERT_TRUE(project.Save(&photos, &pages));
    EXPECT_FALSE(project.IsModified());

    // The other numbers, 800, 1000 and 5, are the built-in defaults. No PublishType, PublishDpi or
    // PublishBleed appears, since this project never set them.
    const QString expected =
        "<?xml version=\"1.0\"?>\n"
        "<KestrineSolution>\n"
        "\t<Project Name=\"Trip\" PageWidth=\"800\" PageHeight=\"1000\" PanelMargin=\"3\" "
        "FrameSize=\"5\" BackgroundColor=\"4294967295\" FrameColor=\"4278190335\" "
        "PublishLocation=\"$(ProjectDirectory)Publish\\\" />\n"
        "\t<Pages>\n"
        "\t\t<Page File=\"$(ProjectDirectory)Pages\\1234.pag\" />\n"
        "\t</Pages>\n"
        "\t<Images>\n"
        "\t\t<Image Source=\"$(ProjectDirectory)Photos\\X\\1.jpg\" />\n"
        "\t\t<Image Source=\"/elsewhere/Summer &amp; Sea/2.jpg\" />\n"
        "\t</Images>\n"
        "</KestrineSolution>\n";
    // UTF-16 little-endian without a byte order mark.
    EXPECT_EQ(ReadFile(project.ProjectFile()), Utf16(expected));
    // Nothing but the project file is left in the folder (no temporary).
    EXPECT_EQ(QDir(project.ProjectFolder()).entryList(QDir::Files), QStringList({"Trip.kst"}));
}

TEST_F(Project, OpenReadsBackFromAMovedFolder)
{
    QDir().mkpath(Path("Albums"));
    CKestrineProject saved;
    ASSERT_TRUE(saved.Create(Path("Albums"), "Trip"));
    saved.SetPageWidth(640);
    saved.SetPageHeight(480);
    saved.SetFrameSize(12);
    saved.SetBackgroundColor(0x80123456);
    CPlainPhotoList photos;
    photos.AddPhoto(Path("Albums/Trip/Photos/X/1.jpg"));
    photos.AddPhoto("/elsewhere/2.jpg");
    CFakePageList pages;
    pages.paths = {Path("Albums/Trip/Pages/77.pag")};
    ASSERT_TRUE(saved.Save(&photos, &pages));

    // The project moves to another folder and gets a name with dots.
    const QString file =
        MakeProjectFolder(Path("Moved/Trip2"), "My.Album.kst", ReadFile(saved.ProjectFile()));
    CKestrineProject project;
    // Sets the flag first so that the check after Open shows that opening clears it. On a fresh
    // project it would be false anyway.
    project.SetModified();
    CPlainPhotoList readPhotos;
    CFakePageList readPages;
    ASSERT_TRUE(project.Open(&readPages, file, &readPhotos));
    EXPECT_TRUE(project.IsOpen());
    EXPECT_FALSE(project.IsModified());
    EXPECT_EQ(project.Name(), "My");
    EXPECT_EQ(project.ProjectFile(), file);
    EXPECT_EQ(project.ProjectFolder(), Path("Moved/Trip2/"));
    EXPECT_EQ(project.PhotosFolder(), Path("Moved/Trip2/Photos/"));
    EXPECT_EQ(project.PageWidth(), 640);
    EXPECT_EQ(project.PageHeight(), 480);
    EXPECT_EQ(project.PanelMargin(), 2);
    EXPECT_EQ(project.FrameSize(), 12);
    EXPECT_EQ(project.BackgroundColor(), 0x80123456u);
    EXPECT_EQ(project.FrameColor(), 0xFFFFFFFFu);
    // The publish location inside the folder moves with it.
    EXPECT_EQ(project.PublishLocation(), Path("Moved/Trip2/Publish/"));
    // The photo inside the old folder now points into the new one, and the outside one is
    // unchanged. The test never makes Photos/X/1.jpg in the moved folder, so Open takes paths
    // without looking for the files.
    EXPECT_EQ(readPhotos.paths,
              QStringList({Path("Moved/Trip2/Photos/X/1.jpg"), "/elsewhere/2.jpg"}));
    EXPECT_EQ(readPages.paths, QStringList({Path("Moved/Trip2/Pages/77.pag")}));
}

TEST_F(Project, ThePdfChoicesAreKeptAsAttributesAndHeldToTheirRangesWhenRead)
{
    QDir().mkpath(Path("Albums"));
    CKestrineProject saved;
    ASSERT_TRUE(saved.Create(Path("Albums"), "Trip"));
    saved.SetPublishType(3);
    saved.SetPublishDpi(150);
    saved.SetPublishBleedMm(2.5);
    CPlainPhotoList photos;
    CFakePageList pages;
    ASSERT_TRUE(saved.Save(&photos, &pages));
    const QByteArray bytes = ReadFile(saved.ProjectFile());
    const QString xml = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    // The cases below edit the file by replacing this exact run of attributes. QString::replace
    // does nothing when the text is not found, so if order or spacing changed, the edited texts
    // would silently equal the saved one.
    EXPECT_TRUE(xml.contains("PublishType=\"3\" PublishDpi=\"150\" PublishBleed=\"2.5\"")) << qPrintable(xml);

    struct Case {
        const char *name;
        QString text;
        int type;
        int dpi;
        double bleed;
    };
    QString wild = xml;
    wild.replace("PublishType=\"3\" PublishDpi=\"150\" PublishBleed=\"2.5\"",
                 "PublishType=\"9\" PublishDpi=\"5\" PublishBleed=\"nan\"");
    QString huge = xml;
    huge.replace("PublishType=\"3\" PublishDpi=\"150\" PublishBleed=\"2.5\"",
                 "PublishType=\"-1\" PublishDpi=\"99999\" PublishBleed=\"40\"");
    QString none = xml;
    // The search text starts with a space so that the attributes go together with their separator.
    none.replace(" PublishType=\"3\" PublishDpi=\"150\" PublishBleed=\"2.5\"", "");
    // Unknown types, whether 9 or -1, fall back to 0. Dots are held to 72 through 1200, so 5 gives
    // 72 and 99999 gives 1200, and the bleed is held to at most 10, with "nan" read as 0. A
    // missing PublishDpi gives 300, not the lower limit, so absence must be told apart from a
    // small number.
    const Case cases[] = {
        {"as saved", xml, 3, 150, 2.5},
        {"an unknown type, too few dots, no number", wild, 0, 72, 0},
        {"too much", huge, 0, 1200, 10},
        {"an album that never had them", none, 0, 300, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // c is a reference into the array, so &c - cases is its index, and the cases get folders
        // Read/0 to Read/3. A by-value loop variable would break this.
        const QString file = MakeProjectFolder(Path(QStringLiteral("Read/%1").arg(&c - cases)), "Trip.kst", Utf16(c.text));
        CKestrineProject project;
        CPlainPhotoList readPhotos;
        CFakePageList readPages;
        ASSERT_TRUE(project.Open(&readPages, file, &readPhotos));
        EXPECT_EQ(project.PublishType(), c.type);
        EXPECT_EQ(project.PublishDpi(), c.dpi);
        EXPECT_DOUBLE_EQ(project.PublishBleedMm(), c.bleed);
        EXPECT_FALSE(project.IsModified());
    }
}

TEST_F(Project, PublishLocationIsStoredRelativeInsideTheFolderAndReadAsBefore)
{
    QDir().mkpath(Path("Albums"));
    CKestrineProject project;
    ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
    const QString folder = project.ProjectFolder();
    // Each location is set, saved and read back. Inside the folder the stored form is relative
    // with backslashes, outside it is the plain path, and in both cases reopening gives the
    // location that was set.
    const struct {
        const char *what;
        QString location;
        QString stored;
    } written[] = {
        {"the project's own output folder", folder + "Publish/", "$(ProjectDirectory)Publish\\"},
        {"a folder deeper inside", folder + "Out/Book/", "$(ProjectDirectory)Out\\Book\\"},
        {"outside the project", Path("Elsewhere/"), Path("Elsewhere/")},
    };
    for (const auto &c : written) {
        SCOPED_TRACE(c.what);
        project.SetPublishLocation(c.location);
        CPlainPhotoList photos;
        CFakePageList pages;
        ASSERT_TRUE(project.Save(&photos, &pages));
        pugi::xml_document document;
        const QByteArray bytes = ReadFile(project.ProjectFile());
        // load_buffer works out the encoding from the first bytes, which is needed because the
        // saved file is UTF-16 without a byte order mark.
        ASSERT_TRUE(document.load_buffer(bytes.constData(), bytes.size()));
        EXPECT_EQ(QString::fromUtf8(
                      document.child("KestrineSolution").child("Project").attribute("PublishLocation").value()),
                  c.stored);
        CKestrineProject reread;
        ASSERT_TRUE(reread.Open(&pages, project.ProjectFile(), &photos));
        EXPECT_EQ(reread.PublishLocation(), c.location);
    }

    // As read from a project file in Here/.
    const struct {
        const char *what;
        QString stored;
        QString read;
    } stored[] = {
        {"relative", "$(ProjectDirectory)Out\\", Path("Here/Out/")},
        {"an old absolute location", Path("Albums/Trip/Publish/"), Path("Albums/Trip/Publish/")},
        {"a drive path", "C:\\Albums\\Trip\\Publish\\", Path("Here/Publish/")},
        {"none", "", Path("Here/Publish/")},
        {"climbing out of the folder", "$(ProjectDirectory)..\\..\\Taken\\", Path("Here/Publish/")},
    };
    for (const auto &c : stored) {
        SCOPED_TRACE(c.what);
        pugi::xml_document document;
        pugi::xml_node settings = document.append_child("KestrineSolution").append_child("Project");
        settings.append_attribute("PublishLocation").set_value(c.stored.toUtf8().constData());
        // pugixml saves to a char stream as UTF-8 by default, so this also shows that Open accepts
        // UTF-8 besides the UTF-16 that Save writes. The document has no Pages or Images element,
        // which is no reason to refuse it either.
        std::ostringstream text;
        document.save(text);
        const QString file = MakeProjectFolder(Path("Here"), "Here.kst", QByteArray::fromStdString(text.str()));
        CKestrineProject reader;
        CPlainPhotoList photos;
        CFakePageList pages;
        ASSERT_TRUE(reader.Open(&pages, file, &photos));
        EXPECT_EQ(reader.PublishLocation(), c.read);
    }
}

TEST_F(Project, OpensAFileWrittenOnWindows)
{
    // The sample is copied into a temporary project folder because its relative paths are resolved
    // against the place it is opened from, and the three subfolders must be there.
    const QString file = MakeProjectFolder(
        Path("Trip"), "Trip.kst",
        ReadFile(PAGORA_TEST_DATA "/project/windows_written_utf16_backslashes.kst"));
    CKestrineProject project;
    CPlainPhotoList photos;
    CFakePageList pages;
    ASSERT_TRUE(project.Open(&pages, file, &photos));
    EXPECT_EQ(project.Name(), "Trip");
    EXPECT_EQ(project.PageWidth(), 800);
    EXPECT_EQ(project.PageHeight(), 600);
    EXPECT_EQ(project.PanelMargin(), 4);
    EXPECT_EQ(project.FrameSize(), 10);
    EXPECT_EQ(project.BackgroundColor(), 0xFF0000FFu); // 4278190335: opaque blue
    EXPECT_EQ(project.FrameColor(), 0xFFFFFFFFu);
    // "C:\Albums\Trip\Publish\" names nothing here; the project's own folder
    // takes its place.
    EXPECT_EQ(project.PublishLocation(), Path("Trip/Publish/"));
    // A photo outside the project keeps its Windows path, backslashes included, though it names no
    // file here. Unlike the publish location it has no substitute, and dropping it would lose the
    // entry at the next save.
    EXPECT_EQ(photos.paths, QStringList({Path("Trip/Photos/Summer/beach.jpg"),
                                         Path("Trip/Photos/E/sunset.jpg"),
                                         "D:\\Pictures\\family.jpg"}));
    EXPECT_EQ(pages.paths, QStringList({Path("Trip/Pages/52781406.pag"),
                                        Path("Trip/Pages/52790125.pag")}));
}

TEST_F(Project, OpenRefusesWhatIsNoProject)
{
    const QByteArray valid = Utf16("<?xml version=\"1.0\"?>\n<KestrineSolution>\n\t<Project "
                                   "Name=\"x\" PageWidth=\"1\" />\n\t<Images>\n\t\t<Image "
                                   "Source=\"/a.jpg\" />\n\t</Images>\n</KestrineSolution>\n");
    struct Case {
        const char *what;
        QByteArray content;
    };
    const Case cases[] = {
        {"malformed", Utf16("<KestrineSolution><Project></KestrineSolution>")},
        {"empty", QByteArray()},
        {"no element", Utf16("<?xml version=\"1.0\"?>\n<!-- nothing -->\n")},
        // The settings element is missing: taking the pages and photos anyway
        // would mix this file's content with the previous project's settings.
        {"no settings", Utf16("<KestrineSolution><Pages><Page File=\"/p.pag\"/></Pages><Images>"
                              "<Image Source=\"/a.jpg\"/></Images></KestrineSolution>")},
    };

    QDir().mkpath(Path("Before"));
    CKestrineProject project;
    // An open project for the refused files to disturb. After each refusal its name and folder
    // must be unchanged, so Open has to check the file before it takes anything over.
    ASSERT_TRUE(project.Create(Path("Before"), "Kept"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = MakeProjectFolder(Path(c.what), "Bad.kst", c.content);
        CPlainPhotoList photos;
        CFakePageList pages;
        EXPECT_FALSE(project.Open(&pages, file, &photos));
        EXPECT_TRUE(photos.paths.isEmpty());
        EXPECT_EQ(pages.loads, 0);
        EXPECT_EQ(project.Name(), "Kept");
        EXPECT_EQ(project.ProjectFolder(), Path("Before/Kept/"));
        // The caller needs a reason to show, so a refusal must leave a message.
        EXPECT_FALSE(project.ErrorString().isEmpty());
    }

    // Not a project file: no subfolders, a folder, an empty path, no lists.
    WriteFile(Path("Loose/Loose.kst"), valid);
    CPlainPhotoList photos;
    CFakePageList pages;
    // The content is valid this time, and what is missing are the subfolders.
    EXPECT_FALSE(project.Open(&pages, Path("Loose/Loose.kst"), &photos));
    EXPECT_FALSE(project.Open(&pages, Path("Before/Kept"), &photos));
    EXPECT_FALSE(project.Open(&pages, QString(), &photos));
    const QString good = MakeProjectFolder(Path("Good"), "Good.kst", valid);
    // The same good file is refused for each missing list and accepted further down with both, so
    // the null pointer alone is the cause. The photo list stays empty, so nothing was read before
    // the check.
    EXPECT_FALSE(project.Open(nullptr, good, &photos));
    EXPECT_FALSE(project.Open(&pages, good, nullptr));
    EXPECT_TRUE(photos.paths.isEmpty());
    EXPECT_EQ(project.Name(), "Kept");

    EXPECT_TRUE(project.Open(&pages, good, &photos));
    EXPECT_EQ(photos.paths, QStringList({"/a.jpg"}));
    EXPECT_EQ(project.FrameSize(), 0); // absent attributes read as 0
}

TEST_F(Project, ReadsSettingsAsDecimalNumbers)
{
    struct Case {
        const char *attributes;
        int pageWidth;
        int frameSize;
        quint32 background;
    };
    // Parsing skips leading blanks, accepts a sign and stops at the first character that is no
    // digit: "  640px" gives 640 and "0x10" gives 0. For colours -1 wraps to 0xFFFFFFFF, while
    // 99999999999 is held at the largest value; cutting it to 32 bits would give 0x4876E7FF. Frame
    // sizes have no such lower limit as page widths, so an empty one stays 0.
    const Case cases[] = {
        {R"(PageWidth="640" FrameSize="3" BackgroundColor="4278190335")", 640, 3, 0xFF0000FF},
        {R"(PageWidth="  640px" FrameSize="+3" BackgroundColor="-1")", 640, 3, 0xFFFFFFFF},
        // Read as 0 and -20, page widths are then held to the smallest side
        // the New Project dialog allows.
        {R"(PageWidth="0x10" FrameSize="" BackgroundColor="99999999999")", kMinPageSide, 0, 0xFFFFFFFF},
        {R"(PageWidth="-20")", kMinPageSide, 0, 0}, // missing attributes read as 0
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attributes);
        const QString file = MakeProjectFolder(
            Path(QString::number(++n)), "P.kst",
            Utf16(QStringLiteral("<KestrineSolution><Project %1 /></KestrineSolution>")
                      .arg(QString::fromUtf8(c.attributes))));
        CKestrineProject project;
        CPlainPhotoList photos;
        CFakePageList pages;
        ASSERT_TRUE(project.Open(&pages, file, &photos));
        EXPECT_EQ(project.PageWidth(), c.pageWidth);
        EXPECT_EQ(project.FrameSize(), c.frameSize);
        EXPECT_EQ(project.BackgroundColor(), c.background);
    }
}

TEST_F(Project, FailedSaveKeepsTheOldFile)
{
    QDir().mkpath(Path("Albums"));
    CKestrineProject project;
    ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
    CPlainPhotoList photos;
    CFakePageList pages;
    ASSERT_TRUE(project.Save(&photos, &pages));
    // The new photo added next makes sure that a save that did go through would change these
    // bytes.
    const QByteArray before = ReadFile(project.ProjectFile());

    // A write-protected project file is not replaced, and the changes stay
    // marked as unsaved.
    photos.AddPhoto(Path("Albums/Trip/Photos/new.jpg"));
    project.SetModified();
    // On Unix, replacing a file by renaming another over it needs rights on the folder, not on the
    // file. Save therefore has to respect the file's own protection explicitly.
    QFile::setPermissions(project.ProjectFile(), QFileDevice::ReadOwner);
    EXPECT_FALSE(project.Save(&photos, &pages));
    EXPECT_TRUE(project.IsModified());
    EXPECT_EQ(ReadFile(project.ProjectFile()), before);
    // With the permission back the same call succeeds, which shows that the protection was the
    // reason for the failure and that a failed Save can simply be repeated.
    QFile::setPermissions(project.ProjectFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(project.Save(&photos, &pages));
    EXPECT_NE(ReadFile(project.ProjectFile()), before);

    // The folder has gone: nothing to write into.
    QDir(Path("Albums/Trip")).removeRecursively();
    // The successful Save above cleared the flag. It is set again so that the check below can show
    // that a failed Save leaves it alone.
    project.SetModified();
    EXPECT_FALSE(project.Save(&photos, &pages));
    EXPECT_TRUE(project.IsModified());

    CKestrineProject closed;
    EXPECT_FALSE(closed.Save(&photos, &pages));
    EXPECT_FALSE(project.Save(nullptr, &pages));
    EXPECT_FALSE(project.Save(&photos, nullptr));
}

TEST_F(Project, NewPagePathIsAlwaysFresh)
{
    CKestrineProject closed;
    EXPECT_TRUE(closed.NewPagePath().isEmpty());

    QDir().mkpath(Path("Albums"));
    CKestrineProject project;
    ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
    // Create leaves the project modified. Clearing the flag lets the last check show that handing
    // out a page path sets it, since the page is not in the saved file yet.
    project.SetModified(false);

    // Snapshot files already named after the next second of the clock.
    const qint32 now = qint32(QDeadlineTimer::current().deadline());
    for (qint32 i = 0; i < 1000; ++i)
        WriteFile(project.PagesFolder() + QString::number(now + i) + ".pag", "");

    // The loop creates none of the files it is promised, and many calls can fall into one
    // millisecond. Looking at the disk is therefore not enough: the project must also avoid names
    // it has already handed out.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString path = project.NewPagePath();
        ASSERT_TRUE(path.startsWith(project.PagesFolder()));
        ASSERT_TRUE(path.endsWith(".pag"));
        ASSERT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        ASSERT_FALSE(seen.contains(path)) << path.toStdString();
        seen.insert(path);
    }
    EXPECT_TRUE(project.IsModified());
}

TEST_F(Project, ImportPhoto)
{
    // The text is no real image. Importing it shows that a file that cannot be decoded is still
    // copied byte for byte.
    WriteFile(Path("Pics/Summer/a.jpg"), "first");
    CKestrineProject closed;
    EXPECT_TRUE(closed.ImportPhoto(Path("Pics/Summer/a.jpg")).isEmpty());

    QDir().mkpath(Path("Albums"));
    CKestrineProject project;
    ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
    project.SetModified(false);
    // The copy keeps the name of the folder the photo came from, but nothing above it:
    // Pics/Summer/a.jpg goes to Photos/Summer/a.jpg.
    const QString copy = project.ImportPhoto(Path("Pics/Summer/a.jpg"));
    EXPECT_EQ(copy, Path("Albums/Trip/Photos/Summer/a.jpg"));
    EXPECT_EQ(ReadFile(copy), "first");
    EXPECT_TRUE(project.IsModified());

    // A copy that is there already is used as it is.
    WriteFile(Path("Pics/Summer/a.jpg"), "second");
    EXPECT_EQ(project.ImportPhoto(Path("Pics/Summer/a.jpg")), copy);
    EXPECT_EQ(ReadFile(copy), "first");
    // Importing the project's own copy gives the same path.
    EXPECT_EQ(project.ImportPhoto(copy), copy);

    EXPECT_TRUE(project.ImportPhoto(Path("Pics/missing.jpg")).isEmpty());
    // A missing source must not leave an empty copy behind at the place where the import would
    // have put it.
    EXPECT_FALSE(QFileInfo::exists(Path("Albums/Trip/Photos/Pics/missing.jpg")));
}

TEST_F(Project, AnImportedPhotoTakenSidewaysIsStoredUpright)
{
    QDir().mkpath(Path("Phone"));
    QDir().mkpath(Path("Albums"));
    QFile phone(Path("Phone/IMG_1234.jpg"));
    ASSERT_TRUE(phone.open(QIODevice::WriteOnly));
    phone.write(photofixtures::OrientedPhoto(6, QSize(64, 48), "jpeg"));
    // Closing flushes the buffered bytes; the import opens the file by its path and could
    // otherwise find it incomplete.
    phone.close();
    CKestrineProject project;
    ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));

    const QString copy = project.ImportPhoto(Path("Phone/IMG_1234.jpg"));
    ASSERT_EQ(copy, Path("Albums/Trip/Photos/Phone/IMG_1234.jpg"));
    QImageReader reader(copy);
    // With the automatic transform off, the reader ignores the orientation stored in the file. The
    // quadrants are then in place only if the import turned the pixels themselves.
    reader.setAutoTransform(false); // as every reader of the album reads it
    EXPECT_TRUE(photofixtures::HasQuadrants(reader.read()));
    // The camera's file is left as it was.
    EXPECT_EQ(ReadFile(Path("Phone/IMG_1234.jpg")), photofixtures::OrientedPhoto(6, QSize(64, 48), "jpeg"));

    // Gathered from many folders, a photo of a name taken already is
    // another photo: it comes in beside the first, upright too.
    QDir().mkpath(Path("Card/Phone"));
    WriteFile(Path("Card/Phone/IMG_1234.jpg"), photofixtures::OrientedPhoto(8, QSize(64, 48), "jpeg"));
    // Card/Phone and Phone share their last folder name, so both photos aim at
    // Photos/Phone/IMG_1234.jpg. ImportPhoto would return the copy already there, whereas this
    // call picks the free name with " (2)" before the extension.
    const QString second = project.ImportPhotoAsNew(Path("Card/Phone/IMG_1234.jpg"));
    EXPECT_EQ(second, Path("Albums/Trip/Photos/Phone/IMG_1234 (2).jpg"));
    QImageReader again(second);
    again.setAutoTransform(false);
    EXPECT_TRUE(photofixtures::HasQuadrants(again.read()));
    EXPECT_TRUE(photofixtures::HasQuadrants(QImage(copy))) << "the first copy is kept";
}

TEST_F(Project, ReferenceCountDecidesWhatIsPurged)
{
    EXPECT_EQ(CKestrineProject::AddRef("/p/a.jpg"), 1);
    EXPECT_EQ(CKestrineProject::AddRef("/p/a.jpg"), 2);
    EXPECT_EQ(CKestrineProject::UseCount("/p/A.jpg"), 0); // paths compare exactly
    EXPECT_EQ(CKestrineProject::Release("/p/a.jpg"), 1);
    EXPECT_EQ(CKestrineProject::Release("/p/a.jpg"), 0);
    // Releasing a path that is already at 0 stays at 0. A negative count would swallow a later
    // AddRef and let a photo in use be purged.
    EXPECT_EQ(CKestrineProject::Release("/p/a.jpg"), 0);
    EXPECT_EQ(CKestrineProject::UseCount("/p/a.jpg"), 0);

    QDir().mkpath(Path("Albums"));
    CKestrineProject project;
    ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
    const QString once = project.PhotosFolder() + "X/once.jpg";
    const QString twice = project.PhotosFolder() + "X/twice.jpg";
    const QString unused = project.PhotosFolder() + "Y/unused.jpg";
    const QString noDot = project.PhotosFolder() + "README";
    for (const QString &file : {once, twice, unused, noDot})
        WriteFile(file, "x");
    // After these calls once stands at 1, twice at 2 and unused was never counted, which means 0.
    // The first purge removes unused. One Release each then brings once to 0 and twice to 1, so
    // the second purge removes just once.
    CKestrineProject::AddRef(once);
    CKestrineProject::AddRef(twice);
    CKestrineProject::AddRef(twice);

    project.PurgeUnusedPhotos();
    EXPECT_TRUE(QFile::exists(once));
    EXPECT_FALSE(QFile::exists(unused));
    EXPECT_TRUE(QFile::exists(noDot)); // "*.*" wants a dot in the name

    CKestrineProject::Release(once);
    CKestrineProject::Release(twice);
    // Cleared so that the final check shows that the purge itself marks the project modified.
    project.SetModified(false);
    project.PurgeUnusedPhotos();
    EXPECT_FALSE(QFile::exists(once));
    EXPECT_TRUE(QFile::exists(twice));
    EXPECT_TRUE(project.IsModified());
}

TEST_F(Project, DefaultsComeFromTheConfiguration)
{
    CKestrineProject builtIn;
    EXPECT_EQ(builtIn.PageWidth(), 800);
    EXPECT_EQ(builtIn.PageHeight(), 1000);
    EXPECT_EQ(builtIn.PanelMargin(), 2);
    EXPECT_EQ(builtIn.FrameSize(), 5);
    EXPECT_EQ(builtIn.BackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(builtIn.FrameColor(), 0xFFFFFFFFu);
    EXPECT_EQ(builtIn.PublishImageFormat(), 3);

    // The keys are not those of the project file: PhotoMarginSize supplies the panel margin and
    // PageBackgroundColor the background. Colours also differ in form, here "#" with alpha first
    // in hexadecimal, there a decimal number.
    CDefaultSection section;
    section.SetAttribute("PageWidth", "1024");
    section.SetAttribute("PageHeight", "768");
    section.SetAttribute("PhotoMarginSize", "7");
    section.SetAttribute("FrameSize", "9");
    section.SetAttribute("PageBackgroundColor", "#FF102030");
    section.SetAttribute("FrameColor", "#FF405060");
    CKestrineProject configured(&section);
    EXPECT_EQ(configured.PageWidth(), 1024);
    EXPECT_EQ(configured.PageHeight(), 768);
    EXPECT_EQ(configured.PanelMargin(), 7);
    EXPECT_EQ(configured.FrameSize(), 9);
    EXPECT_EQ(configured.BackgroundColor(), 0xFF102030u);
    EXPECT_EQ(configured.FrameColor(), 0xFF405060u);
    // Taking over defaults is not a change by the user, so a new project starts unmodified and
    // would not ask to be saved.
    EXPECT_FALSE(configured.IsModified());
    EXPECT_FALSE(configured.IsOpen());

    // A page setting that changes marks the project modified; the same value
    // again does not.
    configured.SetPageWidth(1024);
    EXPECT_FALSE(configured.IsModified());
    configured.SetPageWidth(1000);
    EXPECT_TRUE(configured.IsModified());
}

TEST_F(Project, IsProjectFile)
{
    // The content "x" is no XML, yet the check accepts it: it looks at the file and its folders,
    // not at what the file says. Open still has to refuse bad content itself.
    MakeProjectFolder(Path("Full"), "Full.kst", "x");
    EXPECT_TRUE(CKestrineProject::IsProjectFile(Path("Full/Full.kst")));
    EXPECT_FALSE(CKestrineProject::IsProjectFile(Path("Full")));
    EXPECT_FALSE(CKestrineProject::IsProjectFile(Path("Full/none.kst")));
    // One missing subfolder is enough to make the answer false, though the file itself is still
    // there.
    QDir(Path("Full/Publish")).removeRecursively();
    EXPECT_FALSE(CKestrineProject::IsProjectFile(Path("Full/Full.kst")));
}

TEST_F(Project, StoredPaths)
{
    QDir().mkpath(Path("Albums"));
    CKestrineProject project;
    EXPECT_EQ(project.ToStoredPath("/a/b.jpg"), "/a/b.jpg"); // no project: as it is
    ASSERT_TRUE(project.Create(Path("Albums"), "Trip"));
    const QString folder = project.ProjectFolder();
    EXPECT_EQ(project.ToStoredPath(folder + "Photos/X/1.jpg"), "$(ProjectDirectory)Photos\\X\\1.jpg");
    // Trip2 begins with the same letters as Trip but is another folder. Comparing with the closing
    // slash included keeps it from being stored as a relative path.
    EXPECT_EQ(project.ToStoredPath(Path("Albums/Trip2/1.jpg")), Path("Albums/Trip2/1.jpg"));
    EXPECT_EQ(project.FromStoredPath("$(ProjectDirectory)Photos\\X\\1.jpg"), folder + "Photos/X/1.jpg");
    // A backslash after the prefix is accepted too and does not lead to a doubled slash, as the
    // folder already ends in one.
    EXPECT_EQ(project.FromStoredPath("$(ProjectDirectory)\\Pages\\1.pag"), folder + "Pages/1.pag");
    // The prefix counts only at the start of a path. Elsewhere it is ordinary text.
    EXPECT_EQ(project.FromStoredPath("/x/$(ProjectDirectory)y"), "/x/$(ProjectDirectory)y");
    EXPECT_EQ(project.FromStoredPath(""), "");

    EXPECT_TRUE(project.IsInsideProjectFolder(folder + "Pages/1.pag"));
    // Begins with the project folder as text, but the two ".." steps lead out to
    // Albums/Other/1.pag. The path has to be resolved before it is compared; a plain prefix test
    // would accept it.
    EXPECT_FALSE(project.IsInsideProjectFolder(folder + "Pages/../../Other/1.pag"));
    // The folder does not count as inside itself, so code that acts on files inside the project
    // cannot be pointed at the whole project.
    EXPECT_FALSE(project.IsInsideProjectFolder(folder));
    EXPECT_FALSE(project.IsInsideProjectFolder("/etc/passwd"));
}

} // namespace
