// The skin archive built for libombrel.so: its names, entry kinds, PNG
// formats and sizes, and the properties that make each image fit its place.

#include <map>
#include <set>

#include <QImage>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include "tests/ombrel/SkinTable.h"

namespace {

struct ArchiveEntry {
    unsigned long method = 0;
    unsigned long flags = 0;
    QByteArray data;
};

// Reads every entry of the built archive; the names are kept in a multimap
// so a duplicated name shows.
std::multimap<QString, ArchiveEntry> ReadArchive()
{
    std::multimap<QString, ArchiveEntry> entries;
    unzFile zip = unzOpen64(OMBREL_SKIN_ZIP);
    if (!zip)
        return entries;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[512] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        ArchiveEntry entry;
        entry.method = info.compression_method;
        entry.flags = info.flag;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            entry.data.resize(qsizetype(info.uncompressed_size));
            const int got = unzReadCurrentFile(zip, entry.data.data(), unsigned(entry.data.size()));
            entry.data.resize(got < 0 ? 0 : got);
            unzCloseCurrentFile(zip);
        }
        entries.emplace(QString::fromUtf8(name), std::move(entry));
    }
    unzClose(zip);
    return entries;
}

class SkinArchiveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_entries = new std::multimap<QString, ArchiveEntry>(ReadArchive()); }
    static void TearDownTestSuite() { delete s_entries; }

    static QImage Image(const QString &name)
    {
        const auto it = s_entries->find(name);
        return it == s_entries->end() ? QImage() : QImage::fromData(it->second.data, "PNG")
                                                       .convertToFormat(QImage::Format_ARGB32);
    }

    static std::multimap<QString, ArchiveEntry> *s_entries;
};

std::multimap<QString, ArchiveEntry> *SkinArchiveTest::s_entries = nullptr;

TEST_F(SkinArchiveTest, HoldsExactlyTheSkinImagesAtItsRoot)
{
    std::multiset<QString> names;
    for (const auto &[name, entry] : *s_entries)
        names.insert(name);
    std::multiset<QString> expected;
    for (const auto &image : ExpectedSkinImages())
        expected.insert(image.name);
    ASSERT_EQ(expected.size(), 42u);
    EXPECT_EQ(names, expected);
}

TEST_F(SkinArchiveTest, EntriesAreStoredOrDeflatedWithoutEncryption)
{
    ASSERT_FALSE(s_entries->empty());
    for (const auto &[name, entry] : *s_entries) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(entry.method == 0 || entry.method == 8) << entry.method;
        EXPECT_EQ(entry.flags & 1u, 0u);   // bit 0: encrypted
    }
}

TEST_F(SkinArchiveTest, EveryImageIsAnEightBitRgbaPngOfItsPlacesSize)
{
    for (const auto &expected : ExpectedSkinImages()) {
        SCOPED_TRACE(expected.name.toStdString());
        const auto it = s_entries->find(expected.name);
        ASSERT_NE(it, s_entries->end());
        const QByteArray &png = it->second.data;
        // Signature, then the IHDR chunk: length, type, width, height, bit
        // depth, colour type (6 = RGB with alpha).
        ASSERT_GE(png.size(), 33);
        ASSERT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        ASSERT_EQ(png.mid(12, 4), QByteArray("IHDR"));
        EXPECT_EQ(int(quint8(png[24])), 8);
        EXPECT_EQ(int(quint8(png[25])), 6);
        const QImage image = QImage::fromData(png, "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), expected.width);
        EXPECT_EQ(image.height(), expected.height);
    }
}

// A state image is drawn over the normal one: where the normal image shows,
// the state image must cover it, or the normal glyph shows through.
TEST_F(SkinArchiveTest, StateImagesDifferFromAndCoverTheNormalImage)
{
    std::vector<QString> stems(std::begin(kStateButtonStems), std::end(kStateButtonStems));
    stems.push_back(QStringLiteral("button"));
    for (const QString &stem : stems) {
        const QImage normal = Image(stem + QStringLiteral("_normal.png"));
        ASSERT_FALSE(normal.isNull()) << stem.toStdString();
        for (const char *state : {"hover", "pushed", "disabled"}) {
            const QString name = QStringLiteral("%1_%2.png").arg(stem, QLatin1String(state));
            if (stem == QLatin1String("button") && qstrcmp(state, "disabled") == 0)
                continue;
            SCOPED_TRACE(name.toStdString());
            const QImage image = Image(name);
            ASSERT_EQ(image.size(), normal.size());
            EXPECT_NE(image, normal);
            int uncovered = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) + 2 < qAlpha(normal.pixel(x, y)))
                        ++uncovered;
            EXPECT_EQ(uncovered, 0);
        }
    }
}

TEST_F(SkinArchiveTest, DisabledStatesAreGreyAndTheOthersInColour)
{
    auto isGrey = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) != 0 && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)))
                    return false;
            }
        return true;
    };
    for (const char *stem : kStateButtonStems) {
        SCOPED_TRACE(stem);
        const QImage disabled = Image(QLatin1String(stem) + QLatin1String("_disabled.png"));
        ASSERT_FALSE(disabled.isNull());
        EXPECT_TRUE(isGrey(disabled));
        EXPECT_FALSE(isGrey(Image(QLatin1String(stem) + QLatin1String("_hover.png"))));
    }
}

// The toolbar shows the left 86 x 32 pixels of the middle rows (a 2-pixel
// inset in a 90 x 36 button) and writes the caption on the right: the
// pictogram must lie inside the shown part and leave the caption's side clear.
TEST_F(SkinArchiveTest, MainToolbarIconsFitBesideTheirCaption)
{
    for (const char *tool : {"new", "open", "save", "publish"}) {
        const QString name = QStringLiteral("dui_button_%1_normal.png").arg(QLatin1String(tool));
        SCOPED_TRACE(name.toStdString());
        const QImage image = Image(name);
        ASSERT_FALSE(image.isNull());
        QRect used;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    used |= QRect(x, y, 1, 1);
        ASSERT_FALSE(used.isEmpty());
        EXPECT_TRUE(QRect(0, 4, 40, 32).contains(used)) << used.x() << "," << used.y() << " "
                                                        << used.width() << "x" << used.height();
    }
}

// The splash is a layered window with per-pixel alpha: clear corners around
// a rounded card, a soft shadow, an opaque middle.
TEST_F(SkinArchiveTest, SplashHasPerPixelAlpha)
{
    const QImage splash = Image(QStringLiteral("screen_splash.png"));
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(qAlpha(splash.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(splash.pixel(splash.width() - 1, 0)), 0);
    EXPECT_EQ(qAlpha(splash.pixel(splash.width() / 2, splash.height() / 2)), 255);
    int partial = 0;
    for (int y = 0; y < splash.height(); ++y)
        for (int x = 0; x < splash.width(); ++x)
            partial += qAlpha(splash.pixel(x, y)) > 0 && qAlpha(splash.pixel(x, y)) < 255;
    EXPECT_GT(partial, 1000);   // the shadow, not just antialiased corners
}

} // namespace
