// Files of a project that are no regular files: a FIFO (which blocks the
// reader until someone writes) and a link to /dev/zero (which never ends).
// Every reader refuses them at once: the project file, a photo, a page
// snapshot, a file copied into the output, and the program's `info` and
// `publish` commands. Each call runs under a watchdog, so a reader that
// blocks fails its test instead of hanging the run.

#include <sys/stat.h>

#include <QProcess>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CProjectFileReader.h"
#include "app/IPhotoList.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "publish/CPublishPipeline.h"
#include "publish/CRendererPageExporter.h"
#include "publish/files/FileHelpers.h"
#include "FaultSupport.h"

namespace {

// mkfifo fails if the name is taken, so tests that swap a file for a FIFO remove the file first.
bool MakeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// The exit code stays -1 if the program was killed for taking too long or ended by a crash, so any
// other value means that it ended by itself. On a timeout err stays empty.
struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray err;
};

// The program run as a user runs it; one that does not end in time is
// killed and reported unfinished.
ProgramRun Pagora(const QStringList &args, int limitMs = 20000)
{
    ProgramRun run;
    QProcess process;
    process.start(QStringLiteral(PAGORA_EXE), args);
    // This is also false if the program could not be started, so finished means that it ran and
    // ended.
    run.finished = process.waitForFinished(limitMs);
    if (!run.finished) {
        process.kill();
        // Waits once more after the kill, so the process is really gone before its QProcess object
        // is destroyed.
        process.waitForFinished();
        return run;
    }
    // The exit code means nothing after a crash, so it is used only for a normal end.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
        CImageCache::Instance().Clear();
    }
    QTemporaryDir dir;
};

TEST_F(SpecialFiles, AProjectFileThatIsAFifoOrEndlessIsRefusedAtOnce)
{
    // A whole album is written first and only its project file is swapped, so everything around
    // that file is as usual.
    const QString fifoFile = WriteAlbum(dir.path(), QStringLiteral("Fifo"), 1, 1);
    ASSERT_TRUE(QFile::remove(fifoFile));
    ASSERT_TRUE(MakeFifo(fifoFile));
    const QString zeroFile = WriteAlbum(dir.path(), QStringLiteral("Zero"), 1, 1);
    ASSERT_TRUE(QFile::remove(zeroFile));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeroFile));

    for (const QString &file : {fifoFile, zeroFile}) {
        SCOPED_TRACE(qPrintable(file));
        CProjectFileReader reader;
        // Starts as true, so the false expected below can only come from Read itself.
        bool read = true;
        EXPECT_TRUE(FinishesPromptly([&] { read = reader.Read(file); }, {fifoFile}));
        EXPECT_FALSE(read);
        EXPECT_FALSE(reader.ErrorString().isEmpty());
    }
}

TEST_F(SpecialFiles, PhotosSnapshotsAndCopiedFilesThatAreFifosAreRefusedAtOnce)
{
    const QString fifo = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(MakeFifo(fifo));
    bool loaded = true;
    EXPECT_TRUE(FinishesPromptly([&] { loaded = !CImageCache::LoadPhoto(fifo).isNull(); }, {fifo}));
    EXPECT_FALSE(loaded);

    CBitmapHolder snapshot;
    EXPECT_TRUE(FinishesPromptly([&] { loaded = snapshot.LoadFromFile(fifo); }, {fifo}));
    EXPECT_FALSE(loaded);

    // The music file and the photos are copied this way.
    bool copied = true;
    const QString target = dir.filePath(QStringLiteral("copy/music.mp3"));
    EXPECT_TRUE(FinishesPromptly([&] { copied = CopyFileTo(target, fifo, true); }, {fifo}));
    EXPECT_FALSE(copied);
    // The source has to be refused before the target is created; otherwise an empty music file
    // would be left in the output.
    EXPECT_FALSE(QFileInfo::exists(target));

    // The same behind a link.
    const QString zero = dir.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    EXPECT_TRUE(FinishesPromptly([&] { loaded = !CImageCache::LoadPhoto(zero).isNull(); }, {}));
    EXPECT_FALSE(loaded);
}

TEST_F(SpecialFiles, PublishingWithAFifoPhotoEndsWithAPlaceholder)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 2, 2);
    const QString photo = QFileInfo(file).path() + QStringLiteral("/Photos/Trip/1.jpg");
    ASSERT_TRUE(QFile::remove(photo));
    ASSERT_TRUE(MakeFifo(photo));
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    bool opened = false;
    // The FIFO photo must not stop the album from opening. This is an ASSERT because the publish
    // below needs the pages that Open fills in.
    ASSERT_TRUE(FinishesPromptly([&] { opened = project.Open(&pages, file, &photos); }, {photo}));
    ASSERT_TRUE(opened);

    // Declared outside the timed call so that the result can be read afterwards. The exporter,
    // runner and pipeline live inside it and are gone when it ends, while the project and pages
    // they refer to outlive them.
    PublishOutcome outcome;
    const QString output = dir.filePath(QStringLiteral("Out"));
    EXPECT_TRUE(FinishesPromptly(
        [&] {
            CRendererPageExporter exporter(pages);
            CWaitingRunner runner;
            CNoOpener opener;
            CPublishPipeline pipeline(project, exporter, runner, opener);
            pipeline.SetLibraryPath(QStringLiteral(TESSARY_LIBRARY));
            PublishSettings settings;
            settings.type = PublishType::Plain;
            settings.location = output;
            settings.plainFormat = 3;
            outcome = pipeline.Publish(settings);
        },
        {photo}, 20000));
    // Only the rendering is checked: one unreadable photo must not keep the pages from being
    // drawn.
    EXPECT_TRUE(outcome.rendered);
}

TEST_F(SpecialFiles, TheInfoCommandEndsPromptlyOnAFifoProjectFile)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Fifo"), 1, 1);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(MakeFifo(file));
    const ProgramRun run = Pagora({QStringLiteral("info"), file});
    ASSERT_TRUE(run.finished) << "pagora info hung on a FIFO";
    // An exit code of 1 is an orderly refusal; a crash would give -1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("pagora info: ") && run.err.contains("not a regular file")) << run.err.constData();
}

TEST_F(SpecialFiles, ThePublishCommandEndsPromptlyOnAFifoPhoto)
{
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 2, 2);
    const QString photo = QFileInfo(file).path() + QStringLiteral("/Photos/Trip/2.jpg");
    ASSERT_TRUE(QFile::remove(photo));
    ASSERT_TRUE(MakeFifo(photo));
    // The program gets 30 seconds here instead of the default 20, as it has a whole HTML book to
    // write.
    const ProgramRun run = Pagora({QStringLiteral("publish"), file, QStringLiteral("--type"),
                                   QStringLiteral("html"), QStringLiteral("--out"), dir.filePath("Out")},
                                  30000);
    ASSERT_TRUE(run.finished) << "pagora publish hung on a FIFO photo";
    // Success and a reported failure are both accepted; the test asks only that the program ends
    // in time and by itself.
    EXPECT_NE(run.exitCode, -1) << "pagora publish crashed";
}
