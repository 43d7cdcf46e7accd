// `pagora new` run as a user runs it: an album from a folder of photos
// taken out of file-name order, some sideways, then published; and the
// errors a user meets.

#include <numeric>
#include <random>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/PhotoFixtures.h"

namespace {

struct CommandRun {
    int status = -1;
    QString out;
    QString err;
};

CommandRun Pagora(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the program run on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A runtime folder of its own, so Qt has nothing to say about it on
    // stderr and the command's own line is the first.
    static QTemporaryDir runtime;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PAGORA_EXE), args);
    EXPECT_TRUE(process.waitForFinished(120000));
    CommandRun run;
    // A run ended by a crash gives -1, which matches no status the tests expect.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The photos of each page, in page order, as the project file names them
// ("Photos\day1\IMG_03.jpg" becomes "IMG_03").
QList<QStringList> PagePhotos(const QString &projectFile)
{
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The file is UTF-16: size() counts bytes while fromUtf16() wants 16-bit units, hence the
    // half.
    const QString xml = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    QList<QStringList> pages;
    // The space in the separator keeps a tag such as "<Pages>" from matching. The first piece is
    // the text before the first page and is dropped; each piece after it runs up to the next page.
    for (const QString &page : xml.split(QStringLiteral("<Page ")).mid(1)) {
        QStringList photos;
        // The first part is greedy and runs to the last backslash in the quotes, so the folders
        // fall away and the bare name is captured. A path without a backslash does not match.
        const QRegularExpression photo(QStringLiteral("PhotoFile=\"[^\"]*\\\\([^\\\\\"]+)\\.jpg\""));
        for (auto it = photo.globalMatch(page); it.hasNext();)
            photos.append(it.next().captured(1));
        // A page without photos still adds its empty list, so the length of the result is the
        // number of pages.
        pages.append(photos);
    }
    return pages;
}

class NewCommandTest : public ::testing::Test {
protected:
    // A failure here keeps the test body from running. Without a valid folder work.path() is
    // empty, and the paths built from it would start at the root folder.
    void SetUp() override { ASSERT_TRUE(work.isValid()); }
    QString Path(const QString &relative) const { return work.path() + QLatin1Char('/') + relative; }

    QTemporaryDir work;
};

TEST_F(NewCommandTest, AnAlbumFromAFolderHoldsEveryPhotoOnceInCaptureOrderAndPublishes)
{
    // 30 photos, portrait and landscape, in two folders; the camera's clock
    // orders them differently from their names.
    QRandomGenerator random(30);
    // minutes[i] is the place of photo i in time. The values 0 to 29 occur once each, so no two
    // photos share a time and byTime gets each slot filled once.
    QList<int> minutes(30);
    std::iota(minutes.begin(), minutes.end(), 0);
    // The seed is fixed, so a failure can be repeated. The expected order is derived from the
    // shuffled list and does not depend on a particular outcome.
    std::shuffle(minutes.begin(), minutes.end(), std::mt19937(7));
    QStringList byTime(30);
    const QDateTime start(QDate(2025, 8, 1), QTime(9, 0));
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("IMG_%1").arg(i, 2, 10, QLatin1Char('0'));
        const QSize size = random.bounded(3) == 0 ? QSize(60, 80) : QSize(80, 60);
        // Photos 0, 7, 14, 21 and 28 are stored sideways.
        const int orientation = i % 7 == 0 ? 6 : 1;
        ASSERT_TRUE(WriteFile(Path(QStringLiteral("Trip/%1/%2.jpg").arg(i < 15 ? "day1" : "day2", name)),
                              photofixtures::OrientedPhoto(orientation, size, "jpeg", start.addSecs(60 * minutes[i]))));
        // If minutes[4] is 9, IMG_04 is taken at 09:09 and must come tenth, at byTime[9].
        byTime[minutes[i]] = name;
    }
    // A file that is no photo must be passed over without failing the command.
    ASSERT_TRUE(WriteFile(Path("Trip/notes.txt"), "not a photo"));

    const CommandRun made = Pagora({"new", Path("Trip"), "--out", Path("Albums"), "--size", "1000x1000"});
    ASSERT_EQ(made.status, 0) << qPrintable(made.err);
    const QString project = Path("Albums/Trip/Trip.kst");
    EXPECT_EQ(made.out.trimmed(), project);

    const QList<QStringList> pages = PagePhotos(project);
    // Also stops the test when the project file could not be read, since PagePhotos() then returns
    // no pages.
    ASSERT_GE(pages.size(), 5);
    QStringList inPageOrder;
    for (const QStringList &page : pages) {
        // A page takes the next photos; its panels may hold them in another
        // order, so that each photo gets the panel that fits it.
        QStringList sorted = page;
        // Sorting within a page forgives the order of its panels and nothing more: a photo on the
        // wrong page still ends up in the wrong place of the joined list.
        std::sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) {
            return byTime.indexOf(a) < byTime.indexOf(b);
        });
        inPageOrder += sorted;
    }
    // One comparison covers order, missing photos and photos used twice, since the lists must also
    // have the same length.
    EXPECT_EQ(inPageOrder, byTime);

    const CommandRun published =
        Pagora({"publish", project, "--type", "plain", "--format", "png", "--out", Path("Book")});
    ASSERT_EQ(published.status, 0) << qPrintable(published.err);
    for (int i = 1; i <= pages.size(); ++i)
        EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Book/Plain/Images/%1.png").arg(i)))) << i;
    // One number past the last page must not exist, so the book has no surplus page.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Book/Plain/Images/%1.png").arg(pages.size() + 1))));
}

