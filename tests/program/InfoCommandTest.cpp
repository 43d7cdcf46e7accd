/*
 * Runs the info command of the built program as a child process and checks its exit code, the JSON
 * on standard output and the reason on standard error. Pagora() starts the program and gathers
 * what it leaves behind; Summary() parses the output after a test has seen exit code 0. The tests
 * read a project with Windows paths and the sample album, then try paths that are no project,
 * which must give 1, and wrong argument counts, which must give 2.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the built program, as a user would. A run ended by a signal is told
// apart from one that exited, so that a crash can never pass for a refusal.
struct ProgramRun {
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun Pagora(const QStringList &args)
{
    ProgramRun run;
    QProcess process;
    process.start(PAGORA_BIN_DIR "/pagora", args);
    // Also false when the program could not be started. The run then keeps its exit code of -1,
    // which no test expects.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "pagora did not run: " << process.errorString().toStdString();
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    // QProcess gives a meaningful exit code only after a normal exit.
    run.exitCode = run.crashed ? -1 : process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QJsonObject Summary(const ProgramRun &run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return document.object();
}

TEST(InfoCommand, SummarisesAProjectWrittenOnWindows)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.path() + "/Trip/";
    for (const char *sub : {"Photos", "Pages", "Publish"})
        ASSERT_TRUE(QDir().mkpath(folder + sub));
    ASSERT_TRUE(QFile::copy(PAGORA_TEST_DATA "/project/windows_written_utf16_backslashes.kst",
                            folder + "Trip.kst"));

    // A relative path works like an absolute one.
    const QString before = QDir::currentPath();
    // The child inherits the working folder, but the setting belongs to the whole test process. It
    // is put back before the next ASSERT, because a failure there returns at once and would leave
    // later tests in a folder that is deleted with temp.
    QDir::setCurrent(temp.path());
    const ProgramRun run = Pagora({"info", "Trip/Trip.kst"});
    QDir::setCurrent(before);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject summary = Summary(run);

    // keys() is sorted, so the expected list is in alphabetical order and a new key has to go in
    // at its place. Comparing whole lists catches an added key as well as a missing one.
    QStringList keys = summary.keys();
    keys.removeAll("pages"); // the page collection's part
    EXPECT_EQ(keys, QStringList({"backgroundColor", "frameColor", "frameSize", "name",
                                 "pageHeight", "pageWidth", "panelMargin", "photos",
                                 "projectFile", "projectFolder", "publishLocation"}));
    EXPECT_EQ(summary["name"].toString(), "Trip");
    EXPECT_EQ(summary["projectFile"].toString(), folder + "Trip.kst");
    EXPECT_EQ(summary["projectFolder"].toString(), folder);
    EXPECT_EQ(summary["pageWidth"].toInt(), 800);
    EXPECT_EQ(summary["pageHeight"].toInt(), 600);
    EXPECT_EQ(summary["panelMargin"].toInt(), 4);
    EXPECT_EQ(summary["frameSize"].toInt(), 10);
    EXPECT_EQ(summary["backgroundColor"].toString(), "#FF0000FF");
    EXPECT_EQ(summary["frameColor"].toString(), "#FFFFFFFF");
    EXPECT_EQ(summary["publishLocation"].toString(), folder + "Publish/");
    // Photos inside the project come out as absolute paths with forward slashes, while the one on
    // another drive keeps its Windows form.
    EXPECT_EQ(summary["photos"].toArray(),
              QJsonArray({folder + "Photos/Summer/beach.jpg", folder + "Photos/E/sunset.jpg",
                          "D:\\Pictures\\family.jpg"}));

    // The pages come through with their panels, photos and notes.
    const QJsonArray pages = summary["pages"].toArray();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0]["layoutId"].toInt(), 2);
    const QJsonArray panels = pages[0]["panels"].toArray();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0]["photo"].toString(), folder + "Photos/Summer/beach.jpg");
    EXPECT_EQ(panels[1]["photo"].toString(), folder + "Photos/E/sunset.jpg");
    EXPECT_EQ(pages[0]["widgets"].toArray().at(0)["text"].toString(), "Sand & sea, 2009");
    EXPECT_TRUE(pages[1]["panels"].toArray().isEmpty());
}

TEST(InfoCommand, RefusesWhatIsNotAProject)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString loose = temp.path() + "/loose.kst";
    QFile file(loose);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This file exists and can be read, so it cannot be refused for being missing. The other two
    // paths are a missing file and a folder.
    file.write("<KestrineSolution/>");
    file.close();

    for (const QString &path : {loose, temp.path() + "/missing.kst", temp.path()}) {
        SCOPED_TRACE(path.toStdString());
        const ProgramRun run = Pagora({"info", path});
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 1);
        // Nothing goes to standard output on a refusal, so a reader of the JSON cannot take a part
        // of it for a summary.
        EXPECT_TRUE(run.out.isEmpty());
        // One line says why (Qt may add warnings of its own about the
        // environment).
        int reasons = 0;
        for (const QByteArray &line : run.err.split('\n'))
            reasons += line.startsWith("pagora info: ") ? 1 : 0;
        EXPECT_EQ(reasons, 1) << run.err.toStdString();
    }

    // A wrong number of arguments.
    for (const QStringList &args : {QStringList{"info"}, QStringList{"info", loose, loose}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramRun run = Pagora(args);
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(InfoCommand, TheSampleAlbumIsAProject)
{
    const QString sample = PAGORA_BIN_DIR "/../samples/Holiday/Holiday.kst";
    // The album is made by a build target of its own, so it can be absent although the program is
    // built.
    ASSERT_TRUE(QFile::exists(sample)) << "build the sample_album target first";
    const ProgramRun run = Pagora({"info", sample});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject summary = Summary(run);
    EXPECT_EQ(summary["name"].toString(), "Holiday");
    const QJsonArray photos = summary["photos"].toArray();
    EXPECT_EQ(photos.size(), 8);
    // Each page keeps the snapshot file the sample was written with.
    const QJsonArray pages = summary["pages"].toArray();
    EXPECT_EQ(pages.size(), 4);
    for (const QJsonValue &page : pages) {
        const QString file = page["file"].toString();
        // The project folder is given with a slash at its end, so "Pages/" is appended without
        // another.
        EXPECT_TRUE(file.startsWith(summary["projectFolder"].toString() + "Pages/"));
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
    for (const QJsonValue &photo : photos)
        EXPECT_TRUE(QFile::exists(photo.toString())) << photo.toString().toStdString();
}

} // namespace
