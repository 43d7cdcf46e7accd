// Publishing on several threads: every page written once under its place in
// the page list, the same bytes as a one-thread run, progress that never
// falls, and a cancel after which no page starts.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "page/CPageCollection.h"
#include "page/IPageOwner.h"
#include "publish/CPublishWorker.h"
#include "publish/CRendererPageExporter.h"
#include "publish/IPageExporter.h"

namespace {

using namespace std::chrono_literals;

// Pages exported on as many slots as asked; records who wrote what and
// checks that no slot is used by two threads at once.
class CSlottedPages final : public IPageExporter {
public:
    CSlottedPages(int count, int slotCount) : busy(size_t(slotCount)), m_count(count), m_slots(slotCount) {}
    int PageCount() const override { return m_count; }
    bool ExportPage(int index, const PageOutput &output) override { return ExportPageIn(index, 0, output); }
    int ExportSlots() const override { return m_slots; }
    bool ExportPageIn(int index, int slot, const PageOutput &) override
    {
        if (slot < 0 || slot >= m_slots || busy[size_t(slot)].exchange(true))
            slotMisused.store(true);
        const int now = inFlight.fetch_add(1) + 1;
        int seen = maxInFlight.load();
        while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
        }
        if (onExport)
            onExport(index);
        // Held: until two pages have been in flight at once, a page waits
        // for another thread to take one (a worker that renders one page at
        // a time keeps it waiting until the bound, and the overlap stays 1).
        for (auto start = std::chrono::steady_clock::now(); holdUntilOverlap.load() && maxInFlight.load() < 2;) {
            if (std::chrono::steady_clock::now() - start > 20s)
                holdUntilOverlap.store(false);
            std::this_thread::sleep_for(1ms);
        }
        // Long enough for the other threads to take pages of their own.
        std::this_thread::sleep_for(2ms);
        {
            std::lock_guard lock(mutex);
            exported.push_back(index);
        }
        inFlight.fetch_sub(1);
        if (slot >= 0 && slot < m_slots)
            busy[size_t(slot)].store(false);
        return true;
    }
    void ReleaseExportBitmap() override { ++released; }
    // A helper that does nothing but wait until it is no longer needed.
    void HelpWhile(const std::function<bool()> &stillNeeded) override
    {
        std::unique_lock lock(helpMutex);
        if (stillNeeded())
            helpedWhilePagesInHand.store(true);
        helpWake.wait(lock, [&] { return !stillNeeded(); });
        helpersDone.fetch_add(1);
    }
    void WakeHelpers() override
    {
        std::lock_guard lock(helpMutex);
        helpWake.notify_all();
    }

    std::function<void(int)> onExport;
    std::mutex helpMutex;
    std::condition_variable helpWake;
    std::atomic<bool> helpedWhilePagesInHand{false};
    std::atomic<int> helpersDone{0};
    std::atomic<bool> holdUntilOverlap{false};
    std::vector<std::atomic<bool>> busy;
    std::atomic<bool> slotMisused{false};
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
    std::atomic<int> released{0};
    std::mutex mutex;
    std::vector<int> exported;

private:
    int m_count;
    int m_slots;
};

