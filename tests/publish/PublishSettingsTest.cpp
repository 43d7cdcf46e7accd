// setting.xml and the viewer library call of a publish run.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "publish/CPublish.h"

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty file. Checks that some
// text is present then fail cleanly, but a check that text is absent would pass on a missing file,
// so it needs a positive check beside it.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The return type has to be void because ASSERT_TRUE returns from the function it stands in. A
// failed open therefore marks the test as failed but ends only this helper, and the caller runs
// on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open creates no folders, so the parents are made first; this lets tests name paths
    // such as Music/a.mp3 straight away.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test gets a fresh temporary folder with an output folder and its Images subfolder already
// in place, because WriteSettings refuses a page folder that does not exist.
class PublishSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The trailing slash is part of the value: tests append file names to it directly.
        out = temp.path() + QStringLiteral("/HTML/");
        ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("Images")));
    }

    // The defaults belong to the reference file: 12 pages at 800 x 600 are what
    // setting_12_pages_800x600.xml describes, so changing them here breaks the byte comparison.
    bool Write(CPublish &publish, int pages = 12)
    {
        return publish.WriteSettings(pages, QSize(800, 600), out + QStringLiteral("main.swf"),
                                     0xC0C0C0, out + QStringLiteral("Images"));
    }

    QTemporaryDir temp;
    QString out;
};

TEST_F(PublishSettingsTest, TwelvePageAlbumWritesTheViewerDocumentByteForByte)
{
    CPublish publish;
    publish.logo = QStringLiteral("My Album");
    ASSERT_TRUE(Write(publish));
    EXPECT_TRUE(publish.saved);
    // The whole file is compared, so a change in line ends, indentation or element order fails
    // here even if the XML still means the same.
    EXPECT_EQ(ReadAll(out + QStringLiteral("setting.xml")),
              ReadAll(QStringLiteral(PAGORA_TEST_DATA "/publish/setting_12_pages_800x600.xml")));
    // The full path was passed in; what remains afterwards is only its last part, relative to the
    // output folder.
    EXPECT_EQ(publish.pageFolder, QStringLiteral("Images"));
}

TEST_F(PublishSettingsTest, MarkupInTheLogoIsEscapedAndTextIsUtf8)
{
    CPublish publish;
    publish.logo = QStringLiteral("Tom & Jerry <3 Ærø");
    ASSERT_TRUE(Write(publish));
    const QByteArray xml = ReadAll(out + QStringLiteral("setting.xml"));
    // The expected bytes are spelled out: Æ is C3 86 and ø is C3 B8 in UTF-8. The r after \x86 is
    // no hex digit, so it ends the escape and stands for itself.
    EXPECT_TRUE(xml.contains("<logo>Tom &amp; Jerry &lt;3 \xc3\x86r\xc3\xb8</logo>")) << xml.constData();
    // EF BB BF is the UTF-8 byte order mark, which must not precede the document.
    EXPECT_FALSE(xml.startsWith("\xef\xbb\xbf"));
}

TEST_F(PublishSettingsTest, RefusesWithoutWritingAnything)
{
    struct Case {
        const char *what;
        int pages;
        QString movie;
        QString folder;
    };
    const QString movie = out + QStringLiteral("main.swf");
    const Case cases[] = {
        {"no pages", 0, movie, out + QStringLiteral("Images")},
        {"no movie path", 3, QString(), out + QStringLiteral("Images")},
        {"no page folder", 3, movie, QString()},
        {"page folder missing", 3, movie, out + QStringLiteral("Pictures")},
        {"page folder is a file", 3, movie, out + QStringLiteral("music.mp3")},
    };
    // Must exist before the loop: the last case needs a real file where a folder is expected.
    WriteFile(out + QStringLiteral("music.mp3"), "ID3");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CPublish publish;
        // The music is valid and lies outside the output folder, so a song.mp3 appearing there
        // would show that copying began before the arguments were checked.
        publish.backgroundSound = temp.path() + QStringLiteral("/song.mp3");
        WriteFile(publish.backgroundSound, "ID3");
        EXPECT_FALSE(publish.WriteSettings(c.pages, QSize(800, 600), c.movie, 0, c.folder));
        EXPECT_FALSE(publish.saved);
        EXPECT_FALSE(QFile::exists(out + QStringLiteral("setting.xml")));
        EXPECT_FALSE(QFile::exists(out + QStringLiteral("song.mp3")));
        // Nothing said, nothing to call.
        EXPECT_EQ(publish.MakeViewerFiles(), -1);
    }
}

