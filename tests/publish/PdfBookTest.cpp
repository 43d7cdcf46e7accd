// The PDF book: pages added by several workers in any order come out in
// page order at their own sizes; photos go in with the pixels the page
// shows them at and never more than they have; a cancelled run leaves no
// PDF and no temporary file, and the last whole PDF stays.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/IPhotoList.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"
#include "publish/CPdfBook.h"
#include "publish/CPublishPipeline.h"
#include "publish/CRendererPageExporter.h"
#include "tests/publish/PublishTestSupport.h"

namespace {

// Builds small albums, publishes them as PDF and inspects the result with poppler's command line
// tools. The free helpers run those tools and turn their text into page sizes, image sizes and
// file lists. The fixture holds a project, its pages and the recording opener and prompt, and its
// Publish sends them through the whole pipeline; one test drives CPdfBook directly to control the
// order in which pages arrive. Geometry is checked in inches, points and pixels, so most expected
// values come from a page size and a dpi.
void EnsureApplication()
{
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they must
    // outlast this call. The application is not deleted here and serves the later tests as well.
    static int argc = 1;
    static char name[] = "test_publish";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

// Runs the tool to its end, for at most 60 seconds, and returns its standard output. A missing
// tool or a bad exit code is recorded as a failure but does not stop the test, so callers may go
// on with empty text.
QString Poppler(const char *tool, const QStringList &args)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(tool));
    EXPECT_FALSE(path.isEmpty()) << tool << " (poppler-utils) is not installed";
    QProcess process;
    process.start(path, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << tool << ": " << process.readAllStandardError().constData();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<QSizeF> PageSizes(const QString &pdf)
{
    // With a page range pdfinfo prints one size row per page instead of a single one for the
    // document. Pages past 999 would not be listed.
    const QString info = Poppler("pdfinfo", {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("999"), pdf});
    QList<QSizeF> sizes;
    // A row such as "Page    1 size: 288 x 144 pts" gives 288 and 144. The multiline option lets ^
    // match at each row and not just at the start of the text.
    static const QRegularExpression line(QStringLiteral("^Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sizes.append(QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()));
    }
    return sizes;
}

// Width x height of every image pdfimages lists.
QList<QSize> ImageSizes(const QString &pdf)
{
    QList<QSize> sizes;
    // The first two rows are the column titles and a rule. Width and height are the fourth and
    // fifth columns, and the empty row after the last newline is dropped by the cell count.
    for (const QString &row : Poppler("pdfimages", {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n')).mid(2)) {
        const QStringList cells = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cells.size() >= 5)
            sizes.append(QSize(cells[3].toInt(), cells[4].toInt()));
    }
    return sizes;
}

// Paths relative to folder, sorted so they can be compared with a fixed list. Hidden files count,
// which exposes leftover temporary files; empty folders do not show.
QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// One panel over the whole page inside the frame.
std::unique_ptr<CLayout> WholePageLayout()
{
    auto layout = std::make_unique<CLayout>();
    auto panel = std::make_unique<CPanelGeometry>();
    panel->SetAttribute(QStringLiteral("left"), QStringLiteral("0"));
    panel->SetAttribute(QStringLiteral("top"), QStringLiteral("0"));
    panel->SetAttribute(QStringLiteral("width"), QStringLiteral("1"));
    panel->SetAttribute(QStringLiteral("height"), QStringLiteral("1"));
    layout->AppendPanel(std::move(panel));
    return layout;
}

class PdfBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(project.Create(dir.path(), QStringLiteral("Trip")));
        out = dir.path() + QStringLiteral("/Out/");
        QDir().mkpath(out);
    }
    // The pages go while the owner and project they were made with still exist. The image cache is
    // shared by the whole process, so its photos would otherwise carry over into the next test.
    void TearDown() override
    {
        collection.DeleteAll(false);
        CImageCache::Instance().Clear();
    }

    // A page of size in colour, showing photo (none when empty) over all of it.
    void AddPage(const QSize &size, quint32 colour, const QString &photo = QString())
    {
        const std::unique_ptr<CLayout> layout = WholePageLayout();
        CPageItem::Settings settings;
        settings.pageSize = size;
        settings.backgroundColor = colour;
        // The photo reaches the page's edges.
        settings.frameSize = 0;
        settings.margin = 0;
        // Each page needs a path of its own, which is also the key handed to the owner before the
        // page is inserted.
        const QString path = project.NewPagePath();
        owner.AppendKey(path);
        std::unique_ptr<CPageItem> page = CPageItem::Create(layout.get(), &owner, &project, path, QSize(), settings);
        if (!photo.isEmpty())
            page->Layout().PanelAt(0)->SetPhoto(photo);
        // The page is moved away here, so its photo has to be set before this line.
        ASSERT_TRUE(collection.Insert(std::move(page)));
    }

    // Red grows with x and green with y, so the picture has detail throughout. In a photo 200 wide
    // the last column has red 199 * 255 / 200 = 253.
    QString Photo(const QString &name, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
        const QString path = project.PhotosFolder() + name;
        EXPECT_TRUE(image.save(path, "JPEG", 95));
        return path;
    }

    // The exporter is made for two threads and declared before the pipeline that refers to it, so
    // it outlives it. Opened files and prompts land in the fixture's recorders, which keep their
    // entries across calls within a test.
    PublishOutcome Publish(CTestRunner &runner, int dpi = 300, double bleedMm = 0)
    {
        CRendererPageExporter exporter(collection, 2);
        CPublishPipeline pipeline(project, exporter, runner, opener);
        PublishSettings settings;
        settings.type = PublishType::Pdf;
        settings.location = out;
        settings.pdfDpi = dpi;
        settings.pdfBleedMm = bleedMm;
        return pipeline.Publish(settings);
    }

    QTemporaryDir dir;
    CKestrineProject project;
    CPlainPageOwner owner;
    // Declared after owner, whose address it takes, so it is destroyed first.
    CPageCollection collection{&owner};
    QString out;
    CRecordingOpener opener;
    CRecordingPrompt prompt;
};

TEST(PdfBookSheetTest, TheSheetIsThePagesPrintedSizeWithRoomForBleedAndMarks)
{
    struct Case {
        QSize pixels;
        int dpi;
        double bleedMm;
        QSizeF inches;
    };
    // Without bleed the sheet is just pixels over dpi: 1200 x 900 at 150 is 8 x 6 inches. With
    // bleed, both sides of each dimension grow by 3 + 1 + 5 = 9 mm, which adds 18 / 25.4 inches to
    // the 4 x 3 page.
    const Case cases[] = {
        {QSize(3508, 2480), 300, 0, QSizeF(3508 / 300.0, 2480 / 300.0)}, // A4 landscape
        {QSize(1200, 900), 150, 0, QSizeF(8, 6)},
        // 3 mm of bleed, 1 mm of gap and 5 mm of crop mark on each side.
        {QSize(1200, 900), 300, 3, QSizeF(4 + 18 / 25.4, 3 + 18 / 25.4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        const QSizeF sheet = CPdfBook::SheetInches(c.pixels, c.dpi, c.bleedMm);
        EXPECT_NEAR(sheet.width(), c.inches.width(), 1e-9);
        EXPECT_NEAR(sheet.height(), c.inches.height(), 1e-9);
    }
    // 25.4 mm is one inch, hence 300 pixels at 300 dpi.
    EXPECT_NEAR(CPdfBook::PixelsOfMm(25.4, 300), 300, 1e-9);
}

TEST_F(PdfBookTest, PagesAddedByManyWorkersInAnyOrderComeOutInPageOrderAtTheirSizes)
{
    // The first and last pages share a size, so only their colours show whether those two were
    // swapped.
    const QList<std::pair<QSize, QRgb>> pages = {
        {QSize(600, 300), qRgb(255, 0, 0)}, {QSize(300, 600), qRgb(0, 160, 0)},
        {QSize(450, 450), qRgb(0, 0, 255)}, {QSize(600, 300), qRgb(255, 255, 0)},
    };
    for (const auto &[size, colour] : pages)
        AddPage(size, colour);
    const QString path = out + QStringLiteral("Book.pdf");
    CPdfBook book(path, CPdfBook::Options{150, 0, QStringLiteral("Book")});
    ASSERT_TRUE(book.Open());
    // The page pointers are collected up front, so the workers index a fixed vector and do not
    // walk the collection.
    std::vector<CPageItem *> items;
    for (CPageItem *page : collection.PagesInListOrder())
        items.push_back(page);
    // The last page first, each from a thread of its own.
    std::atomic<int> drawn{0};
    std::vector<std::thread> workers;
    for (int index = int(items.size()) - 1; index >= 0; --index) {
        // index is captured by value because the loop goes on changing it while the thread runs.
        workers.emplace_back([&, index] { drawn += book.AddPage(index, items[size_t(index)]) ? 1 : 0; });
        // The pause makes it likely that the pages arrive last to first. The expected result is
        // the same for whichever order really happens.
        QThread::msleep(20);
    }
    // Every worker must be done before the count is read and the book is finished.
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(drawn.load(), 4);
    EXPECT_TRUE(QFile::exists(path) == false) << "the PDF shows only once it is whole";
    ASSERT_TRUE(book.Finish()) << qPrintable(book.ErrorString());
    EXPECT_EQ(FilesBelow(out), QStringList{QStringLiteral("Book.pdf")});

    const QList<QSizeF> sizes = PageSizes(path);
    ASSERT_EQ(sizes.size(), pages.size());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        // A point is 1/72 inch: 600 pixels at 150 dpi are 4 inches, or 288 points.
        EXPECT_NEAR(sizes[i].width(), pages[i].first.width() / 150.0 * 72, 1.0);
        EXPECT_NEAR(sizes[i].height(), pages[i].first.height() / 150.0 * 72, 1.0);
        const QString raster = dir.path() + QStringLiteral("/page%1").arg(i);
        // Poppler counts pages from 1 while i starts at 0. With -singlefile no page number is
        // added to the name, so the picture is found at raster plus ".png". At 20 per inch the 600
        // x 300 page comes out about 80 x 40 pixels.
        Poppler("pdftoppm", {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-f"), QString::number(i + 1),
                             QStringLiteral("-l"), QString::number(i + 1), QStringLiteral("-png"),
                             QStringLiteral("-singlefile"), path, raster});
        const QImage image(raster + QStringLiteral(".png"));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), pages[i].second);
    }
}

TEST_F(PdfBookTest, PhotosGoInWithThePixelsThePageShowsNeverMoreThanTheirOwn)
{
    // A photo with four times the page's pixels, and one smaller than it.
    AddPage(QSize(400, 300), 0xFFFFFFFF, Photo(QStringLiteral("large.jpg"), QSize(1600, 1200)));
    AddPage(QSize(400, 300), 0xFFFFFFFF, Photo(QStringLiteral("small.jpg"), QSize(200, 150)));
    CTestRunner runner;
    const PublishOutcome outcome = Publish(runner);
    ASSERT_TRUE(outcome.complete) << qPrintable(outcome.error);
    // The file is named after the project and goes into a PDF folder below the publish location.
    EXPECT_EQ(outcome.product, out + QStringLiteral("PDF/Trip.pdf"));
    EXPECT_EQ(opener.opened, QStringList{outcome.product});
    const QList<QSize> images = ImageSizes(outcome.product);
    ASSERT_EQ(images.size(), 2);
    // The panel's pixels, give or take the edge a drawing rounds.
    EXPECT_NEAR(images[0].width(), 400, 2);
    EXPECT_NEAR(images[0].height(), 300, 2);
    // Only an upper bound: the 200 x 150 photo must not be scaled up to the 400 x 300 panel before
    // it is stored.
    EXPECT_LE(images[1].width(), 202);
    EXPECT_LE(images[1].height(), 152);
}

TEST_F(PdfBookTest, APhotoAtThePagesEdgeRunsOnIntoTheBleedWithItsOwnPixelsOrItsEdge)
{
    // A panorama on a 400 x 300 page shows its middle third: green beyond
    // it on the left, yellow on the right; what is shown is red over blue,
    // so the top and bottom have no more photo to show.
    QImage panorama(1200, 300, QImage::Format_RGB32);
    // The photo is exactly as high as the page, so it is cropped only at the sides: (1200 - 400) /
    // 2 = 400 columns each. Columns 400 to 799 are therefore shown.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 1200; ++x)
            panorama.setPixel(x, y, x < 400 ? qRgb(0, 200, 0) : x >= 800 ? qRgb(250, 230, 0)
                                    : y < 150 ? qRgb(220, 0, 0) : qRgb(0, 0, 220));
    const QString path = project.PhotosFolder() + QStringLiteral("panorama.png");
    ASSERT_TRUE(panorama.save(path));
    AddPage(QSize(400, 300), 0xFFFFFFFF, path);
    CTestRunner runner;
    // At 100 dpi the page is 4 x 3 inches, and the 4 mm of bleed add 4 + 1 + 5 = 10 mm to each
    // side of the sheet.
    const PublishOutcome outcome = Publish(runner, 100, 4);
    ASSERT_TRUE(outcome.complete) << qPrintable(outcome.error);
    const QString raster = dir.path() + QStringLiteral("/sheet");
    Poppler("pdftoppm", {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), outcome.product, raster});
    const QImage sheet(raster + QStringLiteral(".png"));
    ASSERT_FALSE(sheet.isNull());
    // At 100 per inch: 4 mm of bleed, and 10 mm from the sheet's edge to the page.
    const int bleed = int(4 / 25.4 * 100);
    // Both values are cut to whole pixels, bleed to 15 and trim to 39. The sheet is then expected
    // near 478 wide, and the tolerance of 2 takes up the lost fractions.
    const int trim = int(10 / 25.4 * 100);
    ASSERT_NEAR(sheet.width(), 400 + 2 * trim, 2);
    // Allows each channel to be off by less than 40, far below the difference between the colours
    // tested here.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40
               && std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    // The row where red meets blue at half the page's height. The side spots keep 40 pixels away
    // from it.
    const int middle = trim + 150;
    struct Spot {
        const char *where;
        QPoint at;
        QRgb colour;
    };
    // Bleed spots sit in the middle of their strip: the left one is at x = 39 - 7 = 32, between
    // the bleed's edge at 24 and the page at 39. The paper spot lies 3 pixels outside the bleed in
    // both directions, at 21.
    const Spot spots[] = {
        {"left bleed: the photo's own green", QPoint(trim - bleed / 2, middle - 40), qRgb(0, 200, 0)},
        {"right bleed: the photo's own yellow", QPoint(trim + 400 + bleed / 2, middle + 40), qRgb(250, 230, 0)},
        {"top bleed: the red edge drawn out", QPoint(trim + 200, trim - bleed / 2), qRgb(220, 0, 0)},
        {"bottom bleed: the blue edge drawn out", QPoint(trim + 200, trim + 300 + bleed / 2), qRgb(0, 0, 220)},
        {"the page as it is", QPoint(trim + 10, trim + 10), qRgb(220, 0, 0)},
        {"beyond the bleed: paper", QPoint(trim - bleed - 3, trim - bleed - 3), qRgb(255, 255, 255)},
    };
    for (const Spot &spot : spots) {
        SCOPED_TRACE(spot.where);
        const QRgb seen = sheet.pixel(spot.at);
        EXPECT_TRUE(near(seen, spot.colour)) << std::hex << seen;
    }
}

