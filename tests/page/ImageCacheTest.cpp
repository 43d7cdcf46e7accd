/*
 * Checks how CImageCache loads, keeps and forgets images by path. Get decodes a file on first use
 * and then answers from memory, even after the file is gone, until Clear or Prune drops the entry.
 * Failed loads leave no entry, so a later Get tries the disk again. Put and Replace enter images
 * without a file. The tests tell images apart by plain colours written to temporary folders or
 * read from one small TGA.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "page/CImageCache.h"

namespace {

const QString kTga = QStringLiteral(PAGORA_TEST_DATA "/page/six_colours.tga");

// Uses EXPECT because ASSERT needs a function returning void. PNG is lossless, so the colour can
// be compared exactly later.
QString WritePng(const QTemporaryDir &dir, const QString &name, QRgb colour)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Six different colours in a 3 x 2 image show up flipped rows, mirrored columns or swapped red and
// blue. The size is asserted first, since pixel() needs coordinates inside the image.
void ExpectSixColours(const QImage &image)
{
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 1), qRgb(128, 64, 32));
}

} // namespace

TEST(ImageCacheTest, TgaIsShownAndDecodedOnce)
{
    CImageCache cache;
    const QImage *first = cache.Get(kTga);
    ASSERT_NE(first, nullptr);
    ExpectSixColours(*first);
    // The same pointer means the second call was answered from the stored entry.
    EXPECT_EQ(cache.Get(kTga), first);
    EXPECT_EQ(cache.DecodeCount(), 1);
}

TEST(ImageCacheTest, FallbackReadsContentWhoseExtensionLies)
{
    QTemporaryDir dir;
    // A TGA under a JPEG name: only asking every reader finds it.
    const QString tgaAsJpeg = dir.filePath("holiday.jpg");
    ASSERT_TRUE(QFile::copy(kTga, tgaAsJpeg));
    ExpectSixColours(CImageCache::LoadPhoto(tgaAsJpeg));

    // A BMP under a JPEG name, as a turned photo is written.
    QImage bmp(5, 7, QImage::Format_RGB32);
    bmp.fill(qRgb(10, 200, 30));
    const QString bmpAsJpeg = dir.filePath("turned.jpg");
    // The explicit format overrides what the .jpg suffix would choose.
    ASSERT_TRUE(bmp.save(bmpAsJpeg, "BMP"));
    const QImage loaded = CImageCache::LoadPhoto(bmpAsJpeg);
    ASSERT_EQ(loaded.size(), QSize(5, 7));
    EXPECT_EQ(loaded.pixel(4, 6), qRgb(10, 200, 30));
}

TEST(ImageCacheTest, FailedLoadsAreNotRemembered)
{
    QTemporaryDir dir;
    CImageCache cache;
    const QString path = dir.filePath("later.png");
    EXPECT_EQ(cache.Get(QString()), nullptr);
    EXPECT_EQ(cache.Get(dir.path()), nullptr); // a folder
    EXPECT_EQ(cache.Get(path), nullptr);       // missing

    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image at all");
    // Closing flushes the text to disk before Get reads it.
    junk.close();
    EXPECT_EQ(cache.Get(junk.fileName()), nullptr);
    // Four failures so far, an empty path, a folder, a missing file and junk, and no entry for
    // them.
    EXPECT_EQ(cache.Count(), 0);

    // The same path failed above, so a remembered failure would show here.
    WritePng(dir, "later.png", qRgb(1, 2, 3));
    ASSERT_NE(cache.Get(path), nullptr);
    EXPECT_EQ(cache.Count(), 1);
}

TEST(ImageCacheTest, DeletedFileStaysShownUntilCleared)
{
    QTemporaryDir dir;
    CImageCache cache;
    const QString path = WritePng(dir, "a.png", qRgb(9, 9, 9));
    ASSERT_NE(cache.Get(path), nullptr);
    ASSERT_TRUE(QFile::remove(path));
    const QImage *kept = cache.Get(path);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->pixel(0, 0), qRgb(9, 9, 9));
    // With the entry gone, Get has to go back to the disk, where the file no longer exists.
    cache.Clear();
    EXPECT_EQ(cache.Get(path), nullptr);
}

TEST(ImageCacheTest, PruneKeepsExactlyThePathsInUse)
{
    QTemporaryDir dir;
    CImageCache cache;
    const QString a = WritePng(dir, "a.png", qRgb(1, 0, 0));
    const QString b = WritePng(dir, "b.png", qRgb(0, 1, 0));
    const QString c = WritePng(dir, "c.png", qRgb(0, 0, 1));
    for (const QString &p : {a, b, c})
        ASSERT_NE(cache.Get(p), nullptr);

    // Paths compare exactly: an upper-case spelling keeps nothing.
    cache.Prune({a, c, b.toUpper()});
    // Only a and c were passed as they were cached; b was named in upper case and so is dropped.
    EXPECT_TRUE(cache.Contains(a));
    EXPECT_FALSE(cache.Contains(b));
    EXPECT_TRUE(cache.Contains(c));

    cache.Prune({});
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ImageCacheTest, PutKeepsAnExistingEntryReplaceDoesNot)
{
    CImageCache cache;
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));

    // No such file is needed: Get finds the entry by its path before any decoding.
    cache.Put("/x/1.bmp", red);
    cache.Put("/x/1.bmp", blue);
    EXPECT_EQ(cache.Get("/x/1.bmp")->pixel(0, 0), qRgb(255, 0, 0));
    cache.Replace("/x/1.bmp", blue);
    EXPECT_EQ(cache.Get("/x/1.bmp")->pixel(0, 0), qRgb(0, 0, 255));
    // A null image is not stored.
    cache.Put("/x/2.bmp", QImage());
    EXPECT_FALSE(cache.Contains("/x/2.bmp"));
}
