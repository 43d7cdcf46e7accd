// The plugin as any QImageReader meets it: HEIC and AVIF files made here
// with libheif's encoders, read by name and by content, with the options
// the program uses, and damaged files refused without a crash.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/page/PageTestSupport.h"
#include "tests/support/HeifFixture.h"

using namespace heif_fixture;

namespace {

// The four quadrant colours of image, clockwise from the top left.
void ExpectQuadrants(const QImage &image, QRgb topLeft, QRgb topRight, QRgb bottomRight, QRgb bottomLeft)
{
    // The points are worked out from the image's own size, so the check serves turned and scaled
    // images alike. Sampling the middle of each quadrant keeps away from the edges, where lossy
    // coding and scaling mix colours, and Near allows for small shifts.
    const QSize size = image.size();
    EXPECT_TRUE(Near(image.pixel(TopLeftCentre(size)), topLeft)) << "top left";
    EXPECT_TRUE(Near(image.pixel(TopRightCentre(size)), topRight)) << "top right";
    EXPECT_TRUE(Near(image.pixel(BottomRightCentre(size)), bottomRight)) << "bottom right";
    EXPECT_TRUE(Near(image.pixel(BottomLeftCentre(size)), bottomLeft)) << "bottom left";
}

class HeifReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
    }

    QString Write(const QString &name, heif_compression_format compression = heif_compression_HEVC,
                  heif_orientation orientation = heif_orientation_normal, QSize size = QSize(64, 48))
    {
        const QString path = dir.filePath(name);
        const QString why = WriteHeif(FourQuadrants(size), path, compression, orientation);
        // An empty string means success, otherwise it tells the reason. EXPECT is used in these
        // helpers because ASSERT needs a function that returns void; the path is therefore
        // returned even after a failure.
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        return path;
    }

    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QString WriteBytes(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the local object is destroyed on return, so the bytes are on
        // disk before the caller opens the path.
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(HeifReader, ThePluginIsFoundBesideTheProgram)
{
    // Qt searches for plugins beside the program only once an application object exists, which
    // SetUp has seen to.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char *format : {"heic", "heif", "avif"})
        EXPECT_TRUE(formats.contains(format)) << format;
    const QList<QByteArray> types = QImageReader::supportedMimeTypes();
    for (const char *type : {"image/heic", "image/heif", "image/avif"})
        EXPECT_TRUE(types.contains(type)) << type;
}

TEST_F(HeifReader, ReadsAPhoneHeicWithItsSizeBeforeDecoding)
{
    const QString path = Write("IMG_0001.heic");
    QImageReader reader(path);
    reader.setAutoTransform(false); // as the program reads photos
    EXPECT_TRUE(reader.canRead());
    EXPECT_EQ(reader.format(), "heic");
    // Asked before read(), so the size has to come from the file's header. A caller can then
    // choose a scaled size before decoding anything.
    EXPECT_EQ(reader.size(), QSize(64, 48));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(64, 48));
    EXPECT_FALSE(image.hasAlphaChannel());
    ExpectQuadrants(image, kTopLeft, kTopRight, kBottomRight, kBottomLeft);
}

TEST_F(HeifReader, ScaledSizeGivesThatSize)
{
    const QString path = Write("scaled.heic");
    // Half size, another shape and double size. The 20 x 40 case shows that the size is taken
    // literally: a 4:3 picture is stretched, not fitted, and its quadrants stretch with it.
    for (const QSize scaled : {QSize(32, 24), QSize(20, 40), QSize(128, 96)}) {
        SCOPED_TRACE(testing::Message() << scaled.width() << "x" << scaled.height());
        QImageReader reader(path);
        reader.setScaledSize(scaled);
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), scaled);
        ExpectQuadrants(image, kTopLeft, kTopRight, kBottomRight, kBottomLeft);
    }
}

TEST_F(HeifReader, ContentDecidesWhateverTheName)
{
    const QString path = Write("phone.heic");
    const QString misnamed = WriteBytes("phone.jpg", Bytes(path));
    const QString noName = WriteBytes("phone", Bytes(path));
    for (const QString &file : {misnamed, noName}) {
        SCOPED_TRACE(file.toStdString());
        QImageReader reader(file);
        // Makes the reader ignore the suffix, so "phone.jpg" is recognised by its bytes alone, as
        // is the file without any suffix.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), "heic");
        EXPECT_EQ(reader.read().size(), QSize(64, 48));
    }
    // From a device without a name, too, and peeking leaves it where it was.
    QBuffer buffer;
    // Must come before open(), as QBuffer does not take new data while it is open.
    buffer.setData(Bytes(path));
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(QImageReader::imageFormat(&buffer), "heic");
    // Recognising the format may only peek at the device. If it consumed bytes, a reader given the
    // same buffer next would start in the middle of the file.
    EXPECT_EQ(buffer.pos(), 0);
}

