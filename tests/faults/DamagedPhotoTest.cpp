// Photos go missing, get cut short, emptied or replaced by something else
// between two sessions. None of that may crash the program, and none of it
// may cost the album the photo: a photo that cannot be read stays in its
// panel when the page is drawn or published (the canvas shows the missing
// photo's placeholder, the published page the background) and in the
// project file the next save writes, so it shows again once it is back. The
// rest of the page and the publish go on. A photo whose header claims an
// enormous size is refused before its pixels are decoded.

#include <sys/resource.h>

#include <functional>
#include <ostream>

#include <QImageReader>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"
#include "page/IWidgetCanvas.h"
#include "publish/CPublishPipeline.h"
#include "publish/CRendererPageExporter.h"
#include "publish/IResultOpener.h"
#include "publish/ITaskRunner.h"
#include "FaultSupport.h"

namespace {

const QString kFaults = QStringLiteral(PAGORA_TEST_DATA "/faults/");

struct Damage {
    const char *name;
    // Puts the damaged photo in place of path (a readable JPEG).
    std::function<void(const QString &path)> apply;
    // Whether a reader still makes a picture of what is left.
    bool readable;
};

void ReplaceWithFixture(const QString &path, const char *fixture)
{
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(kFaults + QLatin1String(fixture), path));
}

const Damage kDamages[] = {
    {"deleted", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }, false},
    {"zero_bytes", [](const QString &path) { ReplaceWithFixture(path, "zero_bytes.jpg"); }, false},
    {"text_named_as_photo", [](const QString &path) { ReplaceWithFixture(path, "text_named_as_photo.jpg"); },
     false},
    {"cut_in_header", [](const QString &path) { ReplaceWithFixture(path, "photo_cut_in_header.jpg"); }, false},
    {"png_cut_in_pixels", [](const QString &path) { ReplaceWithFixture(path, "photo_cut_in_pixels.png"); },
     false},
    // JPEG decoders fill what is missing with grey: the photo stays.
    {"jpeg_cut_in_pixels", [](const QString &path) { ReplaceWithFixture(path, "photo_cut_in_pixels.jpg"); },
     true},
    {"png_header_30000x30000",
     [](const QString &path) { ReplaceWithFixture(path, "png_header_30000x30000.png"); }, false},
    {"replaced_by_a_folder",
     [](const QString &path) {
         ASSERT_TRUE(QFile::remove(path));
         ASSERT_TRUE(QDir().mkdir(path));
     },
     false},
};

void PrintTo(const Damage &damage, std::ostream *out)
{
    *out << damage.name;
}

long MaxRssMegabytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

class DamagedPhoto : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
        CImageCache::Instance().Clear();
        // One page, two panels: the first shows 1.jpg, the second 2.jpg.
        file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 1, 2);
        damaged = dir.path() + QStringLiteral("/Trip/Photos/Trip/1.jpg");
        intact = dir.path() + QStringLiteral("/Trip/Photos/Trip/2.jpg");
        GetParam().apply(damaged);
        ASSERT_TRUE(project.Open(&pages, file, &photos));
        ASSERT_EQ(pages.Count(), 1);
        page = pages.PagesInListOrder().front();
        ASSERT_EQ(page->Layout().PanelAt(0)->PhotoPath(), damaged);
    }
    void TearDown() override
    {
        pages.DeleteAll(false);
        CPageRenderer::CanvasCache().Release();
        CPageRenderer::ExportBitmap().Release();
        CImageCache::Instance().Clear();
    }

    // Both panels keep their photos, on the page and in the project file a
    // save writes afterwards.
    void ExpectPhotosKept()
    {
        EXPECT_EQ(page->PhotoPaths(), (QStringList{damaged, intact}));
        ASSERT_TRUE(project.Save(&photos, &pages));
        CKestrineProject reread;
        CCanvasOwner rereadOwner;
        CPageCollection rereadPages{&rereadOwner};
        CPlainPhotoList rereadPhotos;
        ASSERT_TRUE(reread.Open(&rereadPages, file, &rereadPhotos));
        ASSERT_EQ(rereadPages.Count(), 1);
        EXPECT_EQ(rereadPages.PagesInListOrder().front()->PhotoPaths(), (QStringList{damaged, intact}));
        EXPECT_EQ(rereadPhotos.paths, (QStringList{damaged, intact}));
        rereadPages.DeleteAll(false);
    }

    QTemporaryDir dir;
    QString file, damaged, intact;
    CKestrineProject project;
    CCanvasOwner owner;
    CPageCollection pages{&owner};
    CPlainPhotoList photos;
    CPageItem *page = nullptr;
    CRecordingPrompt prompt;
};

