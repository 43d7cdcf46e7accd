/*
 * Checks that CTgaReader turns three encodings of one small picture into the same RGB32 image, and
 * that it answers cut, altered or foreign data with a null image. Fixture loads the bytes; the
 * refusal cases then damage a copy in memory, so the files on disk stay whole.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "page/CTgaReader.h"

namespace {

QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(PAGORA_TEST_DATA "/page/") + QLatin1String(name));
    // EXPECT, because gtest's fatal ASSERT cannot be used in a function that returns a value. If
    // the file does not open, the failure is recorded and the caller gets an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

// Each fixture holds the same 3 x 2 picture: red, green, blue over white,
// black, brown.
TEST(TgaReaderTest, ReadsEveryVariantToTheSamePicture)
{
    for (const char *name : {"six_colours.tga", "six_colours_rle32_topdown.tga",
                             "six_colours_mapped.tga"}) {
        SCOPED_TRACE(name);
        const QImage image = CTgaReader::Read(Fixture(name));
        ASSERT_EQ(image.size(), QSize(3, 2));
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
        EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(0, 1), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(2, 1), qRgb(128, 64, 32));
    }
}

TEST(TgaReaderTest, RefusesShortAndForeignData)
{
    for (const char *name : {"six_colours.tga", "six_colours_rle32_topdown.tga",
                             "six_colours_mapped.tga"}) {
        SCOPED_TRACE(name);
        QByteArray data = Fixture(name);
        // Cutting one byte here would shorten just the footer and leave the pixel data whole, so
        // the cut has to reach past it.
        if (QByteArray(name).contains("rle"))
            data.chop(26 + 5); // footer and the last raw pixels
        else
            data.chop(1);
        EXPECT_TRUE(CTgaReader::Read(data).isNull());
    }

    // A header promising 65535 x 65535 pixels over a few bytes is refused
    // without trying to allocate the picture.
    QByteArray huge = Fixture("six_colours.tga");
    // Bytes 12 to 15 of a TGA header are width and height, low byte first; 0xFFFF is 65535.
    huge[12] = huge[13] = huge[14] = huge[15] = char(0xFF);
    EXPECT_TRUE(CTgaReader::Read(huge).isNull());

    QByteArray mappedIndexOutsideMap = Fixture("six_colours_mapped.tga");
    mappedIndexOutsideMap[mappedIndexOutsideMap.size() - 1] = char(40);
    EXPECT_TRUE(CTgaReader::Read(mappedIndexOutsideMap).isNull());

    // 24 bytes are more than the 18 of a TGA header, so length alone is no reason to refuse them.
    EXPECT_TRUE(CTgaReader::Read(QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24)).isNull());
    EXPECT_TRUE(CTgaReader::Read(QByteArray()).isNull());
}