// A photo taken with the phone held upright keeps its pixels as the sensor
// saw them and a turn in the file; it is shown turned, and the program,
// which reads photos as stored, must see it so as well.
TEST_F(HeifReader, TurnsAndMirrorsOfTheFileAreApplied)
{
    struct Case {
        heif_orientation orientation;
        QSize size;
        QRgb topLeft, topRight, bottomRight, bottomLeft;
    };
    // Colours are listed as the turned picture shows them, clockwise from the top left. For a
    // quarter turn clockwise, 64 x 48 becomes 48 x 64, the stored bottom left moves to the top
    // left and the stored top left to the top right.
    const Case cases[] = {
        {heif_orientation_rotate_90_cw, QSize(48, 64), kBottomLeft, kTopLeft, kTopRight, kBottomRight},
        {heif_orientation_rotate_180, QSize(64, 48), kBottomRight, kBottomLeft, kTopLeft, kTopRight},
        {heif_orientation_rotate_270_cw, QSize(48, 64), kTopRight, kBottomRight, kBottomLeft, kTopLeft},
        {heif_orientation_flip_horizontally, QSize(64, 48), kTopRight, kTopLeft, kBottomLeft, kBottomRight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.orientation));
        const QString path = Write(QStringLiteral("turned%1.heic").arg(int(c.orientation)), heif_compression_HEVC,
                                   c.orientation);
        QImageReader reader(path);
        // With Qt's own transform switched off, the turn has to be done by the plugin while it
        // decodes. Merely reporting it to the reader would leave the image lying on its side.
        reader.setAutoTransform(false);
        // The size told before decoding must already be the turned one, or callers would lay out a
        // 48 x 64 photo as 64 x 48.
        EXPECT_EQ(reader.size(), c.size);
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), c.size);
        ExpectQuadrants(image, c.topLeft, c.topRight, c.bottomRight, c.bottomLeft);
    }
}

TEST_F(HeifReader, ReadsAvif)
{
    // An AV1 encoder is an optional part of libheif, so its absence skips the test instead of
    // failing it.
    if (!HasEncoder(heif_compression_AV1))
        GTEST_SKIP() << "libheif has no AV1 encoder here to make the fixture";
    const QString path = Write("picture.avif", heif_compression_AV1);
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "avif");
    EXPECT_EQ(reader.size(), QSize(64, 48));
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), QSize(64, 48)) << reader.errorString().toStdString();
    ExpectQuadrants(image, kTopLeft, kTopRight, kBottomRight, kBottomLeft);

    // An AVIF named as a HEIC is still an AVIF.
    QImageReader byContent(WriteBytes("picture.heic", Bytes(path)));
    EXPECT_EQ(byContent.read().size(), QSize(64, 48));
}

TEST_F(HeifReader, DamagedAndForeignFilesAreRefused)
{
    const QByteArray good = Bytes(Write("good.heic"));
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    const QString pngPath = dir.filePath("png.png");
    ASSERT_TRUE(png.save(pngPath));

    QByteArray garbledBoxes = good;
    // Past the type box, the meta box's contents become noise.
    for (qsizetype i = 40; i < qMin<qsizetype>(garbledBoxes.size(), 400); ++i)
        garbledBoxes[i] = char(i * 37);
    QByteArray hugeBox = good.left(32);
    // A box starts with its length in four bytes, highest first. With 0x7F in front it claims at
    // least 2,130,706,432 bytes, while only 32 are there.
    hugeBox[0] = '\x7F'; // a type box claiming two gigabytes

    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty.heic", QByteArray()},
        {"type_box_only.heic", good.left(24)},
        {"first_half.heic", good.left(good.size() / 2)},
        {"all_but_the_end.heic", good.left(good.size() - 16)},
        {"garbled_boxes.heic", garbledBoxes},
        {"huge_type_box.heic", hugeBox},
        {"png_inside.heic", Bytes(pngPath)},
        {"text.heic", QByteArray("this is a note, not a photo\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The format is named outright to put the bytes to the HEIC reader. The PNG is sound in
        // itself and must still be refused under that format.
        QImageReader reader(WriteBytes(c.name, c.bytes), "heic");
        QImage image;
        EXPECT_FALSE(reader.read(&image));
        // Checked besides the result of read(), so that no half-decoded picture is handed out with
        // the failure.
        EXPECT_TRUE(image.isNull());
    }
}

TEST_F(HeifReader, TheReadersAllocationLimitHolds)
{
    // 1024 x 768 as 24-bit pixels is over 2 MB.
    const QString path = Write("large.heic", heif_compression_HEVC, heif_orientation_normal, QSize(1024, 768));
    // The limit applies to every reader in the process, so the old value is kept and put back for
    // later tests. It counts in megabytes.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    QImageReader refused(path);
    EXPECT_EQ(refused.size(), QSize(1024, 768)); // the size alone is still told
    // Must be read before the limit is restored. The pixels need 1024 x 768 x 3 = 2,359,296 bytes,
    // more than the 1,048,576 allowed.
    EXPECT_TRUE(refused.read().isNull());
    QImageReader::setAllocationLimit(limit);

    // The same file opens under the old limit, which shows that the refusal came from the limit
    // and not from the file.
    QImageReader allowed(path);
    EXPECT_EQ(allowed.read().size(), QSize(1024, 768));
}