TEST(ParallelPublishTest, EveryPageIsWrittenOnceAndProgressRisesTo100)
{
    constexpr int kPages = 37;
    CSlottedPages pages(kPages, 4);
    CPublishWorker worker(&pages, {}, 4);
    pages.holdUntilOverlap = true;
    std::mutex seenMutex;
    std::vector<int> seen;
    std::atomic<bool> polling{true};
    ASSERT_TRUE(worker.Start());
    // The progress view's poll, on a thread of its own.
    std::thread poller([&] {
        while (polling.load()) {
            TaskProgress record;
            worker.QueryStatus(&record);
            std::lock_guard lock(seenMutex);
            seen.push_back(record.percent);
        }
    });
    worker.Stop();
    polling.store(false);
    poller.join();

    TaskProgress record;
    EXPECT_TRUE(worker.QueryStatus(&record));
    EXPECT_EQ(record.percent, 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress went down";
    for (int percent : seen) {
        bool isShare = percent == 100;
        for (int done = 0; done <= kPages && !isShare; ++done)
            isShare = percent == int(100.0 / kPages * done);
        EXPECT_TRUE(isShare) << percent << " is no share of pages done";
    }

    std::vector<int> exported = pages.exported;
    std::sort(exported.begin(), exported.end());
    std::vector<int> expected(kPages);
    for (int i = 0; i < kPages; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(exported, expected);
    EXPECT_FALSE(pages.slotMisused.load());
    EXPECT_GE(pages.maxInFlight.load(), 2) << "pages never rendered at the same time";
    EXPECT_EQ(worker.ThreadsUsed(), 4);
    EXPECT_EQ(worker.PagesDone(), kPages);
    EXPECT_EQ(pages.released.load(), 1);
}

TEST(ParallelPublishTest, ThreadsAreBoundedBySlotsAndPages)
{
    struct Case {
        int threads, slotCount, pages, used;
    };
    const Case cases[] = {
        {4, 2, 10, 2}, // no more threads than export bitmaps
        {4, 8, 3, 3},  // no more threads than pages
        {1, 8, 10, 1},
        {3, 3, 10, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.slotCount << " slots, " << c.pages << " pages");
        CSlottedPages pages(c.pages, c.slotCount);
        CPublishWorker worker(&pages, {}, c.threads);
        worker.Run();
        EXPECT_EQ(worker.ThreadsUsed(), c.used);
        EXPECT_EQ(int(pages.exported.size()), c.pages);
        EXPECT_LE(pages.maxInFlight.load(), c.used);
        EXPECT_FALSE(pages.slotMisused.load());
    }
    EXPECT_GE(CPublishWorker::DefaultThreads(), 1);
}

// A thread with no page left helps the others while a page is still in
// hand (the last page waits until it does), is let go once the last page is
// done, and the run ends.
TEST(ParallelPublishTest, AThreadWithNoPageLeftHelpsUntilTheLastPageIsDone)
{
    CSlottedPages pages(2, 2);
    CPublishWorker worker(&pages, {}, 2);
    pages.onExport = [&](int index) {
        for (auto start = std::chrono::steady_clock::now(); index == 1 && !pages.helpedWhilePagesInHand.load();) {
            if (std::chrono::steady_clock::now() - start > 10s)
                break;
            std::this_thread::yield();
        }
    };
    worker.Run();
    EXPECT_TRUE(pages.helpedWhilePagesInHand.load()) << "no thread helped with the last page";
    EXPECT_EQ(pages.helpersDone.load(), 2) << "each thread helps once it has no page left";
    EXPECT_EQ(worker.PagesDone(), 2);
}

// Pages are drawn on threads of Qt's shared pool, which has room for them
// besides its own threads (Qt's own use of the pool keeps its threads
// meanwhile); it grows once, not with every publish.
TEST(ParallelPublishTest, PagesAreDrawnOnTheSharedPoolWhichGrowsOnce)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int room = std::max(pool->maxThreadCount(), QThread::idealThreadCount() + 3);
    for (int run = 0; run < 3; ++run) {
        CSlottedPages pages(6, 3);
        CPublishWorker worker(&pages, {}, 3);
        std::atomic<int> onPool{0};
        pages.onExport = [&](int) {
            onPool += QThread::currentThread()->objectName() == QStringLiteral("Thread (pooled)") ? 1 : 0;
        };
        worker.Run();
        EXPECT_EQ(onPool.load(), 6);
        EXPECT_EQ(pool->maxThreadCount(), room) << "run " << run;
    }
}

TEST(ParallelPublishTest, NoPageStartsAfterCancel)
{
    constexpr int kPages = 50;
    constexpr int kCancelAt = 3;
    CSlottedPages pages(kPages, 2);
    CPublishWorker worker(&pages, {}, 2);
    std::atomic<bool> cancelled{false};
    pages.onExport = [&](int index) {
        if (index == kCancelAt) {
            TaskProgress record;
            record.cancelRequested = true;
            worker.QueryStatus(&record);
            cancelled.store(true);
            return;
        }
        // A page after the cancelling one was taken by the other thread
        // before or while the cancel came; it is held until the cancel is in,
        // so any page taken after it shows as an index past it.
        for (auto start = std::chrono::steady_clock::now(); index > kCancelAt && !cancelled.load();) {
            if (std::chrono::steady_clock::now() - start > 20s)
                break;
            std::this_thread::yield();
        }
    };
    worker.Run();
    ASSERT_TRUE(cancelled.load());
    std::vector<int> exported = pages.exported;
    std::sort(exported.begin(), exported.end());
    ASSERT_GE(exported.size(), size_t(kCancelAt + 1));
    for (int i = 0; i <= kCancelAt; ++i)
        EXPECT_EQ(exported[size_t(i)], i);
    // At most the one page the other thread held when the cancel came.
    EXPECT_LE(exported.back(), kCancelAt + 1) << "a page was started after the cancel";
    EXPECT_EQ(worker.PagesDone(), int(exported.size()));
    TaskProgress record;
    EXPECT_TRUE(worker.QueryStatus(&record));
    EXPECT_EQ(pages.released.load(), 1);
}

// A real album: pages of four panels showing small photos and a text note.
class RealAlbum : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_publish";
        static char *argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/Album/");
        for (const char *sub : {"Photos", "Pages", "Publish"})
            ASSERT_TRUE(QDir().mkpath(root + QLatin1String(sub)));
        QStringList photos;
        for (int i = 0; i < 5; ++i) {
            // Gradients, so that scaling and cropping show in the bytes.
            QImage photo(160 + 40 * i, 120, QImage::Format_RGB32);
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x)
                    photo.setPixel(x, y, qRgb((x * 3 + i * 40) % 256, (y * 2) % 256, (x + y + i * 70) % 256));
            photos.append(QStringLiteral("%1.jpg").arg(i + 1));
            ASSERT_TRUE(photo.save(root + QStringLiteral("Photos/") + photos.back(), "JPEG", 90));
        }
        WriteProject(photos, 300, 200);
    }

    // The project file: kPages pages of four panels showing photos (names
    // in Photos/) in turn, and a text note on each page.
    void WriteProject(const QStringList &photos, int width, int height)
    {
        const QByteArray w = QByteArray::number(width), h = QByteArray::number(height);
        QByteArray xml = "<?xml version=\"1.0\"?>\n<KestrineSolution>\n"
                         "<Project Name=\"Album\" PageWidth=\"" + w + "\" PageHeight=\"" + h + "\" PanelMargin=\"4\" "
                         "FrameSize=\"5\" BackgroundColor=\"4281348144\" FrameColor=\"4294967295\" "
                         "PublishLocation=\"$(ProjectDirectory)Publish\\\"/>\n<Pages>\n";
        const char *places[4][4] = {{"0", "0", "1", "-1.5"}, {"0.5", "0", "0.5", "-1.5"},
                                    {"0", "0.5", "1", "-1.5"}, {"0.5", "0.5", "0.5", "-1.5"}};
        for (int p = 0; p < kPages; ++p) {
            xml += "<Page File=\"$(ProjectDirectory)Pages\\" + QByteArray::number(1000 + p)
                   + ".pag\" Activate=\"false\" UseCanvasDirectly=\"false\" PageWidth=\"" + w
                   + "\" PageHeight=\"" + h + "\" FrameColor=\"4294967295\" FrameSize=\"5\" "
                     "BackgroundColor=\"4281348144\" PannelMargin=\"4\">\n<Layout ID=\"4\">\n";
            for (int k = 0; k < 4; ++k) {
                const char *const *at = places[k];
                xml += QByteArray("<Panel l=\"") + at[0] + "\" t=\"" + at[1] + "\" r=\"0.5\" b=\"0.5\" lm=\""
                       + at[2] + "\" tm=\"" + at[2] + "\" rm=\"" + at[3] + "\" bm=\"" + at[3]
                       + "\" PhotoFile=\"$(ProjectDirectory)Photos\\"
                       + photos[(p * 4 + k) % photos.size()].toUtf8() + "\"/>\n";
            }
            xml += "</Layout>\n<Widgets>\n<Widget Type=\"WidgetText\" Left=\"10\" Top=\"10\" Right=\"200\" "
                   "Bottom=\"40\" ForeColor=\"4278190080\" Text=\"Page " + QByteArray::number(p + 1)
                   + "\" FontName=\"Arial\" FontSize=\"14\" AlginStyle=\"1\" ST_VW=\"" + w + "\" ST_VH=\"" + h
                   + "\" ST_WW=\"" + w + "\" ST_WH=\"" + h + "\"/>\n</Widgets>\n</Page>\n";
        }
        xml += "</Pages>\n<Images>\n</Images>\n</KestrineSolution>\n";
        file = root + QStringLiteral("Album.kst");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml);
    }

    // Publishes every page as JPEG with threads threads into folder; the
    // files written, by name.
    std::map<QString, QByteArray> Publish(int threads, const QString &folder, int format = 3)
    {
        CPlainPageOwner owner;
        CPageCollection pages(&owner);
        CPlainPhotoList photos;
        CKestrineProject project;
        EXPECT_TRUE(project.Open(&pages, file, &photos));
        EXPECT_EQ(pages.Count(), kPages);
        std::map<QString, QByteArray> written;
        {
            CRendererPageExporter exporter(pages, threads);
            CPublishWorker worker(&exporter, PageOutput{folder, format}, threads);
            worker.Run();
            EXPECT_EQ(worker.ThreadsUsed(), threads);
            EXPECT_EQ(worker.FailedPages(), 0);
        }
        const QDir images(folder + QStringLiteral("Images/"));
        for (const QString &name : images.entryList(QDir::Files)) {
            QFile image(images.filePath(name));
            EXPECT_TRUE(image.open(QIODevice::ReadOnly));
            written[name] = image.readAll();
        }
        pages.DeleteAll(false);
        return written;
    }

    static constexpr int kPages = 9;
    QTemporaryDir dir;
    QString root, file;
};

