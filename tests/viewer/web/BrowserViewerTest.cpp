/*
 * Checks how a published book's folder gets its browser viewer: the text helpers first, each on
 * strings alone, then the search for image folders, then the writer that combines them on disk.
 * Literals are verified by decoding them again with a small independent reader. The writer's
 * settings script is compared with what MakeSettingsScript returns for the same input, so the
 * script's exact form is pinned down only in that function's own tests. Tests that touch files
 * each work in a fresh temporary folder.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "viewer/web/BrowserViewer.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a comparison of two files proves
// nothing until one of them is known to have content.
std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path &path, const std::string &bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are flushed before
    // the code under test opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Encodes one code point in one to four bytes: U+1F4F7 becomes F0 9F 93 B7. Surrogates are not
// filtered here; DecodeLiteral pairs or rejects them before it calls.
void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads a double-quoted JavaScript string literal back to UTF-8 the way a
// JavaScript engine would, failing on anything an engine would reject or
// read differently (a raw line break, an unknown escape, a lone surrogate).
bool DecodeLiteral(const std::string &literal, std::string *out)
{
    // The size check comes first because a lone quote would otherwise serve as both the opening
    // and the closing one.
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
        return false;
    out->clear();
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        const char c = literal[i];
        if (c == '"' || c == '\n' || c == '\r')
            return false;
        if (c != '\\') {
            *out += c;
            continue;
        }
        const char e = literal[++i];
        auto hex4 = [&](std::size_t at, unsigned *v) {
            // The last character is the closing quote, so the four digits must end before it.
            if (at + 4 > literal.size() - 1)
                return false;
            *v = static_cast<unsigned>(std::stoul(literal.substr(at, 4), nullptr, 16));
            return true;
        };
        if (e == '"' || e == '\\') {
            *out += e;
        } else if (e == 'n') {
            *out += '\n';
        } else if (e == 'r') {
            *out += '\r';
        } else if (e == 't') {
            *out += '\t';
        } else if (e == 'u') {
            unsigned unit = 0;
            if (!hex4(i + 1, &unit))
                return false;
            // Leaves i on the last digit; the loop's own increment then moves to the next
            // character.
            i += 4;
            char32_t c32 = unit;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                unsigned low = 0;
                // A high surrogate counts only with a low one escaped right behind it: the
                // backslash at i + 1, the u at i + 2, the digits from i + 3. That is six
                // characters to skip.
                if (literal.compare(i + 1, 2, "\\u") != 0 || !hex4(i + 3, &low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                i += 6;
                // For D83D DCF7 this gives 0x10000 + (0x3D << 10) + 0xF7 = 0x1F4F7, the camera
                // among the cases below.
                c32 = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return false;
            }
            AppendUtf8(*out, c32);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(JavaScriptStringLiteral, ReadsBackAsTheTextItWasMadeFrom)
{
    // The text with a NUL needs its length of 12 spelled out, or the string would end at the zero
    // byte.
    const std::string cases[] = {
        "",
        "My Album",
        "Tom & Jerry <b>\"quoted\"</b> 'single'",
        "</script><script>alert(1)</script>",
        "back\\slash\\\" and \\u0041",
        "line\nbreak\r\ttab",
        "line separators \xE2\x80\xA8 and \xE2\x80\xA9 end a line in old engines",
        "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xB7",  // été 日本 📷
        std::string("nul \0 inside", 12),
        "<?xml version=\"1.0\"?>\n<Tovak information=\"\">\n\t<logo>a &amp; b</logo>\n</Tovak>\n",
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(text);
        const std::string literal = JavaScriptStringLiteral(text);
        for (const char c : literal) {
            // Where char is signed, a byte such as 0xC3 would be negative and print as such in the
            // message.
            const auto u = static_cast<unsigned char>(c);
            // Plain ASCII output keeps the literal's meaning whatever encoding the script is read
            // in, and covers U+2028 and U+2029 as well. Without a bare '<', text holding </script>
            // cannot end a script element.
            EXPECT_TRUE(u >= 0x20 && u < 0x7F) << "byte " << u << " is not plain ASCII";
            EXPECT_NE(c, '<');
        }
        std::string decoded;
        // Stops here on a malformed literal, as decoded would hold only part of the text.
        ASSERT_TRUE(DecodeLiteral(literal, &decoded)) << literal;
        EXPECT_EQ(decoded, text);
    }
}

// Invalid input is replaced, not refused: each offending byte becomes one U+FFFD (EF BF BD). The
// surrogate ED A0 80 thus yields three of them, and F4 90 80 80 yields four before the valid x
// that follows.
TEST(JavaScriptStringLiteral, ReplacesInvalidUtf8)
{
    // Some literals are split in two because a hexadecimal escape takes in every hex digit that
    // follows: "\xFFb" would be read as one escape.
    struct Case {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},                  // not a lead byte
        {"\xC3", "\xEF\xBF\xBD"},                            // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"\xF4\x90\x80\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"}, // past U+10FFFF
    };
    for (const Case &c : cases) {
        std::string decoded;
        ASSERT_TRUE(DecodeLiteral(JavaScriptStringLiteral(c.bytes), &decoded));
        EXPECT_EQ(decoded, c.expected);
    }
}

// The attribute may be in double quotes, single quotes or none, and in either case; the colour
// comes back in lower case. Anything but # and six hexadecimal digits on the body tag itself gives
// the default #cccccc.
TEST(BackColourFromIndexHtml, ReadsTheBodyBackground)
{
    struct Case {
        const char *html;
        const char *expected;
    } cases[] = {
        {"<html>\r\n<head>\r\n<title>main - Powered by Tovak</title> \r\n</head>\r\n"
         "<body bgcolor=\"#ff8000\" style=\"margin:0px\" > \r\n", "#ff8000"},
        {"<BODY BGCOLOR=#C0C0C0>", "#c0c0c0"},
        {"<body style=\"margin:0\" bgcolor='#0000ff'>", "#0000ff"},
        {"<body bgcolor=\"#12345\">", "#cccccc"},       // too short
        {"<body bgcolor=\"#12345g\">", "#cccccc"},      // not hexadecimal
        {"<body bgcolor=\"#11223344\">", "#cccccc"},    // not an RGB colour
        {"<body style=\"margin:0\">", "#cccccc"},       // no colour
        {"<body> <p bgcolor=\"#ffffff\">", "#cccccc"}, // another element's
        {"no page at all", "#cccccc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(BackColourFromIndexHtml(c.html), c.expected);
    }
}

TEST(MakeSettingsScript, CarriesTheXmlWithoutItsByteOrderMark)
{
    const std::string xml = "<?xml version=\"1.0\"?>\n<Tovak information=\"\"/>\n";
    const std::string script = MakeSettingsScript("\xEF\xBB\xBF" + xml, "#102030");
    EXPECT_NE(script.find("window.pagoraBook = {"), std::string::npos);
    // The literal is looked for directly behind the field name, so a byte order mark kept at its
    // start would break the match.
    EXPECT_NE(script.find("settingsXml: " + JavaScriptStringLiteral(xml) + ",\n"), std::string::npos);
    EXPECT_NE(script.find("backColour: \"#102030\""), std::string::npos);
}

// GoogleTest makes a new fixture object for each test, so each gets its own folder, and
// QTemporaryDir removes it again when the object is destroyed.
class WriteBrowserViewerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to an invalid
    // path.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    fs::path Folder() const { return fs::path(dir.path().toStdString()); }
    QTemporaryDir dir;
};

TEST_F(WriteBrowserViewerTest, WritesTheViewerAsItIsInTheSourceTree)
{
    std::string error;
    // The folder is given with a trailing slash here and without one in the other tests; both
    // forms have to work.
    ASSERT_TRUE(WriteBrowserViewer(Folder().string() + "/", &error)) << error;

    std::set<std::string> names;
    for (const BrowserViewerFile &file : BrowserViewerFiles()) {
        names.insert(file.name);
        SCOPED_TRACE(file.name);
        const std::string source = ReadFile(fs::path(PAGORA_SOURCE_DIR) / "viewer/web" / file.name);
        // Guards the comparison below: a wrong source path would read as empty and could match a
        // missing output file.
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(ReadFile(Folder() / file.name), source);
    }
    // Compares the whole set, so a file added to the viewer or dropped from it has to be changed
    // here too.
    EXPECT_EQ(names, (std::set<std::string>{"book.html", "book.js", "book.css"}));
    // Without setting.xml there is nothing to turn into a settings script.
    EXPECT_FALSE(fs::exists(Folder() / "setting.js"));
}

TEST_F(WriteBrowserViewerTest, TurnsSettingXmlIntoTheSettingsScript)
{
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<Tovak information=\"\">\n\t<pagecount>12</pagecount>\n"
        "\t<logo>Ann &amp; Bob&lt;/script&gt;</logo>\n</Tovak>\n";
    WriteFile(Folder() / "setting.xml", xml);
    WriteFile(Folder() / "index.html", "<html>\r\n<body bgcolor=\"#336699\" style=\"margin:0px\" > \r\n</html>");
    // An earlier script must be replaced in full, not kept or appended to.
    WriteFile(Folder() / "setting.js", "stale");

    std::string error;
    ASSERT_TRUE(WriteBrowserViewer(Folder().string(), &error)) << error;
    EXPECT_EQ(ReadFile(Folder() / "setting.js"), MakeSettingsScript(xml, "#336699"));
}

TEST_F(WriteBrowserViewerTest, KeepsTheDefaultBackgroundWithoutIndexHtml)
{
    WriteFile(Folder() / "setting.xml", "<Tovak/>");
    // The error pointer is optional; null is passed here for a success and below for a failure.
    ASSERT_TRUE(WriteBrowserViewer(Folder().string(), nullptr));
    EXPECT_EQ(ReadFile(Folder() / "setting.js"), MakeSettingsScript("<Tovak/>", "#cccccc"));
}

TEST_F(WriteBrowserViewerTest, ReportsWhatCannotBeWritten)
{
    std::string error;
    // A folder that does not exist is an error, not something to create, and the message has to
    // name it.
    EXPECT_FALSE(WriteBrowserViewer((Folder() / "absent").string(), &error));
    EXPECT_NE(error.find("absent"), std::string::npos);
    EXPECT_FALSE(WriteBrowserViewer("", nullptr));

    // A folder where the viewer's script should go cannot be replaced by it.
    fs::create_directory(Folder() / "book.js");
    // With a file inside, the folder cannot be removed as an empty one either; its content is
    // checked afterwards to show that it was left alone.
    WriteFile(Folder() / "book.js" / "keep", "x");
    // Cleared so that the message from the first failure cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(WriteBrowserViewer(Folder().string(), &error));
    EXPECT_NE(error.find("book.js"), std::string::npos);
    EXPECT_EQ(ReadFile(Folder() / "book.js" / "keep"), "x");
    // A failed write must not leave its .part files behind in the book's folder.
    for (const auto &entry : fs::directory_iterator(Folder()))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

TEST_F(WriteBrowserViewerTest, RefusesAnOversizedSettingsFile)
{
    // 5 MiB of blanks is over the limit. The file has to be refused as a whole, so no script is
    // made from a part of it.
    WriteFile(Folder() / "setting.xml", std::string(5 * 1024 * 1024, ' '));
    std::string error;
    EXPECT_FALSE(WriteBrowserViewer(Folder().string(), &error));
    EXPECT_NE(error.find("setting.xml"), std::string::npos);
    EXPECT_FALSE(fs::exists(Folder() / "setting.js"));
}

// Empty folder names and an empty page list leave their fields out of the script altogether, so it
// never carries an empty value for them.
TEST(MakeSettingsScript, NamesTheImageFoldersFound)
{
    const BookImageFolders none;
    const std::string plain = MakeSettingsScript("<Tovak/>", "#cccccc", none);
    EXPECT_EQ(plain.find("thumbnailFolder"), std::string::npos);
    EXPECT_EQ(plain.find("largeFolder"), std::string::npos);
    EXPECT_EQ(plain.find("largePages"), std::string::npos);

    const BookImageFolders folders{"Images/thumbs", "Images/2x", {1, 3, 12}};
    const std::string script = MakeSettingsScript("<Tovak/>", "#cccccc", folders);
    EXPECT_NE(script.find("  thumbnailFolder: \"Images/thumbs\",\n"), std::string::npos) << script;
    // The expected text runs through the closing brace, which fixes largePages as the last field,
    // with no comma after it and no spaces in the list.
    EXPECT_NE(script.find("  largeFolder: \"Images/2x\",\n  largePages: [1,3,12]\n};\n"), std::string::npos) << script;
}

// Blanks around a value are trimmed. An element that is absent, empty, unclosed or holds an entity
// gives an empty string in each case, so a caller cannot tell these apart; the logo is not
// returned half decoded.
TEST(SettingsValue, ReadsOnePlainElement)
{
    const std::string xml = "<Tovak information=\"\">\n\t<pagecount> 12 </pagecount>\n\t<pagedir>Images</pagedir>\n"
                            "\t<logo>a &amp; b</logo>\n\t<fileext></fileext>\n</Tovak>";
    EXPECT_EQ(SettingsValue(xml, "pagecount"), "12");
    EXPECT_EQ(SettingsValue(xml, "pagedir"), "Images");
    EXPECT_EQ(SettingsValue(xml, "logo"), "");
    EXPECT_EQ(SettingsValue(xml, "fileext"), "");
    EXPECT_EQ(SettingsValue(xml, "absent"), "");
    EXPECT_EQ(SettingsValue("<pagedir>Images", "pagedir"), "");
}

class BookImageFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    fs::path Folder() const { return fs::path(dir.path().toStdString()); }
    // A minimal setting.xml with just the three elements that these tests vary: page folder, image
    // extension and page count. The values go in unescaped, so pass plain names only.
    static std::string Settings(const std::string &pageDir = "Images", const std::string &ext = "jpg", int pages = 12)
    {
        return "<?xml version=\"1.0\"?>\n<Tovak information=\"\">\n\t<pagecount>" + std::to_string(pages) +
               "</pagecount>\n\t<pagedir>" + pageDir + "</pagedir>\n\t<fileext>" + ext + "</fileext>\n</Tovak>\n";
    }
    void Touch(const fs::path &path)
    {
        // Makes the parent folders as well, so a test can name a deep path without preparing it.
        fs::create_directories(path.parent_path());
        WriteFile(path, "x");
    }
    QTemporaryDir dir;
};

TEST_F(BookImageFoldersTest, AbsentFoldersLeaveTheFieldsOut)
{
    fs::create_directories(Folder() / "Images");
    const BookImageFolders found = FindBookImageFolders(Folder().string(), Settings());
    EXPECT_EQ(found.thumbnailFolder, "");
    EXPECT_EQ(found.largeFolder, "");
    EXPECT_TRUE(found.largePages.empty());

    // A folder of larger pages without one page in it is no folder for the viewer.
    fs::create_directories(Folder() / "Images" / "2x");
    // The folder now exists and is not empty, yet it has no page image, so it must still be
    // reported as absent.
    Touch(Folder() / "Images" / "2x" / "notes.txt");
    EXPECT_EQ(FindBookImageFolders(Folder().string(), Settings()).largeFolder, "");
}

TEST_F(BookImageFoldersTest, ListsOnlyRegularFilesNamedAsPagesOfTheBook)
{
    const fs::path large = Folder() / "Images" / "2x";
    // The book has 12 pages, so 12.jpg is the highest that counts and 13.jpg is out. The others
    // probe loose number parsing: a leading zero, a sign, 1e1 for ten, a value too big for an int,
    // and near misses of the extension such as 7.JPG and 8.jpgx.
    for (const char *name : {"1.jpg", "3.jpg", "12.jpg", "02.jpg", "2.png", "x.jpg", "13.jpg", "0.jpg", "-4.jpg",
                             "1e1.jpg", "6.jpg.part", "7.JPG", "8.jpgx", ".jpg", "99999999999999999999.jpg"})
        Touch(large / name);
    // Both names would be valid pages, 4 and 5, but one is a folder and the other a link, even
    // though the link leads to a real page.
    fs::create_directories(large / "4.jpg");
    fs::create_symlink(large / "1.jpg", large / "5.jpg");
    Touch(Folder() / "Images" / "thumbs" / "1.jpg");

    const BookImageFolders found = FindBookImageFolders(Folder().string(), Settings());
    EXPECT_EQ(found.thumbnailFolder, "Images/thumbs");
    EXPECT_EQ(found.largeFolder, "Images/2x");
    // Ascending by number: sorted as text, 12 would come before 3.
    EXPECT_EQ(found.largePages, (std::vector<int>{1, 3, 12}));

    // The extension is the book's own.
    Touch(large / "9.png");
    // The 2.png made above counts now, while the jpg files no longer do.
    EXPECT_EQ(FindBookImageFolders(Folder().string(), Settings("Images", "png")).largePages, (std::vector<int>{2, 9}));
    // An extension a publish never writes is not looked for.
    EXPECT_EQ(FindBookImageFolders(Folder().string(), Settings("Images", "txt")).largePages,
              (std::vector<int>{1, 3, 12}));
}

TEST_F(BookImageFoldersTest, IgnoresLinkedFolders)
{
    const fs::path elsewhere = Folder() / "elsewhere";
    // Gives the link target a valid page, so 2x would be reported if the link were followed; the
    // empty results then come from the link itself.
    Touch(elsewhere / "1.jpg");
    fs::create_directories(Folder() / "Images");
    fs::create_directory_symlink(elsewhere, Folder() / "Images" / "thumbs");
    fs::create_directory_symlink(elsewhere, Folder() / "Images" / "2x");
    BookImageFolders found = FindBookImageFolders(Folder().string(), Settings());
    EXPECT_EQ(found.thumbnailFolder, "");
    EXPECT_EQ(found.largeFolder, "");

    // Nor is a linked page folder followed.
    Touch(elsewhere / "thumbs" / "1.jpg");
    fs::create_directory_symlink(elsewhere, Folder() / "Pages");
    EXPECT_EQ(FindBookImageFolders(Folder().string(), Settings("Pages")).thumbnailFolder, "");
}

TEST_F(BookImageFoldersTest, FollowsThePageFolderOfTheSettings)
{
    Touch(Folder() / "Pages" / "thumbs" / "1.jpg");
    Touch(Folder() / "Pages" / "2x" / "2.jpg");
    // Stands as a decoy for the first check, where Pages must win, and as the expected answer for
    // the fallbacks below.
    Touch(Folder() / "Images" / "thumbs" / "1.jpg");
    const BookImageFolders found = FindBookImageFolders(Folder().string(), Settings("Pages"));
    EXPECT_EQ(found.thumbnailFolder, "Pages/thumbs");
    EXPECT_EQ(found.largeFolder, "Pages/2x");
    EXPECT_EQ(found.largePages, std::vector<int>{2});
    // A page folder that is not one plain name is read as the default.
    for (const char *pageDir : {"../Pages", "..", "", "a/b"}) {
        SCOPED_TRACE(pageDir);
        // Pages/thumbs exists as well, so a value like ../Pages must not lead there or out of the
        // book's folder.
        EXPECT_EQ(FindBookImageFolders(Folder().string(), Settings(pageDir)).thumbnailFolder, "Images/thumbs");
    }
    // Without a page count no page is larger.
    EXPECT_TRUE(FindBookImageFolders(Folder().string(), Settings("Pages", "jpg", 0)).largePages.empty());
}

// Joins the parts: the writer has to read the page folder, extension and count from setting.xml,
// search the disk and pass the result on. Without index.html the colour is the default.
TEST_F(BookImageFoldersTest, WriteBrowserViewerPutsThemIntoTheSettingsScript)
{
    WriteFile(Folder() / "setting.xml", Settings());
    Touch(Folder() / "Images" / "thumbs" / "1.jpg");
    Touch(Folder() / "Images" / "2x" / "7.jpg");
    std::string error;
    ASSERT_TRUE(WriteBrowserViewer(Folder().string(), &error)) << error;
    EXPECT_EQ(ReadFile(Folder() / "setting.js"),
              MakeSettingsScript(Settings(), "#cccccc", {"Images/thumbs", "Images/2x", {7}}));
}
