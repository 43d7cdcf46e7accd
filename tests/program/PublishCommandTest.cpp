// `pagora publish` run as a user runs it: the four output types of a small
// album and of the bundled sample, the errors a user meets, and a published
// book opened in a real browser.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "tests/support/CopyFolder.h"
#include "tests/support/HeifFixture.h"

namespace {

// Starts the built program's publish command as a child process on a throwaway copy of an album,
// then judges the run by its exit status, its two output streams and the files it leaves on disk.
// The fixture lays out the copy before a test's body starts, one helper runs the command and
// returns what it printed, and the folder listings of the result are compared with the expected
// names. Where a test needs different album content, it rewrites the copied project file as text
// before the run. Temporary files are sent to a folder of their own, so that leftovers can be
// noticed.
struct CommandRun {
    // Stays -1 unless the process ended normally, so a crash cannot pass for the statuses 0, 1 and
    // 2 that the tests expect.
    int status = -1;
    QString out;
    QString err;
};

// GoogleTest builds a new object of this class for each test, so no test sees the folders, edits
// or output of another.
class PublishCommandTest : public ::testing::Test {
protected:
    // A failed ASSERT in here is fatal, and GoogleTest then skips the test's body, so the tests
    // can rely on the copied album being there.
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid() && temp.isValid());
        album = work.path() + QStringLiteral("/Album/");
        // The tests rewrite Album.kst and the photos, and a run without --out publishes into the
        // project itself, so the test data has to be copied first.
        ASSERT_TRUE(CopyFolderTree(QStringLiteral(PAGORA_TEST_DATA "/publish/two_page_album"), album));
        // Git keeps no empty folders; a project has all three.
        QDir().mkpath(album + QStringLiteral("Pages"));
        QDir().mkpath(album + QStringLiteral("Publish"));
        // Only the path is set here; the folder is not created, so a run has to make it. The
        // closing slash lets tests append relative names and compare the result with the path the
        // program prints.
        out = work.path() + QStringLiteral("/out/");
    }

    // Puts "publish" in front of args, waits for the program to end and returns its status and
    // both streams. A run that fails to finish is recorded with EXPECT, so the caller still gets a
    // CommandRun and goes on to its own checks.
    CommandRun Pagora(const QStringList &args, const QList<std::pair<QString, QString>> &extraEnv = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The caller's variables go in first, so the fixed ones set below win if a test passes the
        // same name.
        for (const auto &[name, value] : extraEnv)
            env.insert(name, value);
        // Whatever the program puts in the system's temporary folder lands in temp, where a test
        // can check that nothing was left.
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        // The offscreen platform lets the program start on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The program finds its own plugins; none are pointed out to it.
        env.remove(QStringLiteral("QT_PLUGIN_PATH"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PAGORA_EXE), QStringList{QStringLiteral("publish")} + args);
        // The streams are read after the process has ended, since reading earlier could return
        // only part of the text. The limit of two minutes replaces Qt's default of 30 seconds.
        EXPECT_TRUE(process.waitForFinished(120000));
        CommandRun run;
        // Qt defines the exit code only for a normal exit, so a crash is mapped to -1 before the
        // code is looked at.
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // QTemporaryDir deletes its folder when the fixture is destroyed, which clears away the album
    // copy and the output below it.
    QTemporaryDir work;
    // Kept apart from work, so that a file found in here can only have come from a run.
    QTemporaryDir temp;
    // Ends with a slash, as out does, so file names are appended directly.
    QString album;
    QString out;
};

