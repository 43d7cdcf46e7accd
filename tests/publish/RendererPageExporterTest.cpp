// The publish exporter over a real page collection: pages go out in the
// page list's order, below the run's output folder, in the run's format.

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/IPhotoList.h"
#include "page/CBitmapHolder.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/IPageOwner.h"
#include "publish/CRendererPageExporter.h"

namespace {

constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;

TEST(RendererPageExporterTest, FollowsThePageListOrderIntoTheRunsFolderAndFormat)
{
    static int argc = 1;
    static char name[] = "test_publish";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CKestrineProject project;
    ASSERT_TRUE(project.Create(dir.path(), QStringLiteral("Album")));
    CPlainPageOwner owner;
    CPageCollection collection(&owner);
    for (const quint32 colour : {kGreen, kBlue}) {
        CLayout layout;
        CPageItem::Settings settings;
        settings.pageSize = QSize(60, 40);
        settings.backgroundColor = colour;
        const QString path = project.NewPagePath();
        owner.AppendKey(path);
        ASSERT_TRUE(collection.Insert(CPageItem::Create(&layout, &owner, &project, path, QSize(), settings)));
    }
    owner.keys.swapItemsAt(0, 1); // the blue page was moved to the front

    CRendererPageExporter exporter(collection);
    const QString out = dir.path() + QStringLiteral("/Out/");
    const PageOutput output{out, CBitmapHolder::kPng};
    ASSERT_EQ(exporter.PageCount(), 2);
    EXPECT_TRUE(exporter.ExportPage(0, output));
    EXPECT_TRUE(exporter.ExportPage(1, output));
    EXPECT_FALSE(exporter.ExportPage(2, output));
    exporter.ReleaseExportBitmap();
    EXPECT_FALSE(CPageRenderer::ExportBitmap().IsValid());
    EXPECT_EQ(QImage(out + QStringLiteral("Images/1.png")).pixel(30, 20), kBlue);
    EXPECT_EQ(QImage(out + QStringLiteral("Images/2.png")).pixel(30, 20), kGreen);
    collection.DeleteAll(false);
}

} // namespace

namespace {

// Vertical black and white stripes a pixel wide: kept only where each photo
// pixel lands on a pixel of its own.
QImage Stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// How far the grey levels along the middle row of image spread.
double RowSpread(const QImage &image)
{
    const int y = image.height() / 2;
    double sum = 0, squares = 0;
    for (int x = 0; x < image.width(); ++x) {
        const double grey = qGray(image.pixel(x, y));
        sum += grey;
        squares += grey * grey;
    }
    const double mean = sum / image.width();
    return std::sqrt(std::max(0.0, squares / image.width() - mean * mean));
}

} // namespace

// Pages of 400 x 200 with one panel over the whole page: a JPEG and a PNG
// photo with twice the page's pixels, one with exactly the page's, and no
// photo at all.
TEST(RendererPageExporterTest, BrowserBooksGetThumbnailsAndSharpLargePagesWhereThePhotosHaveThePixels)
{
    static int argc = 1;
    static char name[] = "test_publish";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QStringLiteral("/Album/");
    for (const char *sub : {"Photos", "Pages", "Publish"})
        ASSERT_TRUE(QDir().mkpath(root + QLatin1String(sub)));
    ASSERT_TRUE(Stripes(800, 400).save(root + QStringLiteral("Photos/large.jpg"), "JPEG", 100));
    ASSERT_TRUE(Stripes(800, 400).save(root + QStringLiteral("Photos/large.png"), "PNG"));
    ASSERT_TRUE(Stripes(400, 200).save(root + QStringLiteral("Photos/exact.png"), "PNG"));
    QByteArray xml = "<?xml version=\"1.0\"?>\n<KestrineSolution>\n<Project Name=\"Album\" PageWidth=\"400\" "
                     "PageHeight=\"200\" PanelMargin=\"0\" FrameSize=\"0\" BackgroundColor=\"4294967295\" "
                     "FrameColor=\"4294967295\"/>\n<Pages>\n";
    const char *photos[] = {"large.jpg", "large.png", "exact.png", nullptr};
    for (int p = 0; p < 4; ++p) {
        xml += "<Page File=\"$(ProjectDirectory)Pages\\" + QByteArray::number(100 + p)
               + ".pag\" PageWidth=\"400\" PageHeight=\"200\" FrameColor=\"4294967295\" FrameSize=\"0\" "
                 "BackgroundColor=\"4294967295\" PannelMargin=\"0\">\n<Layout ID=\"1\">\n"
                 "<Panel l=\"0\" t=\"0\" r=\"1\" b=\"1\" lm=\"0\" tm=\"0\" rm=\"0\" bm=\"0\"";
        if (photos[p])
            xml += QByteArray(" PhotoFile=\"$(ProjectDirectory)Photos\\") + photos[p] + "\"";
        xml += "/>\n</Layout>\n<Widgets>\n</Widgets>\n</Page>\n";
    }
    xml += "</Pages>\n<Images>\n</Images>\n</KestrineSolution>\n";
    const QString file = root + QStringLiteral("Album.kst");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml);
    }
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photoList;
    ASSERT_TRUE(project.Open(&pages, file, &photoList)) << qPrintable(project.ErrorString());
    ASSERT_EQ(pages.Count(), 4);

    const QString out = dir.path() + QStringLiteral("/Out/");
    // An earlier run's large page where this run has none.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("Images/2x")));
    ASSERT_TRUE(Stripes(8, 8).save(out + QStringLiteral("Images/2x/3.jpg"), "JPEG"));
    {
        CRendererPageExporter exporter(pages, 2);
        const PageOutput output{out, CBitmapHolder::kJpeg, true, true};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(exporter.ExportPageIn(i, i % 2, output)) << i;
        exporter.ReleaseExportBitmap();
    }

    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const QImage thumbnail(CPageRenderer::ThumbnailPath(out, page));
        EXPECT_EQ(thumbnail.size(), QSize(200, 100));
        const QImage large(CPageRenderer::LargePagePath(out, page, CBitmapHolder::kJpeg));
        if (page > 2) {
            EXPECT_TRUE(large.isNull()) << "no pixels beyond the page's own";
            continue;
        }
        const QImage normal(CPageRenderer::PageImagePath(out, page, CBitmapHolder::kJpeg));
        ASSERT_EQ(large.size(), QSize(800, 400));
        // The page itself cannot hold the stripes; the large page shows them
        // as the photo has them, not the page's grey blown up.
        EXPECT_LT(RowSpread(normal), 40.0);
        EXPECT_GT(RowSpread(large), 90.0);
        const QImage reduced = large.scaled(normal.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_NEAR(qGray(reduced.pixel(200, 100)), qGray(normal.pixel(200, 100)), 24);
    }
    pages.DeleteAll(false);
}
