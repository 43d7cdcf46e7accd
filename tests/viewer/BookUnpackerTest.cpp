// Orvane's unpacker: names that could reach outside the book's folder are
// refused before anything is written, damaged archives are caught, and the
// start page is the browser viewer's.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QDir>
#include <QTemporaryDir>

#include "tests/viewer/ZipFixture.h"
#include "viewer/orvane/BookUnpacker.h"
#include "viewer/orvane/CZipReader.h"

namespace {

using Components = std::vector<std::string>;

// The pointer borrows the string's memory, so the string must outlive its use and stay unchanged
// meanwhile.
const uint8_t *Bytes(const std::string &s)
{
    return reinterpret_cast<const uint8_t *>(s.data());
}

// A file that cannot be opened also gives an empty string, so an empty result does not prove that
// the file exists.
std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BookUnpacker, EntryNames)
{
    // Both slashes separate, and empty or "." parts are dropped. A ".." is refused even where the
    // path would stay inside, as in Book/../x. A colon is refused wherever it stands, since it can
    // name a drive or a stream. Device names count with an extension too (nul.txt), but only as
    // the whole stem, so COM10 and console.txt pass. A name with no parts left is refused as well.
    const struct {
        const char *name;
        bool safe;
        Components components;
    } cases[] = {
        {"Book\\Images\\1.jpg", true, {"Book", "Images", "1.jpg"}},
        {"Book/Images/1.jpg", true, {"Book", "Images", "1.jpg"}},
        {"Book\\", true, {"Book"}},
        {"Book\\.\\a..b\\x", true, {"Book", "a..b", "x"}},
        {"Book\\\\main.swf", true, {"Book", "main.swf"}},
        {"..\\evil.txt", false, {}},
        {"Book\\..\\..\\evil.txt", false, {}},
        {"Book/../x", false, {}},
        {"..", false, {}},
        {"Book\\...\\x", false, {}},   // Windows reads "..." as ".."
        {"Book\\.. \\x", false, {}},
        {"\\evil.txt", false, {}},
        {"/etc/passwd", false, {}},
        {"C:\\Windows\\evil.dll", false, {}},
        {"C:evil.txt", false, {}},
        {"Book\\page.html:stream", false, {}},
        {"Book\\CON", false, {}},
        {"Book\\nul.txt", false, {}},
        {"Book\\COM1", false, {}},
        {"Book\\COM10", true, {"Book", "COM10"}},
        {"Book\\console.txt", true, {"Book", "console.txt"}},
        {"Book\\a\tb", false, {}},
        {"", false, {}},
        {".\\", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Components components;
        std::string reason;
        EXPECT_EQ(SafeEntryComponents(c.name, &components, &reason), c.safe) << reason;
        if (c.safe)
            EXPECT_EQ(components, c.components);
        else
            EXPECT_FALSE(reason.empty());
    }
}

TEST(BookUnpacker, StartPage)
{
    // book.html wins over index.html, in upper or lower case. The page nearer the top wins even
    // when listed later, as BOOK.HTML does; at equal depth it is x, which comes first. Without a
    // page the result is empty, not an error.
    const struct {
        std::vector<Components> files;
        Components start;
    } cases[] = {
        {{{"B", "index.html"}, {"B", "book.html"}}, {"B", "book.html"}},
        {{{"B", "index.html"}, {"B", "Images", "1.jpg"}}, {"B", "index.html"}},
        {{{"B", "deep", "book.html"}, {"B", "BOOK.HTML"}}, {"B", "BOOK.HTML"}},
        {{{"B", "x", "book.html"}, {"B", "y", "book.html"}}, {"B", "x", "book.html"}},
        {{{"B", "main.swf"}}, {}},
        {{}, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FindStartPage(cases[i].files), cases[i].start);
    }
}

// Gives each test a fresh folder that is deleted afterwards. The ASSERT in SetUp keeps the test
// body from running if the folder could not be made. FolderIsEmpty counts hidden files too, so
// leftovers cannot slip past it.
class Unpack : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::filesystem::path Folder() const { return m_dir.path().toStdString(); }
    bool FolderIsEmpty() const { return QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QTemporaryDir m_dir;
};

TEST_F(Unpack, WritesEveryEntryWhateverItsForm)
{
    const std::string big(300000, 'p');
    const std::string zip = MakeZip({
        {"B\\", "", false},
        {"B\\index.html", "<html>"},
        {"B\\Images\\1.jpg", big},
        {"B\\Images\\2.jpg", "stored", false},
        {"B\\empty.txt", ""},
        {"B\\book.html", "viewer", true, true},
    }, true);
    const UnpackResult result = UnpackBook(Bytes(zip), zip.size(), Folder());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.files, 5u);
    EXPECT_EQ(ReadFile(Folder() / "B/index.html"), "<html>");
    EXPECT_EQ(ReadFile(Folder() / "B/Images/1.jpg"), big);
    EXPECT_EQ(ReadFile(Folder() / "B/Images/2.jpg"), "stored");
    // Checked by existence, because ReadFile would return the same empty string for a missing
    // file.
    EXPECT_TRUE(std::filesystem::is_regular_file(Folder() / "B/empty.txt"));
    EXPECT_EQ(ReadFile(Folder() / "B/book.html"), "viewer");
    EXPECT_EQ(result.startPage, Folder() / "B" / "book.html");
}