// Runs the four types one after another into the same location. What differs between them is in
// the table, and the checks in the loop are shared.
TEST_F(PublishCommandTest, PublishesEachOutputTypeAndSaysWhereItIs)
{
    // The files are named relative to out, while product is the path that must follow "Published:
    // " and out in the printed line. For plain images that is the folder, not a single file.
    struct Case {
        const char *type;
        QStringList extra;
        QStringList files;
        QString product;
    };
    // The PDF takes its name from the project file, so Album.kst gives PDF/Album.pdf.
    const Case cases[] = {
        {"html", {},
         {"HTML/Images/1.jpg", "HTML/Images/2.jpg", "HTML/book.html", "HTML/index.html",
          "HTML/main.swf", "HTML/setting.xml"},
         "HTML/book.html"},
        {"plain", {"--format", "png"}, {"Plain/Images/1.png", "Plain/Images/2.png"},
         "Plain/Images/"},
        {"exe", {}, {"Orvane.exe"}, "Orvane.exe"},
        {"pdf", {}, {"PDF/Album.pdf"}, "PDF/Album.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Without this the HTML and image files of earlier rounds would still be there when the
        // exe and pdf rounds compare the whole listing.
        QDir(out).removeRecursively();
        QStringList args{album + QStringLiteral("Album.kst"), QStringLiteral("--type"),
                         QLatin1String(c.type), QStringLiteral("--out"), out};
        args += c.extra;
        const CommandRun run = Pagora(args);
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        const QStringList files = FilesBelow(out);
        for (const QString &file : c.files)
            EXPECT_TRUE(files.contains(file)) << qPrintable(file);
        // An HTML book holds more than the files listed above, such as its thumbnails, so the
        // whole listing is compared just for the types that yield a single file.
        if (QLatin1String(c.type) == QLatin1String("exe") || QLatin1String(c.type) == QLatin1String("pdf")) {
            EXPECT_EQ(files, c.files) << "nothing but the program is left below the location";
        }
        EXPECT_TRUE(run.out.contains(QStringLiteral("Published: ") + out + c.product))
            << qPrintable(run.out);
        // The progress shown on standard output has to reach its end, not merely start.
        EXPECT_TRUE(run.out.contains(QStringLiteral("100%")));
        EXPECT_EQ(FilesBelow(temp.path()), QStringList());
        // The project keeps its own location: --out is for this run only.
        EXPECT_TRUE(FilesBelow(album + QStringLiteral("Publish")).isEmpty());
        if (QLatin1String(c.type) == QLatin1String("html")) {
            // Without --title the book's title is the maker's web address,
            // as in the window's publish dialog.
            QFile settings(out + QStringLiteral("HTML/setting.xml"));
            ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
            const QByteArray xml = settings.readAll();
            EXPECT_TRUE(xml.contains("<logo>https://pagora.zintu.org</logo>")) << xml.constData();
        }
    }
}

// Covers the order in which a title is chosen: the first run has no --title and must show the
// album's "Our trip", the second passes "Given", which must win over it.
TEST_F(PublishCommandTest, TheAlbumsOwnTitleIsUsedWithoutTitle)
{
    // The title the publish dialog keeps with the album.
    QFile file(album + QStringLiteral("Album.kst"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QString xml = QString::fromUtf8(bytes); // the fixture is plain ASCII
    // A replace that finds nothing changes nothing and reports no error, so the anchor is checked
    // first. Otherwise the test would run on an album without a title.
    ASSERT_TRUE(xml.contains(QStringLiteral("PublishLocation=")));
    xml.replace(QStringLiteral("PublishLocation="), QStringLiteral("PublishTitle=\"Our trip\" PublishLocation="));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml.toUtf8());
    file.close();

    // Both rounds publish to the same folder, so the second also needs the first round's
    // setting.xml to be overwritten.
    for (const auto &[extra, logo] : {std::pair<QStringList, QByteArray>{{}, "<logo>Our trip</logo>"},
                                      {{QStringLiteral("--title"), QStringLiteral("Given")}, "<logo>Given</logo>"}}) {
        const CommandRun run = Pagora(QStringList{album + QStringLiteral("Album.kst"), QStringLiteral("--type"),
                                                  QStringLiteral("html"), QStringLiteral("--out"), out} + extra);
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        QFile settings(out + QStringLiteral("HTML/setting.xml"));
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_TRUE(settings.readAll().contains(logo)) << logo.constData();
    }
}

TEST_F(PublishCommandTest, ReadingDirectionAndSharpZoomFollowTheCommandLineElseTheAlbum)
{
    // Publishes the album as HTML and returns the text of setting.xml. If the file cannot be
    // opened the result is empty, and the caller's contains() check then fails.
    auto publish = [&](const QStringList &extra) {
        const CommandRun run = Pagora(QStringList{album + QStringLiteral("Album.kst"), QStringLiteral("--type"),
                                                  QStringLiteral("html"), QStringLiteral("--out"), out} + extra);
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        QFile settings(out + QStringLiteral("HTML/setting.xml"));
        return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
    };
    // Page 1's photo with four times the pixels its panel shows; page 2's
    // with fewer than its panel.
    QImage photo(1600, 1200, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(album + QStringLiteral("Photos/Trip/a.jpg"), "JPEG", 90));
    const QString large = out + QStringLiteral("HTML/Images/2x");
    // With neither options nor album attributes the book reads left to right and large images are
    // on, which the two listings below depend on.
    EXPECT_TRUE(publish({}).contains("<righttoleft>0</righttoleft>"));
    // Both pages get a thumbnail, but only page 1 gets a large image, because page 2's photo has
    // no extra pixels to offer.
    EXPECT_EQ(FilesBelow(out + QStringLiteral("HTML/Images/thumbs")), (QStringList{"1.jpg", "2.jpg"}));
    EXPECT_EQ(FilesBelow(large), QStringList{"1.jpg"});
    // This run goes into the folder of the one before, which held 2x/1.jpg. The listing below is
    // empty only if publishing also clears away large images that are no longer wanted.
    EXPECT_TRUE(publish({QStringLiteral("--right-to-left"), QStringLiteral("--no-hidpi")})
                    .contains("<righttoleft>1</righttoleft>"));
    EXPECT_TRUE(FilesBelow(large).isEmpty()) << qPrintable(FilesBelow(large).join(' '));

    // The choices the publish dialog keeps with the album.
    QFile file(album + QStringLiteral("Album.kst"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(file.readAll());
    file.close();
    // Both attributes go in front of PublishLocation and so land on the element that carries it.
    // The next run passes no options, so its result has to come from them.
    xml.replace(QStringLiteral("PublishLocation="),
                QStringLiteral("PublishRightToLeft=\"true\" PublishLargeImages=\"false\" PublishLocation="));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml.toUtf8());
    file.close();
    EXPECT_TRUE(publish({}).contains("<righttoleft>1</righttoleft>"));
    EXPECT_TRUE(FilesBelow(large).isEmpty());

    // A switch that is given a value is refused as a mistake on the command line. The message has
    // to mention --hidpi too, although the option at fault is --right-to-left.
    const CommandRun wrong = Pagora({album + QStringLiteral("Album.kst"), QStringLiteral("--type"),
                                     QStringLiteral("html"), QStringLiteral("--right-to-left=1")});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("--hidpi"))) << qPrintable(wrong.err);
}

TEST_F(PublishCommandTest, SettingsFromTheCommandLineReachTheBook)
{
    // Three bytes are enough, because the test asks that the file be accepted and copied, not that
    // it can be played.
    QFile music(work.path() + QStringLiteral("/song.mp3"));
    ASSERT_TRUE(music.open(QIODevice::WriteOnly));
    music.write("ID3");
    music.close();
    const CommandRun run = Pagora({album + QStringLiteral("Album.kst"), QStringLiteral("--type"),
                            QStringLiteral("html"), QStringLiteral("--title"),
                            QStringLiteral("Summer & Sea"), QStringLiteral("--music"),
                            music.fileName(), QStringLiteral("--color"),
                            QStringLiteral("#FF8000")});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // Without --out the project's publish location is used.
    const QString html = album + QStringLiteral("Publish/HTML/");
    QFile settings(html + QStringLiteral("setting.xml"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray xml = settings.readAll();
    // The ampersand has to be escaped, since a bare one would make setting.xml malformed.
    EXPECT_TRUE(xml.contains("<logo>Summer &amp; Sea</logo>")) << xml.constData();
    // The width and the page count come from the album, not from the command line: two pages, each
    // 400 pixels wide.
    EXPECT_TRUE(xml.contains("<pagewidth>400</pagewidth>"));
    EXPECT_TRUE(xml.contains("<pagecount>2</pagecount>"));
    // The copy beside the book, by its own name.
    EXPECT_TRUE(xml.contains("<bgsound>song.mp3</bgsound>")) << xml.constData();
    EXPECT_TRUE(QFile::exists(html + QStringLiteral("song.mp3")));
    QFile index(html + QStringLiteral("index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // The colour was given as #FF8000 and is expected in lower case, so the program writes its own
    // form of it and not the argument's text.
    EXPECT_TRUE(index.readAll().contains("#ff8000"));
}

TEST_F(PublishCommandTest, ErrorsAreOneClearLineAndAFailingStatus)
{
    // A path below a plain file cannot be created whatever rights the user has, so the case that
    // uses it fails in the same way on any machine.
    QFile blocker(work.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString project = album + QStringLiteral("Album.kst");
    struct Case {
        QStringList args;
        int status;
        QString says;
    };
    // Status 2 stands for a mistake on the command line, 1 for a well-formed command that cannot
    // be carried out. The numeric cases lie just outside or between the allowed values: 50 is
    // below 72, 300.5 is not whole, and 11 and -1 miss the range 0 to 10. The text nan can parse
    // as a number, yet compares false with both limits, so it needs its own case. An option
    // without a value is reported as such before its name is looked up, which is why --speed gives
    // two different messages.
    const Case cases[] = {
        {{work.path() + QStringLiteral("/nothing.kst"), "--type", "html"}, 1,
         "not a Pagora project"},
        {{QStringLiteral(PAGORA_TEST_DATA "/publish/setting_12_pages_800x600.xml"), "--type",
          "html"},
         1, "not a Pagora project"},
        {{project, "--type", "html", "--out", blocker.fileName() + QStringLiteral("/x")}, 1,
         "cannot write to the folder"},
        {{project, "--type", "html", "--music", work.path() + QStringLiteral("/gone.mp3")}, 1,
         "no such music file"},
        {{project}, 2, "no output type given"},
        {{project, "--type", "svg"}, 2, "unknown output type svg (html, exe, plain or pdf)"},
        {{project, "--type", "pdf", "--dpi", "50"}, 2, "--dpi 50 is not a whole number from 72 to 1200"},
        {{project, "--type", "pdf", "--dpi", "300.5"}, 2, "--dpi 300.5 is not"},
        {{project, "--type", "pdf", "--bleed", "11"}, 2, "--bleed 11 is not a number of millimetres from 0 to 10"},
        {{project, "--type", "pdf", "--bleed", "-1"}, 2, "--bleed -1 is not"},
        {{project, "--type", "pdf", "--bleed", "nan"}, 2, "--bleed nan is not"},
        {{project, "--type", "plain", "--format", "webp"}, 2, "unknown image format webp"},
        {{project, "--type", "html", "--color", "red"}, 2, "not of the form #RRGGBB"},
        {{project, "--type", "html", "--speed"}, 2, "--speed needs a value"},
        {{project, "--type", "html", "--speed", "3"}, 2, "unknown option --speed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        const CommandRun run = Pagora(c.args);
        EXPECT_EQ(run.status, c.status);
        // Qt itself may warn about the environment first; ours is one line.
        const QStringList ours = run.err.split(QLatin1Char('\n'))
                                     .filter(QRegularExpression(QStringLiteral("^pagora publish: ")));
        // This has to be an ASSERT, because ours[0] is read next and an empty list has no such
        // element.
        ASSERT_EQ(ours.size(), 1) << qPrintable(run.err);
        EXPECT_TRUE(ours[0].contains(c.says)) << qPrintable(run.err);
        // A failed run must not also claim success on standard output.
        EXPECT_FALSE(run.out.contains(QStringLiteral("Published")));
    }
}

// The message must count both pages, so a program that gave up after the first failure and named
// just that one would not pass.
TEST_F(PublishCommandTest, PagesThatCannotBeWrittenFailTheRun)
{
    // A file where the Images folder belongs: no page image can be written.
    QDir().mkpath(out + QStringLiteral("Plain"));
    QFile blocker(out + QStringLiteral("Plain/Images"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CommandRun run = Pagora({album + QStringLiteral("Album.kst"), QStringLiteral("--type"),
                            QStringLiteral("plain"), QStringLiteral("--out"), out});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("2 of 2 pages could not be written")))
        << qPrintable(run.err);
}

TEST_F(PublishCommandTest, AViewerThatCannotBeWrittenIsToldOnce)
{
    // A folder where the movie goes: the viewer library loads but cannot
    // write it, and the pipeline's "Publish failed!" must not be said twice.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("HTML/main.swf")));
    // The folder named main.swf was made beforehand, so the path exists but cannot be opened as a
    // file for writing.
    const CommandRun run = Pagora({album + QStringLiteral("Album.kst"), QStringLiteral("--type"),
                                   QStringLiteral("html"), QStringLiteral("--out"), out});
    EXPECT_EQ(run.status, 1);
    const QStringList ours = run.err.split(QLatin1Char('\n'))
                                 .filter(QRegularExpression(QStringLiteral("^pagora publish: ")));
    ASSERT_EQ(ours.size(), 1) << qPrintable(run.err);
    // The line has to name the library and the full path of the file, so a user can see what is in
    // the way.
    EXPECT_TRUE(ours[0].contains(QStringLiteral("libtessary.so could not write ") + out
                                 + QStringLiteral("HTML/main.swf")))
        << qPrintable(run.err);
    EXPECT_FALSE(run.out.contains(QStringLiteral("Published")));
}

#ifdef PAGORA_SAMPLE_ALBUM
TEST_F(PublishCommandTest, TheSampleAlbumPublishesToEveryType)
{
    const QString sample = QStringLiteral(PAGORA_SAMPLE_ALBUM);
    ASSERT_TRUE(QFile::exists(sample)) << "build the sample album first";
    // Publishing writes into the project's folders: work on a copy.
    const QString copy = work.path() + QStringLiteral("/Sample/");
    ASSERT_TRUE(CopyFolderTree(QFileInfo(sample).absolutePath(), copy));
    const QString project = copy + QFileInfo(sample).fileName();
    // The types share one location without clearing it in between, so this also shows that they do
    // not remove each other's output.
    for (const char *type : {"html", "exe", "plain"}) {
        SCOPED_TRACE(type);
        const CommandRun run = Pagora({project, QStringLiteral("--type"), QLatin1String(type),
                                QStringLiteral("--out"), out});
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    }
    const QStringList files = FilesBelow(out);
    EXPECT_TRUE(files.contains(QStringLiteral("HTML/book.html")));
    EXPECT_TRUE(files.contains(QStringLiteral("HTML/Images/1.jpg")));
    EXPECT_TRUE(files.contains(QStringLiteral("Orvane.exe")));
    // No --format is passed, so this fixes BMP as the default for plain images.
    EXPECT_TRUE(files.contains(QStringLiteral("Plain/Images/1.bmp")));
    EXPECT_EQ(FilesBelow(temp.path()), QStringList());
}

// The sample keeps its output inside its own folder: a copy of it, published
// to the project's location, writes into the copy and never into the album
// it was copied from.
TEST_F(PublishCommandTest, TextOnPagesIsTheSameAtAnyScreenResolution)
{
    const QString sample = QStringLiteral(PAGORA_SAMPLE_ALBUM);
    ASSERT_TRUE(QFile::exists(sample)) << "build the sample album first";
    const QString copy = work.path() + QStringLiteral("/Sample/");
    ASSERT_TRUE(CopyFolderTree(QFileInfo(sample).absolutePath(), copy));
    const QString project = copy + QFileInfo(sample).fileName();
    // The cover carries the album's title note.
    for (const char *dpi : {"", "144"}) {
        // An empty dpi adds no variable and sends the output to "default"; otherwise QT_FONT_DPI
        // is set. Qt turns point sizes into pixels by this value, so at 144 text would come out
        // half as large again as at the usual 96 if the page's drawing followed the screen.
        const QList<std::pair<QString, QString>> env =
            *dpi ? QList<std::pair<QString, QString>>{{QStringLiteral("QT_FONT_DPI"), QLatin1String(dpi)}}
                 : QList<std::pair<QString, QString>>{};
        // Each round has its own folder, since the second would otherwise overwrite the image that
        // it is to be compared with.
        const CommandRun run = Pagora({project, QStringLiteral("--type"), QStringLiteral("plain"),
                                       QStringLiteral("--format"), QStringLiteral("png"), QStringLiteral("--out"),
                                       out + QLatin1String(*dpi ? dpi : "default")},
                                      env);
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    }
    const QImage plain(out + QStringLiteral("default/Plain/Images/1.png"));
    const QImage dense(out + QStringLiteral("144/Plain/Images/1.png"));
    ASSERT_FALSE(plain.isNull());
    // PNG is lossless, so the two images can be compared for exact equality. If the second one
    // failed to load, it would differ from the first and fail here too.
    EXPECT_TRUE(plain == dense) << "the cover's title differs with QT_FONT_DPI=144";
}

TEST_F(PublishCommandTest, ACopiedAlbumPublishesIntoItsOwnFolder)
{
    const QString sample = QStringLiteral(PAGORA_SAMPLE_ALBUM);
    ASSERT_TRUE(QFile::exists(sample)) << "build the sample album first";
    const QString original = QFileInfo(sample).absolutePath() + QLatin1Char('/');
    // Taken before the run, so that the last check can show that no file was added to or removed
    // from the original folder.
    const QStringList before = FilesBelow(original);
    const QString copy = work.path() + QStringLiteral("/Copied/");
    ASSERT_TRUE(CopyFolderTree(original, copy));
    // Makes sure that the project's publish folder exists in the copy, whatever the copying
    // brought along.
    QDir().mkpath(copy + QStringLiteral("Publish"));

    // Without --out the location comes from the album itself, and it has to resolve to the copy's
    // folder, not to the one the album was copied from.
    const CommandRun run = Pagora({copy + QFileInfo(sample).fileName(), QStringLiteral("--type"),
                                   QStringLiteral("plain")});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(FilesBelow(copy + QStringLiteral("Publish")).contains(QStringLiteral("Plain/Images/1.bmp")))
        << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Published: ") + copy + QStringLiteral("Publish/Plain/")))
        << qPrintable(run.out);
    EXPECT_EQ(FilesBelow(original), before);
}
#endif

TEST_F(PublishCommandTest, PublishedBookOpensInAHeadlessBrowserWithoutAScriptError)
{
    ASSERT_EQ(Pagora({album + QStringLiteral("Album.kst"), QStringLiteral("--type"),
                      QStringLiteral("html"), QStringLiteral("--out"), out})
                  .status,
              0);
    // A fresh profile keeps settings, caches and locks of another browser session out of the test.
    QTemporaryDir profile;
    QProcess browser;
    // The switches split the result over two streams: --dump-dom prints the page's final DOM on
    // standard output, while --enable-logging=stderr sends console messages to standard error. The
    // virtual time budget lets the page's timers run through 3000 ms without waiting for them in
    // real time.
    browser.start(QStringLiteral(PAGORA_CHROMIUM),
                  {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                   QStringLiteral("--disable-gpu"), QStringLiteral("--disable-background-networking"),
                   QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                   QStringLiteral("--no-first-run"),
                   QStringLiteral("--user-data-dir=") + profile.path(),
                   QStringLiteral("--enable-logging=stderr"), QStringLiteral("--v=0"),
                   QStringLiteral("--virtual-time-budget=3000"), QStringLiteral("--dump-dom"),
                   QUrl::fromLocalFile(out + QStringLiteral("HTML/book.html")).toString()});
    ASSERT_TRUE(browser.waitForFinished(120000));
    ASSERT_EQ(browser.exitCode(), 0);
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    const QString log = QString::fromUtf8(browser.readAllStandardError());
    // The first form finds messages logged at error level, the second an uncaught exception logged
    // at another level. The tail takes in the rest of the line, so a failure prints the whole
    // message.
    const QRegularExpression scriptError(
        QStringLiteral("(ERROR:CONSOLE|CONSOLE.*Uncaught)[^\n]*"));
    EXPECT_FALSE(scriptError.match(log).hasMatch()) << qPrintable(scriptError.match(log).captured());
    // The viewer ran and shows the first page image from beside it.
    EXPECT_TRUE(dom.contains(QStringLiteral("data-ready=\"true\""))) << qPrintable(dom.left(2000));
    EXPECT_TRUE(dom.contains(QStringLiteral("src=\"Images/1.jpg\"")));
}

// A phone's HEIC photo in a project is read by the plugin beside the
// program, found with no help from the environment, and lands on the page.
TEST_F(PublishCommandTest, AHeicPhotoIsPublishedOnItsPage)
{
    using namespace heif_fixture;
    // WriteHeif returns the reason for a failure, so an empty text means that the photo was
    // written.
    const QString why = WriteHeif(FourQuadrants(), album + QStringLiteral("Photos/Trip/b.heic"));
    ASSERT_TRUE(why.isEmpty()) << qPrintable(why);
    QFile project(album + QStringLiteral("Album.kst"));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    QByteArray text = project.readAll();
    project.close();
    // The project stores photo paths with backslashes. The name is checked first because a replace
    // without a match would leave the JPEG in use, and the run would then say nothing about HEIC.
    ASSERT_TRUE(text.contains("Trip\\b.jpg"));
    text.replace("Trip\\b.jpg", "Trip\\b.heic");
    ASSERT_TRUE(project.open(QIODevice::WriteOnly | QIODevice::Truncate));
    project.write(text);
    project.close();

    // PNG output adds no loss of its own, so the colours measured below differ from the photo's
    // only by its own coding and the scaling onto the page.
    const CommandRun run = Pagora({album + QStringLiteral("Album.kst"), QStringLiteral("--type"),
                                   QStringLiteral("plain"), QStringLiteral("--format"), QStringLiteral("png"),
                                   QStringLiteral("--out"), out});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // The second page is one panel over the whole 400 x 300 page, which has
    // the photo's shape: its four quadrants lie where the photo has them.
    const QImage page(out + QStringLiteral("Plain/Images/2.png"));
    // The sampling points below are worked out from the page's size, so a wrong size ends the test
    // before they are used.
    ASSERT_EQ(page.size(), QSize(400, 300));
    // Allows 24 steps either way in each channel, so an expected 200 accepts 176 to 224. An exact
    // match cannot be asked of a photo that was coded and scaled.
    auto near = [](QRgb actual, QRgb expected) {
        return std::abs(qRed(actual) - qRed(expected)) <= 24 && std::abs(qGreen(actual) - qGreen(expected)) <= 24
               && std::abs(qBlue(actual) - qBlue(expected)) <= 24;
    };
    // EXPECT_PRED2 prints both colours when the check fails, which a plain EXPECT_TRUE would not.
    EXPECT_PRED2(near, page.pixel(TopLeftCentre(page.size())), kTopLeft);
    EXPECT_PRED2(near, page.pixel(TopRightCentre(page.size())), kTopRight);
    EXPECT_PRED2(near, page.pixel(BottomRightCentre(page.size())), kBottomRight);
    EXPECT_PRED2(near, page.pixel(BottomLeftCentre(page.size())), kBottomLeft);
}

} // namespace
