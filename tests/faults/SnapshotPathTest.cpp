// Page snapshot paths named by a crafted project file: a link in Pages/ to
// a file outside, a photo of the album, the project file itself, a path
// that climbs out. Opening, drawing, leaving each page (which writes its
// snapshot), saving and deleting the pages touches none of them: such a
// page gets a fresh snapshot file of its own.

#include <QPainter>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CProjectFileReader.h"
#include "app/IPhotoList.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "FaultSupport.h"

namespace {

struct Crafted {
    const char *fault;
    // The first page's File attribute, with {outside} for the canary folder.
    QByteArray file;
    // Made before opening: a link at Pages/<link> to the canary file.
    const char *link = nullptr;
};

} // namespace

TEST(SnapshotPaths, ASnapshotPathThatIsNotThePagesOwnGetsAFreshFile)
{
    EnsureGuiApplication();
    const Crafted cases[] = {
        {"link to an outside file", "$(ProjectDirectory)Pages\\evil.pag", "evil.pag"},
        {"link into a linked folder", "$(ProjectDirectory)Pages\\away\\canary.pag", "away"},
        {"an absolute outside path", "{outside}/canary.pag"},
        {"climbing out", "$(ProjectDirectory)Pages\\..\\..\\outside\\canary.pag"},
        {"a photo of the album", "$(ProjectDirectory)Photos\\Trip\\1.jpg"},
        {"the project file", "$(ProjectDirectory)Trip.kst"},
        {"the project file, through Pages", "$(ProjectDirectory)Pages\\..\\Trip.kst"},
    };
    for (const Crafted &crafted : cases) {
        SCOPED_TRACE(crafted.fault);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const CCanaries canaries(dir.filePath(QStringLiteral("outside")));
        const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 2, 2);
        const QString folder = QFileInfo(file).path() + QLatin1Char('/');
        QByteArray xml = ReadFile(file);
        QByteArray stored = crafted.file;
        stored.replace("{outside}", canaries.Folder().toUtf8());
        xml.replace("$(ProjectDirectory)Pages\\1000.pag", stored);
        // Drawn from the snapshot, as a saved page is.
        xml.replace("UseCanvasDirectly=\"false\"", "UseCanvasDirectly=\"true\"");
        ASSERT_TRUE(WriteFile(file, xml));
        if (crafted.link) {
            const QString target = QLatin1String(crafted.link) == QLatin1String("away")
                                       ? canaries.Folder()
                                       : canaries.File("canary.pag");
            ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("Pages/") + QLatin1String(crafted.link)));
        }
        const QByteArray photo = ReadFile(folder + QStringLiteral("Photos/Trip/1.jpg"));

        {
            CImageCache::Instance().Clear();
            CKestrineProject project;
            CCanvasOwner owner(QSize(64, 48), QSize(40, 30));
            CPageCollection pages(&owner);
            CPlainPhotoList photos;
            ASSERT_TRUE(project.Open(&pages, file, &photos));
            ASSERT_EQ(pages.Count(), 2);
            for (CPageItem *page : pages.PagesInListOrder()) {
                EXPECT_TRUE(page->Path().startsWith(folder + QStringLiteral("Pages/"))) << qPrintable(page->Path());
                pages.ActivatePage(page->Path());
                QImage screen(owner.canvas.ClientSize(), QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&screen);
                CPageRenderer::RenderToCanvas(*page, &painter, screen.rect());
            }
            pages.ActivatePage(pages.PagesInListOrder().front()->Path());
            ASSERT_TRUE(project.Save(&photos, &pages));
            pages.DeleteAll(true);
            CPageRenderer::CanvasCache().Release();
        }
        EXPECT_TRUE(canaries.Intact());
        EXPECT_EQ(ReadFile(folder + QStringLiteral("Photos/Trip/1.jpg")), photo);
        EXPECT_TRUE(CProjectFileReader().Read(file)) << "the project file was overwritten";
    }
}