TEST_F(Unpack, ClimbingEntryRefusesTheWholeBook)
{
    const std::string zip = MakeZip({
        {"B\\index.html", "<html>"},
        {"B\\..\\..\\evil.txt", "gotcha"},
    });
    // The target is a subfolder that does not exist yet, so that an escape would be seen:
    // inner\B\..\..\evil.txt would land in the test's own folder.
    const UnpackResult result = UnpackBook(Bytes(zip), zip.size(), Folder() / "inner");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("evil.txt"), std::string::npos) << result.error;
    // Not even inner or the harmless index.html, which comes first in the archive, may be there.
    // All names therefore have to be checked before the first write.
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(Unpack, DamagedArchivesFail)
{
    const std::string good = MakeZip({{"B\\page.txt", std::string(2000, 'z') + "tail"}});
    std::string flipped = good;
    // 30 is the fixed part of a local header and 10 the length of the name B\page.txt, so this
    // hits the sixth byte of the data.
    flipped[30 + 10 + 5] ^= 0x55; // inside the deflated data
    std::string wrongCrc = good;
    // Offset 16 of a directory record is the CRC and offset 24 the unpacked size. The local header
    // keeps the right values, so the reader has to hold the data against the directory. The size
    // goes from 2004 to 2005, which changes just the lowest byte.
    wrongCrc[good.find("PK\x01\x02") + 16] ^= 1;
    std::string longer = good; // the directory claims one byte more than the data holds
    longer[good.find("PK\x01\x02") + 24] += 1;
    const struct {
        const char *what;
        std::string zip;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"flipped data", flipped},
        {"wrong CRC", wrongCrc},
        {"wrong size", longer},
        {"no archive at all", std::string(100, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const UnpackResult result = UnpackBook(Bytes(c.zip), c.zip.size(), Folder());
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(ZipReader, StopsInflatingAtTheRecordedSize)
{
    // The directory says 10 bytes; the data inflates to far more.
    std::string zip = MakeZip({{"B\\x", std::string(100000, 'a')}});
    const size_t central = zip.find("PK\x01\x02");
    // The unpacked size takes four bytes, lowest first. The upper three must be cleared too, since
    // 100000 uses more than one.
    zip[central + 24] = 10;
    zip[central + 25] = zip[central + 26] = zip[central + 27] = 0;
    CZipReader reader;
    // Opening succeeds: the false size shows up only when the data is inflated.
    ASSERT_TRUE(reader.Open(Bytes(zip), zip.size()));
    size_t delivered = 0;
    // The callback accepts whatever it is given, so the stop has to come from the reader. Checking
    // the size after inflating everything would return false as well, but would deliver more than
    // 10 bytes.
    EXPECT_FALSE(reader.Extract(reader.Entries().at(0), [&](const uint8_t *, size_t n) {
        delivered += n;
        return true;
    }));
    EXPECT_LE(delivered, 10u);
}

} // namespace