TEST_P(DamagedPhoto, DrawingThePageKeepsAnUnreadablePhotoInItsPanelWithAPlaceholder)
{
    pages.ActivatePage(page->Path());
    QImage screen(owner.canvas.ClientSize(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&screen);
        CPageRenderer::RenderToCanvas(*page, &painter, screen.rect());
    }
    // The intact photo was drawn: its panel is not the placeholder white.
    const QRgb centre = screen.pixel(3 * screen.width() / 4, screen.height() / 2);
    EXPECT_NE(centre, qRgb(255, 255, 255));
    // The unreadable one shows the missing photo's placeholder, not the
    // empty panel's.
    int placeholder = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width() / 2; ++x)
            placeholder += screen.pixel(x, y) == CPageRenderer::kMissingPhotoFill;
    if (GetParam().readable)
        EXPECT_EQ(placeholder, 0);
    else
        EXPECT_GT(placeholder, screen.width() * screen.height() / 8);
    EXPECT_TRUE(prompt.messages.isEmpty()) << "drawing reports nothing";
    ExpectPhotosKept();
}

TEST_P(DamagedPhoto, PublishingGoesOnWithTheBackgroundInItsPlace)
{
    CRendererPageExporter exporter(pages);
    CWaitingRunner runner;
    CNoOpener opener;
    CPublishPipeline pipeline(project, exporter, runner, opener);
    PublishSettings settings;
    settings.type = PublishType::Plain;
    settings.plainFormat = 4;
    settings.location = dir.path() + QStringLiteral("/Out/");
    const PublishOutcome outcome = pipeline.Publish(settings);
    EXPECT_TRUE(outcome.complete) << qPrintable(outcome.error);
    EXPECT_TRUE(prompt.messages.isEmpty());
    const QImage published(settings.location + QStringLiteral("Plain/Images/1.png"));
    ASSERT_FALSE(published.isNull());
    EXPECT_EQ(published.size(), QSize(320, 240));
    if (!GetParam().readable) {
        EXPECT_EQ(published.pixel(published.width() / 4, published.height() / 2), qRgb(255, 255, 255));
    }
    ExpectPhotosKept();
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedPhoto, ::testing::ValuesIn(kDamages),
                         [](const auto &info) { return std::string(info.param.name); });

// A header claiming 30000 x 30000 pixels (3.4 GB decoded) on every road a
// photo takes: the cache, the publish export and the photo list's scaled
// thumbnail decode. Each refuses it without allocating the pixels.
TEST(OversizedPhoto, HeaderOf30000By30000IsRefusedWithoutAllocatingIt)
{
    EnsureGuiApplication();
    const QString path = kFaults + QStringLiteral("png_header_30000x30000.png");
    const long before = MaxRssMegabytes();

    CImageCache cache;
    EXPECT_EQ(cache.Get(path), nullptr);
    EXPECT_TRUE(CImageCache::LoadPhoto(path).isNull());

    QImageReader reader(path);
    EXPECT_FALSE(CImageCache::PrepareReader(reader));
    QImageReader thumbnail(path);
    thumbnail.setScaledSize(QSize(160, 160));
    EXPECT_TRUE(thumbnail.read().isNull());

    EXPECT_LT(MaxRssMegabytes() - before, 200) << "megabytes taken while refusing the photo";
}

TEST(OversizedPhoto, AGifThatOnlyShowsItsSizeWhileDecodingIsRefused)
{
    EnsureGuiApplication();
    // Its frame makes a 4080 x 52409 picture (213 megapixels).
    const QString path = kFaults + QStringLiteral("gif_decoding_past_the_limit.gif");
    CImageCache cache;
    EXPECT_EQ(cache.Get(path), nullptr);
    EXPECT_TRUE(CImageCache::LoadPhoto(path).isNull());
}

// Qt's readers refuse anything above 128 MB by default, which is a 34
// megapixel photo: a 45 megapixel camera's photos must still show.
TEST(OversizedPhoto, PhotosOfTodaysCamerasAreDecoded)
{
    EnsureGuiApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("45mp.jpg"));
    {
        QImage photo(8256, 5504, QImage::Format_RGB32);
        photo.fill(qRgb(30, 120, 200));
        ASSERT_TRUE(photo.save(path, "JPEG", 80));
    }
    CImageCache cache;
    const QImage *decoded = cache.Get(path);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->size(), QSize(8256, 5504));
    EXPECT_TRUE(CImageCache::IsDecodableSize(QSize(11648, 8736))) << "a 100 megapixel medium-format camera";
    EXPECT_FALSE(CImageCache::IsDecodableSize(QSize(30000, 30000)));
}