TEST_F(NewCommandTest, APhotoTakenSidewaysIsUprightOnThePublishedPage)
{
    for (int orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // A folder for each orientation, because the album is named after it and the command
        // refuses an album that is there already.
        const QString folder = QStringLiteral("Phone%1").arg(orientation);
        ASSERT_TRUE(WriteFile(Path(folder + QStringLiteral("/IMG_1.jpg")),
                              photofixtures::OrientedPhoto(orientation, QSize(400, 300), "jpeg")));
        // A page of the photo's shape without frame or margins: the photo
        // fills it.
        const CommandRun made = Pagora({"new", Path(folder), "--out", Path("Albums"), "--size", "400x300",
                                        "--frame", "0", "--margin", "0"});
        ASSERT_EQ(made.status, 0) << qPrintable(made.err);
        // The new command prints the path of the project file and a line end; trimmed, it is the
        // argument for publish.
        const CommandRun published = Pagora({"publish", made.out.trimmed(), "--type", "plain", "--format", "png",
                                             "--out", Path(folder + QStringLiteral("Book"))});
        ASSERT_EQ(published.status, 0) << qPrintable(published.err);
        const QImage page(Path(folder + QStringLiteral("Book/Plain/Images/1.png")));
        // A page of exactly the photo's size puts the quadrants of the photo on those of the page,
        // so HasQuadrants() can judge the page itself. A photo left sideways would have them in
        // other corners.
        ASSERT_EQ(page.size(), QSize(400, 300));
        EXPECT_TRUE(photofixtures::HasQuadrants(page));
    }
}

TEST_F(NewCommandTest, MistakesGetOneLineAndTouchNothing)
{
    ASSERT_TRUE(QDir().mkpath(Path("Empty")));
    ASSERT_TRUE(WriteFile(Path("Pics/a.jpg"), photofixtures::OrientedPhoto(1, QSize(32, 24), "jpeg")));
    // Makes the last case fail, as the album Pics exists already, and shows at the end whether
    // anything was touched.
    ASSERT_TRUE(WriteFile(Path("Albums/Pics/keep.txt"), "mine"));
    // Status 2 is for mistakes in the arguments and 1 for folders that cannot be used. The size,
    // margin and colour cases also name the existing album, so their 2 shows that the arguments
    // are judged first.
    const struct {
        QStringList args;
        int status;
        const char *says;
    } cases[] = {
        {{"new", Path("Pics")}, 2, "no output folder given"},
        {{"new", "--out", Path("Albums")}, 2, "no photo folder given"},
        {{"new", Path("Pics"), "--out", Path("Albums"), "--size", "10x10"}, 2, "page size 10x10"},
        {{"new", Path("Pics"), "--out", Path("Albums"), "--margin", "-3"}, 2, "--margin takes"},
        {{"new", Path("Pics"), "--out", Path("Albums"), "--colour", "red"}, 2, "unknown option --colour"},
        {{"new", Path("Pics"), "--out", Path("Albums"), "--name", "../up"}, 2, "not a plain file name"},
        {{"new", Path("Empty"), "--out", Path("Albums")}, 1, "no photos Pagora can read"},
        {{"new", Path("Missing"), "--out", Path("Albums")}, 1, "no such folder"},
        {{"new", Path("Pics"), "--out", Path("Albums")}, 1, "is there already"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        const CommandRun run = Pagora(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("pagora new: "))) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The commands for Empty and Missing must not leave a folder behind in Albums, and the next
    // line checks the same for files in Pics.
    EXPECT_EQ(QDir(Path("Albums")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Pics"});
    EXPECT_EQ(QDir(Path("Albums/Pics")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep.txt"});
}

} // namespace
