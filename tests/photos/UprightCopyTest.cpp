/*
 * Builds photos with known orientation tags, has them stored upright, and checks both the pixels
 * and the file that come out. The fixture gives a test its own temporary folder: Source() writes a
 * photo there, UprightCopy::Write() makes the file at Target() from it, and the helpers read that
 * file back as bytes, as untransformed pixels or as quantisation tables. The tables tell a
 * lossless turn from a fresh encoding. Other tests need no files: they hand JPEG bytes straight to
 * JpegCodec and PhotoMetadata and check sizes, rows, colours and the answers to unreadable input.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "photos/JpegCodec.h"
#include "photos/PhotoMetadata.h"
#include "photos/UprightCopy.h"
#include "tests/support/PhotoFixtures.h"

using namespace photofixtures;
using Result = UprightCopy::Result;

namespace {

// With auto-transform off, an orientation tag left in the copy cannot turn the pixels on reading,
// so a picture that looks upright here really is stored upright. A file that cannot be read gives
// a null image.
QImage ReadAsStored(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read();
}

// The byte count is compared as well, so a short write counts as a failure and not as a smaller
// fixture.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with content that is known not to be empty.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The payloads of a JPEG's DQT segments, in file order.
QList<QByteArray> QuantisationTables(const QByteArray &jpeg)
{
    QList<QByteArray> tables;
    // The walk starts behind the two-byte start-of-image marker, which has no length field.
    qsizetype at = 2;
    // The four bytes of a marker and its length must be there before they are read. A byte other
    // than 0xFF where a marker belongs ends the walk.
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        if (marker == 0xDA) // image data follows
            break;
        if (marker == 0xDB)
            tables.append(jpeg.mid(at + 4, length - 2));
        // The length counts its own two bytes but not the marker's. A segment with one 65-byte
        // table has length 67: the payload is 67 - 2 = 65 bytes and the next marker lies 2 + 67 =
        // 69 bytes on.
        at += 2 + length;
    }
    return tables;
}

// A DQT payload (8-bit table: precision and id, then 64 steps in zigzag
// order) with its 8x8 table mirrored along the diagonal, as a quarter turn
// of the blocks needs it.
QByteArray Transposed(const QByteArray &table)
{
    // Entry i is the place, row * 8 + column, of the i-th stored step: entry 2 is 8, which is row
    // 1, column 0.
    static const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    QByteArray natural(64, 0);
    for (int i = 0; i < 64; ++i)
        natural[kZigzag[i]] = table[1 + i];
    // Starting from a copy keeps byte 0, the precision and id, while the 64 steps behind it are
    // replaced.
    QByteArray result = table;
    for (int i = 0; i < 64; ++i) {
        // Row and column swap places. For i = 1 the place is 1 (row 0, column 1), so the step is
        // taken from natural[8], which came from table[3]; for i = 2 it is taken from natural[1],
        // which came from table[2].
        const int at = kZigzag[i];
        result[1 + i] = natural[(at % 8) * 8 + at / 8];
    }
    return result;
}

class UprightCopyTest : public ::testing::Test {
protected:
    QString Source(const QByteArray &bytes, const QString &name = QStringLiteral("IMG_0001.jpg"))
    {
        const QString path = m_dir.filePath(QStringLiteral("camera/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and so does not
        // compile in a function that returns one.
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // Names a path without creating its folder, so unless the test makes album/Photos itself, a
    // successful Write() must have done so.
    QString Target(const QString &name = QStringLiteral("album/Photos/IMG_0001.jpg")) const
    {
        return m_dir.filePath(name);
    }

    // Removed with its content when the test object goes, so tests can use the same file names
    // without meeting each other's files.
    QTemporaryDir m_dir;
};

struct OrientationCase {
    const char *format;
    // The size of the picture seen upright. For orientations 5 to 8 the stored pixels have width
    // and height swapped.
    QSize size;
    int orientation;
    Result expected;
};

class EachOrientation : public UprightCopyTest, public ::testing::WithParamInterface<OrientationCase> {};

// Whole 16-pixel blocks turn without loss in every direction; with partial
// blocks at the right and bottom edges only the transpose (which moves no
// edge) is lossless and the rest is encoded again. PNG is always encoded
// again, losing nothing.
const OrientationCase kOrientationCases[] = {
    {"jpeg", {64, 48}, 1, Result::Copied},       {"jpeg", {64, 48}, 2, Result::Lossless},
    {"jpeg", {64, 48}, 3, Result::Lossless},     {"jpeg", {64, 48}, 4, Result::Lossless},
    {"jpeg", {64, 48}, 5, Result::Lossless},     {"jpeg", {64, 48}, 6, Result::Lossless},
    {"jpeg", {64, 48}, 7, Result::Lossless},     {"jpeg", {64, 48}, 8, Result::Lossless},
    {"jpeg", {66, 50}, 2, Result::ReEncoded},    {"jpeg", {66, 50}, 3, Result::ReEncoded},
    {"jpeg", {66, 50}, 4, Result::ReEncoded},    {"jpeg", {66, 50}, 5, Result::Lossless},
    {"jpeg", {66, 50}, 6, Result::ReEncoded},    {"jpeg", {66, 50}, 7, Result::ReEncoded},
    {"jpeg", {66, 50}, 8, Result::ReEncoded},    {"png", {66, 50}, 1, Result::Copied},
    {"png", {66, 50}, 3, Result::ReEncoded},     {"png", {66, 50}, 6, Result::ReEncoded},
    {"png", {66, 50}, 7, Result::ReEncoded},
};

// Test names must be unique and made of letters, digits and underscores, for example
// jpeg64_orientation6. The height is left out because the width already tells the two sizes apart;
// a new case that shares format, width and orientation with another would clash.
INSTANTIATE_TEST_SUITE_P(Photos, EachOrientation, ::testing::ValuesIn(kOrientationCases),
                         [](const ::testing::TestParamInfo<OrientationCase> &info) {
                             return std::string(info.param.format) + std::to_string(info.param.size.width())
                                    + "_orientation" + std::to_string(info.param.orientation);
                         });

TEST_P(EachOrientation, IsStoredUprightWithItsOrientationReset)
{
    const OrientationCase &c = GetParam();
    const QByteArray photo = OrientedPhoto(c.orientation, c.size, c.format);
    const QString source = Source(photo, QStringLiteral("photo.") + c.format);
    if (QByteArray(c.format) == "jpeg") {
        // The fixture is what Qt, too, reads as upright.
        QImageReader oracle(source);
        oracle.setAutoTransform(true);
        ASSERT_TRUE(HasQuadrants(oracle.read()));
    }
    // Checked before the copy is made, so that a failure further down points at Write() and not at
    // the reading of the tag.
    ASSERT_EQ(PhotoMetadata::Read(source).orientation, c.orientation);

    const QString target = Target(QStringLiteral("album/Photos/photo.") + c.format);
    // The pixels alone cannot replace this check: a photo encoded again also has its quadrants in
    // place, which would hide a lossless turn that no longer happens.
    ASSERT_EQ(UprightCopy::Write(source, target), c.expected);

    const QImage copy = ReadAsStored(target);
    EXPECT_EQ(copy.size(), c.size);
    EXPECT_TRUE(HasQuadrants(copy));
    if (QByteArray(c.format) == "png") {
        // Converted to RGB32 so that the pixel values decide and not the format the PNG was read
        // in.
        EXPECT_EQ(copy.convertToFormat(QImage::Format_RGB32), UprightPicture(c.size)) << "a PNG loses nothing";
    }
    // A photo with orientation 1 must arrive byte for byte. Nothing was reset in it, so the
    // metadata checks below do not apply.
    if (c.expected == Result::Copied) {
        EXPECT_EQ(ReadFile(target), photo);
        return;
    }

    // The second argument asks for the preview as well; without it the null thumbnail expected
    // below would prove nothing.
    const PhotoMetadata::CFacts facts = PhotoMetadata::Read(target, true);
    EXPECT_EQ(facts.orientation, 1);
    if (QByteArray(c.format) == "jpeg") {
        // No time was passed to OrientedPhoto() above, so this is the one the fixture writes by
        // itself.
        EXPECT_EQ(facts.taken, QDateTime(QDate(2024, 7, 14), QTime(10, 30, 0))) << "the EXIF block is kept";
        EXPECT_TRUE(facts.thumbnail.isNull()) << "the camera's preview shows the photo sideways";
    }
}

TEST_F(UprightCopyTest, LosslessTurnKeepsTheQuantisationTablesAndReEncodingIsAtHighQuality)
{
    // A half turn keeps the tables as they are; a quarter turn keeps them
    // mirrored along the diagonal with the blocks they quantise.
    for (const int orientation : {3, 6}) {
        // 64x48 is 4 by 3 whole 16-pixel blocks, so both turns can be lossless.
        const QByteArray whole = OrientedPhoto(orientation, {64, 48}, "jpeg");
        const QString copy = Target(QStringLiteral("album/Photos/whole%1.jpg").arg(orientation));
        ASSERT_EQ(UprightCopy::Write(Source(whole, QStringLiteral("w%1.jpg").arg(orientation)), copy), Result::Lossless);
        QList<QByteArray> tables = QuantisationTables(whole);
        ASSERT_EQ(tables.size(), 2);
        // One byte of precision and id and 64 steps is the layout that Transposed() indexes
        // without a check of its own.
        ASSERT_EQ(tables.front().size(), 65) << "one 8-bit table a segment";
        if (orientation == 6) {
            for (QByteArray &table : tables)
                table = Transposed(table);
        }
        // Whole lists are compared, so the number of tables and their order count as well as the
        // steps.
        EXPECT_EQ(QuantisationTables(ReadFile(copy)), tables) << "orientation " << orientation;
    }

    // Partial blocks: encoded again at quality 95 or better, whose luminance
    // table has no step above 12 (quality 90 has steps up to 24).
    const QString partial = Target(QStringLiteral("album/Photos/partial.jpg"));
    // 66 = 4 * 16 + 2 and 50 = 3 * 16 + 2, so both edges end in partial blocks and the turn for
    // orientation 6 cannot be lossless.
    ASSERT_EQ(UprightCopy::Write(Source(OrientedPhoto(6, {66, 50}, "jpeg"), QStringLiteral("partial.jpg")), partial),
              Result::ReEncoded);
    const QList<QByteArray> reEncoded = QuantisationTables(ReadFile(partial));
    ASSERT_FALSE(reEncoded.isEmpty());
    const QByteArray luminance = reEncoded.front();
    // The high four bits are the precision, and zero means one byte a step. With 16-bit steps the
    // loop below would compare halves of steps.
    ASSERT_EQ(uchar(luminance[0]) >> 4, 0) << "8-bit table";
    for (qsizetype i = 1; i < luminance.size() && i <= 64; ++i) {
        EXPECT_LE(uchar(luminance[i]), 12) << "step " << i;
    }
}

TEST_F(UprightCopyTest, NeverWritesOverAnExistingFileOrThroughALink)
{
    const QString source = Source(OrientedPhoto(6, {64, 48}, "jpeg"));
    const QString outside = m_dir.filePath(QStringLiteral("outside.jpg"));
    ASSERT_TRUE(WriteFile(outside, "keep me"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("album/Photos")));
    // The target is itself a link to a file outside the album, so a writer that followed it would
    // replace "keep me".
    ASSERT_TRUE(QFile::link(outside, Target()));
    const QString existing = Target(QStringLiteral("album/Photos/existing.jpg"));
    ASSERT_TRUE(WriteFile(existing, "mine"));

    // The source inside the braces is still the outer variable; the loop variable hides it only in
    // the body. Orientation 6 needs a turn and orientation 1 a plain copy, and both have to
    // refuse.
    for (const QString &source : {source, Source(OrientedPhoto(1, {64, 48}, "jpeg"), QStringLiteral("plain.jpg"))}) {
        EXPECT_EQ(UprightCopy::Write(source, Target()), Result::Failed);
        EXPECT_EQ(UprightCopy::Write(source, existing), Result::Failed);
    }
    EXPECT_EQ(ReadFile(outside), "keep me");
    EXPECT_EQ(ReadFile(existing), "mine");
    // The two entries are the link and existing.jpg. Hidden files are listed too, so a leftover
    // whose name starts with a dot would be counted.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("album/Photos"))).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
        << "no temporary file left behind";
}

TEST_F(UprightCopyTest, CaptureTimeIsWhenThePhotoWasTakenElseTheFileTime)
{
    const QString taken = Source(OrientedPhoto(1, {32, 32}, "jpeg", QDateTime(QDate(2019, 2, 3), QTime(4, 5, 6))),
                                 QStringLiteral("a.jpg"));
    EXPECT_EQ(PhotoMetadata::CaptureTime(taken), QDateTime(QDate(2019, 2, 3), QTime(4, 5, 6)));

    // The invalid time makes a photo without a capture time, so the file's modification time has
    // to answer.
    const QString plain = Source(OrientedPhoto(1, {32, 32}, "jpeg", QDateTime()), QStringLiteral("b.jpg"));
    QFile file(plain);
    // setFileTime() works only on an open file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime fileTime(QDate(2021, 6, 1), QTime(12, 0, 0));
    ASSERT_TRUE(file.setFileTime(fileTime, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(PhotoMetadata::CaptureTime(plain), fileTime);

    // A FIFO named like a photo is neither read nor waited on.
    const QString fifo = m_dir.filePath(QStringLiteral("camera/fifo.jpg"));
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so code that
    // simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(PhotoMetadata::Read(fifo).orientation, 1);
    EXPECT_EQ(UprightCopy::Write(fifo, Target(QStringLiteral("album/Photos/fifo.jpg"))), Result::Failed);
}

TEST(JpegCodec, DecodesAtTheSmallestScaleThatCoversTheBox)
{
    const QByteArray jpeg = OrientedPhoto(1, {640, 480}, "jpeg");
    // An eighth of 640x480 is 80x60 and a quarter is 160x120. For the box 100x100 the eighth is
    // too small on both sides, so the quarter is the smallest that covers it. A box larger than
    // the photo gets the photo at full size, which then does not cover it.
    const struct {
        QSize box;
        QSize decoded;
    } cases[] = {
        {{80, 60}, {80, 60}},     // an eighth
        {{100, 100}, {160, 120}}, // a quarter: an eighth would be smaller than the box
        {{640, 480}, {640, 480}}, // whole
        {{2000, 2000}, {640, 480}}, // never enlarged
    };
    for (const auto &c : cases) {
        // Receives the size of the stored photo whatever scale was chosen.
        QSize full;
        const QImage image = JpegCodec::DecodeScaled(jpeg, c.box, &full);
        EXPECT_EQ(image.size(), c.decoded) << c.box.width() << "x" << c.box.height();
        EXPECT_EQ(full, QSize(640, 480));
        EXPECT_TRUE(HasQuadrants(image));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    }
    EXPECT_TRUE(JpegCodec::DecodeScaled(QByteArray("not a jpeg"), {80, 60}).isNull());
    EXPECT_TRUE(JpegCodec::DecodeScaled(jpeg.left(100), {80, 60}).isNull());
    // The limit of 1000 is below the 307,200 stored pixels and also below the 4,800 of the reduced
    // image, so this case does not show which of the two is counted.
    EXPECT_TRUE(JpegCodec::DecodeScaled(jpeg, {80, 60}, nullptr, 1000).isNull()) << "over the pixel limit";
}

TEST(JpegCodec, DecodesAtAReductionWithEachSideRoundedUp)
{
    const QByteArray jpeg = OrientedPhoto(1, {641, 479}, "jpeg");
    // 641 / 2 = 320.5 gives 321, 641 / 4 = 160.25 gives 161 and 641 / 8 = 80.125 gives 81.
    // Rounding to the nearest would make the last two one pixel narrower.
    for (const auto &[denominator, size] : {std::pair{1, QSize(641, 479)}, std::pair{2, QSize(321, 240)},
                                            std::pair{4, QSize(161, 120)}, std::pair{8, QSize(81, 60)}}) {
        QSize full;
        const QImage image = JpegCodec::DecodeReduced(jpeg, denominator, &full);
        EXPECT_EQ(image.size(), size) << denominator;
        EXPECT_EQ(full, QSize(641, 479));
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_TRUE(HasQuadrants(image)) << denominator;
        EXPECT_EQ(qAlpha(image.pixel(5, 5)), 255);
    }
    EXPECT_TRUE(JpegCodec::DecodeReduced(jpeg, 3).isNull()) << "no such reduction";
    EXPECT_TRUE(JpegCodec::DecodeReduced(QByteArray("not a jpeg"), 2).isNull());
    EXPECT_TRUE(JpegCodec::DecodeReduced(jpeg, 1, nullptr, 1000).isNull()) << "over the pixel limit";
}

// Of a photo cropped to its panel only the rows shown are decoded: they are
// the rows of a whole decode, pixel for pixel, and the rows around them
// repeat the nearest decoded one. Every row of the photo differs from its
// neighbours, so a row skipped too many or too few shows.
TEST(JpegCodec, DecodesOnlyTheRowsAskedFor)
{
    QImage photo(640, 960, QImage::Format_RGB32);
    // Red climbs by 3 a row and repeats after 256 rows, but green is 128 further on by then, so
    // rows that far apart do not match either.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((y * 3) & 0xFF, (x + y / 2) & 0xFF, (y / 4 + x / 3) & 0xFF));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(photo.save(&buffer, "JPEG", 95));
    EXPECT_EQ(JpegCodec::StoredSize(jpeg), QSize(640, 960));
    EXPECT_FALSE(JpegCodec::StoredSize(QByteArray("not a jpeg")).isValid());

    const QImage whole = JpegCodec::DecodeReduced(jpeg, 4);
    ASSERT_EQ(whole.size(), QSize(160, 240));
    const struct {
        // Counted in rows of the reduced image, with the end excluded. Values outside the image
        // are cut to it: of 200 to 999 the rows 200 to 239 are decoded.
        JpegCodec::Rows rows;
        int first, end; // what is decoded
    } cases[] = {
        {{37, 151}, 37, 151},   // in the middle, off block boundaries
        {{0, 9}, 0, 9},         // from the top
        {{200, 999}, 200, 240}, // to the bottom and beyond
        {{-20, 5000}, 0, 240},  // everything
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows.first << ".." << c.rows.end);
        QSize full;
        // The pixel limit, 2^28, is far above the photo's 614,400 pixels. It is spelled out
        // because the rows come after it in the argument list.
        const QImage part = JpegCodec::DecodeReduced(jpeg, 4, &full, qint64(1) << 28, c.rows);
        // The part keeps the full height, so a row number means the same row in both images.
        ASSERT_EQ(part.size(), whole.size());
        EXPECT_EQ(full, QSize(640, 960));
        for (int y = 0; y < part.height(); ++y) {
            // For the rows 37 to 151, row 10 must equal row 37, and row 200 must equal row 150,
            // the last one decoded.
            const int from = std::clamp(y, c.first, c.end - 1);
            ASSERT_EQ(std::memcmp(part.constScanLine(y), whole.constScanLine(from), size_t(part.width()) * 4), 0)
                << "row " << y << " is not row " << from << " of the whole decode";
        }
    }
}

// Page images keep their colour at full resolution: one-pixel columns of
// red and blue stay apart (halved colour would blend them into purple).
TEST(JpegCodec, EncodesColourAtFullResolution)
{
    QImage page(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, x % 2 ? qRgb(230, 20, 20) : qRgb(20, 20, 230));
    const QByteArray jpeg = JpegCodec::EncodeBest(page, 100);
    ASSERT_FALSE(jpeg.isEmpty());
    // Qt decodes here instead of JpegCodec, so that a mistake shared by its encoder and decoder
    // cannot cancel out.
    const QImage back = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), page.size());
    // Even columns are blue and odd ones red, so both pairs hold the two colours side by side.
    for (int x : {10, 11, 40, 41}) {
        const QRgb expected = page.pixel(x, 16), got = back.pixel(x, 16);
        // Blended columns would have red and blue near (230 + 20) / 2 = 125, which is 105 off; a
        // tolerance of 12 leaves room for ordinary JPEG loss. Green is 20 in both colours and
        // would tell nothing.
        EXPECT_LE(std::abs(qRed(got) - qRed(expected)), 12) << x;
        EXPECT_LE(std::abs(qBlue(got) - qBlue(expected)), 12) << x;
    }
    EXPECT_TRUE(JpegCodec::EncodeBest(QImage(), 100).isEmpty());
}

} // namespace

TEST(PhotoMetadata, ReadsOrientationTimeAndTheEmbeddedPreview)
{
    const QByteArray jpeg = OrientedPhoto(8, {64, 48}, "jpeg", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    const PhotoMetadata::CFacts facts = PhotoMetadata::ReadBytes(jpeg, true);
    EXPECT_EQ(facts.orientation, 8);
    EXPECT_EQ(facts.taken, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(facts.thumbnail.size(), QSize(120, 160)) << "the stored pixels, sideways";
    EXPECT_TRUE(PhotoMetadata::ReadBytes(jpeg, false).thumbnail.isNull()) << "read only when asked";

    // Bytes that are no photo give usable defaults instead of an error: orientation 1, an invalid
    // time and no preview.
    const PhotoMetadata::CFacts none = PhotoMetadata::ReadBytes("not a photo", true);
    EXPECT_EQ(none.orientation, 1);
    EXPECT_FALSE(none.taken.isValid());
    EXPECT_TRUE(none.thumbnail.isNull());
}
