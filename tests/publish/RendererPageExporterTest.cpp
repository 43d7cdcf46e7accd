// The publish exporter over a real page collection: pages go out in the
// page list's order, below the run's output folder, in the run's format.

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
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
