// Turning a photo writes only the project's own copy, inside its Photos
// folder as it lies on disk, and in the photo's own format. A photo named
// by an absolute path, by a path that climbs out of the project or through
// a link in Photos/ to a file elsewhere is copied in first, and the panel
// shows the copy; the file outside keeps its bytes.

#include <QImageReader>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPhotoPanel.h"
#include "FaultSupport.h"

namespace {

QByteArray FormatOf(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() ? reader.format() : QByteArray();
}

} // namespace

class TurnedPhotos : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
        CImageCache::Instance().Clear();
        const QString file = WriteAlbum(dir.path(), QStringLiteral("Trip"), 1, 1);
        ASSERT_TRUE(project.Open(&pages, file, &photos));
    }
    void TearDown() override { CImageCache::Instance().Clear(); }

    QTemporaryDir dir;
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages{&owner};
    CPlainPhotoList photos;
};

TEST_F(TurnedPhotos, APhotoOutsideTheProjectIsCopiedInBeforeItTurns)
{
    const CCanaries outside(dir.filePath(QStringLiteral("outside")));
    const QString photos = project.PhotosFolder();
    ASSERT_TRUE(QFile::link(outside.File("canary.png"), photos + QStringLiteral("linked.png")));
    ASSERT_TRUE(QFile::link(outside.Folder(), photos + QStringLiteral("Away")));
    const struct {
        const char *fault;
        QString path;
        QByteArray format;
    } cases[] = {
        {"absolute path", outside.File("canary.jpg"), "jpeg"},
        {"climbing out", photos + QStringLiteral("../../outside/canary.png"), "png"},
        {"link to an outside file", photos + QStringLiteral("linked.png"), "png"},
        {"inside a linked folder", photos + QStringLiteral("Away/canary.jpg"), "jpeg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        CPhotoPanel panel;
        panel.SetPhoto(c.path);
        // The window keeps the file for undo between these two steps.
        const QString written = panel.PrepareTurn(project);
        ASSERT_TRUE(panel.TurnPhotoFile(true, project));
        EXPECT_EQ(panel.PhotoPath(), written);
        const QFileInfo copy(panel.PhotoPath());
        EXPECT_TRUE(copy.canonicalFilePath().startsWith(QFileInfo(photos).canonicalFilePath() + QLatin1Char('/')))
            << qPrintable(panel.PhotoPath());
        EXPECT_TRUE(copy.isFile() && !copy.isSymLink());
        EXPECT_EQ(FormatOf(panel.PhotoPath()), c.format);
        EXPECT_EQ(QImage(panel.PhotoPath()).size(), QSize(12, 16));
        EXPECT_TRUE(outside.Intact());
    }
}

TEST_F(TurnedPhotos, ATurnedPhotoKeepsItsFormat)
{
    // Photos no page shows, so that each turns in place.
    const QString jpeg = project.PhotosFolder() + QStringLiteral("Trip/solo.jpg");
    const QString png = project.PhotosFolder() + QStringLiteral("Trip/wide.png");
    QImage wide(300, 200, QImage::Format_RGB32);
    wide.fill(qRgb(10, 120, 240));
    ASSERT_TRUE(wide.save(png, "PNG"));
    ASSERT_TRUE(wide.scaled(48, 32).save(jpeg, "JPEG", 90));
    const struct {
        QString path;
        QByteArray format;
        QSize turned;
    } cases[] = {{jpeg, "jpeg", QSize(32, 48)}, {png, "png", QSize(200, 300)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format.constData());
        const qint64 before = QFileInfo(c.path).size();
        CPhotoPanel panel;
        panel.SetPhoto(c.path);
        EXPECT_EQ(panel.PrepareTurn(project), c.path);
        ASSERT_TRUE(panel.TurnPhotoFile(true, project));
        EXPECT_EQ(panel.PhotoPath(), c.path) << "a photo of the project turns in place";
        EXPECT_EQ(FormatOf(c.path), c.format);
        EXPECT_EQ(QImage(c.path).size(), c.turned);
        // A flat photo stays about as small as it was (BMP would be ~180 KB).
        EXPECT_LT(QFileInfo(c.path).size(), 4 * before + 4096);
    }
}

// Four quarter turns of a JPEG give back its very pixels: nothing was
// decoded and encoded again on the way.
TEST_F(TurnedPhotos, AJpegTurnsWithoutLoss)
{
    const QString jpeg = project.PhotosFolder() + QStringLiteral("Trip/lossless.jpg");
    QImage bands(64, 32, QImage::Format_RGB32);
    for (int x = 0; x < bands.width(); ++x)
        for (int y = 0; y < bands.height(); ++y)
            bands.setPixel(x, y, qRgb(x * 4, y * 8, (x * y) % 256));
    ASSERT_TRUE(bands.save(jpeg, "JPEG", 80));
    const QImage before(jpeg);
    CPhotoPanel panel;
    panel.SetPhoto(jpeg);
    for (int turn = 0; turn < 4; ++turn) {
        ASSERT_TRUE(panel.TurnPhotoFile(true, project));
        CImageCache::Instance().Clear();
    }
    EXPECT_EQ(panel.PhotoPath(), jpeg);
    EXPECT_EQ(QImage(jpeg), before);
}