TEST_F(PublishSettingsTest, MusicIsCopiedBesideTheSettingsUnderItsOwnName)
{
    const QString song = temp.path() + QStringLiteral("/Music/a.mp3");
    WriteFile(song, "ID3 new");
    // A stale copy under the same name must give way to the new music; a copy that stops at an
    // existing target would leave the old bytes.
    WriteFile(out + QStringLiteral("a.mp3"), "ID3 from an earlier publish");
    CPublish publish;
    publish.backgroundSound = song;
    ASSERT_TRUE(Write(publish));
    EXPECT_EQ(ReadAll(out + QStringLiteral("a.mp3")), QByteArray("ID3 new"));
    // Named relative to the book: where the music came from stays here.
    const QByteArray xml = ReadAll(out + QStringLiteral("setting.xml"));
    EXPECT_TRUE(xml.contains("<bgsound>a.mp3</bgsound>")) << xml.constData();
    EXPECT_FALSE(xml.contains(temp.path().toUtf8())) << xml.constData();
}

TEST_F(PublishSettingsTest, MusicThatIsNoFileIsNamedButNotCopied)
{
    // The first path is a folder and the second does not exist. Neither makes the call fail.
    for (const QString &music : {temp.path() + QStringLiteral("/Music"),
                                 temp.path() + QStringLiteral("/gone.mp3")}) {
        SCOPED_TRACE(qPrintable(music));
        QDir().mkpath(temp.path() + QStringLiteral("/Music"));
        CPublish publish;
        publish.backgroundSound = music;
        ASSERT_TRUE(Write(publish));
        EXPECT_TRUE(ReadAll(out + QStringLiteral("setting.xml"))
                        .contains("<bgsound>" + QFileInfo(music).fileName().toUtf8() + "</bgsound>"));
        // Only files are listed, so the Images folder does not count; any extra name would be a
        // copy that should not have been made.
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("setting.xml")});
    }
}

TEST_F(PublishSettingsTest, MusicAlreadyInTheOutputFolderSurvives)
{
    // Choosing the copy of an earlier publish must not delete it.
    const QString song = out + QStringLiteral("a.mp3");
    // Source and target are the same path here, so clearing the target before copying would
    // destroy the only copy.
    WriteFile(song, "ID3");
    CPublish publish;
    publish.backgroundSound = song;
    ASSERT_TRUE(Write(publish));
    EXPECT_EQ(ReadAll(song), QByteArray("ID3"));
}

TEST_F(PublishSettingsTest, SettingsThatCannotBeCreatedFail)
{
    // A folder in the way stands for any file that cannot be opened for
    // writing (permissions do not stop root, who runs CI).
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("setting.xml")));
    CPublish publish;
    EXPECT_FALSE(Write(publish));
    EXPECT_FALSE(publish.saved);
    EXPECT_EQ(publish.MakeViewerFiles(), -1);
}

TEST_F(PublishSettingsTest, MissingLibraryGivesMinusOneAndKeepsTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    for (const QString &library : {temp.path() + QStringLiteral("/libtessary.so"),
                                   QStringLiteral("libtessary.so")}) {
        SCOPED_TRACE(qPrintable(library));
        CPublish publish;
        // MakeViewerFiles also gives -1 when no settings were written, so this has to succeed for
        // the -1 below to speak for the library.
        ASSERT_TRUE(Write(publish));
        publish.SetLibraryPath(library);
        EXPECT_EQ(publish.MakeViewerFiles(), -1);
        EXPECT_FALSE(publish.LibraryError().isEmpty());
        EXPECT_EQ(QDir::currentPath(), before);
    }
}

TEST_F(PublishSettingsTest, ViewerLibraryWritesTheBrowserFilesIntoTheOutputFolder)
{
    const QString library = QStringLiteral(TESSARY_LIBRARY);
    ASSERT_TRUE(QFile::exists(library)) << "build the tessary target first";
    const QString before = QDir::currentPath();
    CPublish publish;
    // Red sits in the lowest byte of the colour: 0x000000FF must come out as #ff0000 in
    // index.html. A grey such as 0xC0C0C0 reads the same both ways and would hide swapped bytes.
    ASSERT_TRUE(publish.WriteSettings(2, QSize(800, 600), out + QStringLiteral("main.swf"),
                                      0x000000FF, out + QStringLiteral("Images")));
    publish.SetLibraryPath(library);
    EXPECT_EQ(publish.MakeViewerFiles(), 0) << qPrintable(publish.LibraryError());
    EXPECT_GT(QFileInfo(out + QStringLiteral("main.swf")).size(), 0);
    EXPECT_TRUE(ReadAll(out + QStringLiteral("index.html")).contains("#ff0000"));
    EXPECT_EQ(QDir::currentPath(), before);
}

} // namespace