TEST_F(PdfBookTest, ACancelledRunLeavesNoPdfAndTheLastWholeOneStays)
{
    // Six pages leave work undone when the second run is cancelled after its first page.
    for (int i = 0; i < 6; ++i)
        AddPage(QSize(800, 600), 0xFF336699, Photo(QStringLiteral("p%1.jpg").arg(i), QSize(1600, 1200)));
    CTestRunner whole;
    const PublishOutcome first = Publish(whole);
    ASSERT_TRUE(first.complete) << qPrintable(first.error);
    QFile earlier(first.product);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray bytes = earlier.readAll();
    earlier.close();

    CTestRunner cancelling;
    cancelling.cancelAfterFirstPage = true;
    // Drops whatever the first run reported, so the list checked below belongs to the cancelled
    // run alone.
    prompt.messages.clear();
    // 150 dpi instead of the first run's 300, so a PDF wrongly put in place by this run would not
    // match the saved bytes.
    const PublishOutcome outcome = Publish(cancelling, 150);
    EXPECT_FALSE(outcome.rendered);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.error, QStringLiteral("publishing was cancelled"));
    EXPECT_EQ(prompt.Texts(), QStringList{"Publish failed!"});
    EXPECT_EQ(FilesBelow(out), QStringList{QStringLiteral("PDF/Trip.pdf")}) << "a temporary file was left";
    // Opening again looks the path up afresh, so this reads whatever file stands there now and not
    // the one read before the cancelled run.
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), bytes);
}

TEST_F(PdfBookTest, AnAlbumWithoutPagesWritesNoPdf)
{
    CTestRunner runner;
    const PublishOutcome outcome = Publish(runner);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.error, QStringLiteral("the project has no pages"));
    // Only files are listed, so this holds even if an empty output folder was made.
    EXPECT_EQ(FilesBelow(out), QStringList());
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