TEST_F(RealAlbum, FourThreadsWriteTheBytesOfOneThread)
{
    const auto one = Publish(1, dir.path() + QStringLiteral("/One/"));
    const auto four = Publish(4, dir.path() + QStringLiteral("/Four/"));
    ASSERT_EQ(one.size(), size_t(kPages));
    for (int n = 1; n <= kPages; ++n) {
        const QString name = QStringLiteral("%1.jpg").arg(n);
        ASSERT_TRUE(four.count(name)) << qPrintable(name);
        EXPECT_TRUE(four.at(name) == one.at(name)) << qPrintable(name) << " differs";
        EXPECT_GT(one.at(name).size(), 1000);
    }
    EXPECT_EQ(four.size(), one.size());
    // Pages differ from each other: every file holds its own page.
    EXPECT_NE(one.at(QStringLiteral("1.jpg")), one.at(QStringLiteral("2.jpg")));
}

// A photo much larger than its panel is decoded reduced for the export; the
// page must look as it does from the full photo: same crop, same scale.
TEST_F(RealAlbum, AReducedDecodeKeepsTheCropAndLookOfTheFullPhoto)
{
    // Blocks of colour with a gradient, 2000 x 1200: each panel (about 290
    // x 190) needs less than a quarter of it, so the JPEG is decoded at 1/4.
    QImage photo(2000, 1200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(((x / 100) % 2) * 150 + x / 20, ((y / 100) % 2) * 150 + y / 20,
                                      ((x / 250 + y / 250) % 3) * 100));
    ASSERT_TRUE(photo.save(root + QStringLiteral("Photos/big.jpg"), "JPEG", 95));
    ASSERT_TRUE(photo.save(root + QStringLiteral("Photos/big.png"), "PNG"));
    WriteProject({QStringLiteral("big.jpg")}, 600, 400);
    const auto reduced = Publish(2, dir.path() + QStringLiteral("/Jpeg/"), 4);
    WriteProject({QStringLiteral("big.png")}, 600, 400);
    const auto full = Publish(2, dir.path() + QStringLiteral("/Png/"), 4);

    ASSERT_TRUE(reduced.count(QStringLiteral("1.png")) && full.count(QStringLiteral("1.png")));
    const QImage a = QImage::fromData(reduced.at(QStringLiteral("1.png"))).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage::fromData(full.at(QStringLiteral("1.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), QSize(600, 400));
    ASSERT_EQ(b.size(), a.size());
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // A crop or scale off by a few photo pixels moves the blocks' edges and
    // costs far more than the JPEG's own error.
    EXPECT_LT(total / (3.0 * a.width() * a.height()), 3.0);
}

} // namespace
