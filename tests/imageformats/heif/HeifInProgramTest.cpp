// A HEIC photo where the program reads photos: the image cache that panels
// and the renderer draw from, the photo list's thumbnails, and a page drawn
// on the canvas and exported with the photo in its panel.

#include <memory>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "tests/page/PageTestSupport.h"
#include "tests/support/HeifFixture.h"
#include "ui/lists/CThumbnailPool.h"

using namespace heif_fixture;

namespace {

// The four quadrant colours of area in image, as stored in the fixture.
void ExpectQuadrantsIn(const QImage &image, const QRect &area)
{
    const QSize size = area.size();
    const QPoint at = area.topLeft();
    EXPECT_TRUE(Near(image.pixel(at + TopLeftCentre(size)), kTopLeft)) << "top left";
    EXPECT_TRUE(Near(image.pixel(at + TopRightCentre(size)), kTopRight)) << "top right";
    EXPECT_TRUE(Near(image.pixel(at + BottomRightCentre(size)), kBottomRight)) << "bottom right";
    EXPECT_TRUE(Near(image.pixel(at + BottomLeftCentre(size)), kBottomLeft)) << "bottom left";
}

class HeifInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
        heic = dir.filePath(QStringLiteral("IMG_0042.HEIC"));
        const QString why = WriteHeif(FourQuadrants(), heic);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    QTemporaryDir dir;
    QString heic;
};

} // namespace

TEST_F(HeifInProgram, ImageCacheDecodesItReadyToDraw)
{
    const QImage photo = CImageCache::LoadPhoto(heic);
    ASSERT_EQ(photo.size(), QSize(64, 48));
    EXPECT_EQ(photo.format(), QImage::Format_RGB32);
    ExpectQuadrantsIn(photo, photo.rect());

    // Under a lying name the cache's second reader finds it by content.
    const QString misnamed = dir.filePath(QStringLiteral("IMG_0042.jpg"));
    ASSERT_TRUE(QFile::copy(heic, misnamed));
    ExpectQuadrantsIn(CImageCache::LoadPhoto(misnamed), QRect(0, 0, 64, 48));

    // A PNG saved under a HEIC name is not held back by the plugin.
    QImage png(6, 4, QImage::Format_RGB32);
    png.fill(qRgb(20, 40, 60));
    const QString pngAsHeic = dir.filePath(QStringLiteral("shot.heic"));
    ASSERT_TRUE(png.save(pngAsHeic, "PNG"));
    const QImage loaded = CImageCache::LoadPhoto(pngAsHeic);
    ASSERT_EQ(loaded.size(), QSize(6, 4));
    EXPECT_EQ(loaded.pixel(5, 3), qRgb(20, 40, 60));
}

TEST_F(HeifInProgram, ThumbnailIsTheFittedPhotoOnGrey)
{
    const QImage thumbnail = CThumbnailPool::MakeThumbnail(heic, QSize(40, 40));
    ASSERT_EQ(thumbnail.size(), QSize(40, 40));
    // 64 x 48 fitted is 40 x 30, centred: grey bands of 5 above and below.
    EXPECT_EQ(thumbnail.pixel(20, 1), CThumbnailPool::kBackgroundColour);
    EXPECT_EQ(thumbnail.pixel(20, 38), CThumbnailPool::kBackgroundColour);
    ExpectQuadrantsIn(thumbnail, QRect(0, 5, 40, 30));
}

TEST_F(HeifInProgram, APageDrawsAndExportsThePhotoInItsPanel)
{
    CImageCache::Instance().Clear();
    CPageRenderer::CanvasCache().Release();
    CPageRenderer::ExportBitmap().Release();

    CKestrineProject project;
    ASSERT_TRUE(project.Create(dir.path(), QStringLiteral("Album")));
    CTestCanvas canvas;
    canvas.size = QSize(640, 480);
    CTestOwner owner;
    owner.canvas = &canvas;

    CLayout layout;
    auto geometry = std::make_unique<CPanelGeometry>();
    for (const char *key : {"left", "top"})
        geometry->SetAttribute(QLatin1String(key), QStringLiteral("0"));
    for (const char *key : {"width", "height"})
        geometry->SetAttribute(QLatin1String(key), QStringLiteral("1"));
    layout.AppendPanel(std::move(geometry));
    CPageItem::Settings settings;
    settings.pageSize = QSize(640, 480);
    const QString pagePath = project.NewPagePath();
    owner.AppendKey(pagePath);
    std::unique_ptr<CPageItem> page =
        CPageItem::Create(&layout, &owner, &project, pagePath, owner.ThumbnailSize(), settings);
    ASSERT_NE(page, nullptr);
    page->Layout().PanelAt(0)->SetPhoto(heic);

    // The page fills the canvas and the photo fills the page, quadrants and all.
    QImage screen(canvas.size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&screen);
        CPageRenderer::RenderToCanvas(*page, &painter, screen.rect());
    }
    ExpectQuadrantsIn(screen, screen.rect());

    CPageRenderer::PrepareExportBitmap(*page);
    QImage exported = CPageRenderer::ExportBitmap().Image();
    CPageRenderer::RenderExport(*page, exported);
    ASSERT_EQ(exported.size(), QSize(640, 480));
    ExpectQuadrantsIn(exported, exported.rect());

    page.reset();
    CPageRenderer::CanvasCache().Release();
    CPageRenderer::ExportBitmap().Release();
    CImageCache::Instance().Clear();
}
