// libtessary.so as the program meets it: loaded with dlopen, one export
// called. Checks the exported names, index.html byte for byte and the header
// of each movie read back.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <zlib.h>

#include "tessary/Tessary.h"
#include "tessary/TessaryResources.h"
#include "tests/tessary/TessaryTestSupport.h"

namespace {

// Loads the built library for a test, finds an export by name, calls it on main.swf in a temporary
// folder and examines the two files it writes. The page tests go through PageLines, which calls
// "work" and cuts index.html at CR LF. The movie test hands main.swf to ReadSwf, which unpacks it
// with zlib, reads the frame size through CBitReader and then walks the tags by byte offset.
// Export needs the handle opened in SetUp, and its pointers must not be used after TearDown closes
// it.
class TessaryLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // RTLD_NOW resolves the library's undefined symbols at once, so a missing one fails here
        // and not in the middle of a call. RTLD_LOCAL keeps its names out of the global scope.
        m_handle = dlopen(TESSARY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed, and then the handle may still be null.
        if (m_handle)
            dlclose(m_handle);
    }
    TessaryWorkFunction Export(const char *name) const
    {
        return reinterpret_cast<TessaryWorkFunction>(dlsym(m_handle, name));
    }
    std::string Dir() const { return m_dir.path().toStdString(); }

    // Runs an export on <dir>/main.swf and returns the lines of index.html.
    std::vector<std::string> PageLines(uint32_t colour, int32_t width = 800, int32_t height = 600)
    {
        const std::string path = Dir() + "/main.swf";
        EXPECT_EQ(Export("work")(path.c_str(), width, height, colour), 0);
        return SplitCrLf(ReadWholeFile(Dir() + "/index.html"));
    }

    QTemporaryDir m_dir;
    void *m_handle = nullptr;
};

TEST_F(TessaryLibrary, ExportsExactlyTheThreeEntries)
{
    for (const char *name : {"work", "work2", "work_free"})
        EXPECT_NE(Export(name), nullptr) << name;

    // Everything else, the static parts and the resources included, is hidden.
    const std::string command = std::string("nm -D --defined-only ") + TESSARY_LIBRARY;
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> defined;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char type = 0;
        char name[400] = {};
        // A line of nm reads "address type name". The address is skipped and not counted, so 2
        // means that type and name were both read. The width 399 leaves room for the terminating
        // zero.
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2)
            defined.insert(name);
    }
    // A non-zero status means that nm could not run or failed, and the collected names would prove
    // nothing.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(defined, (std::set<std::string>{"work", "work2", "work_free"}));
}

TEST_F(TessaryLibrary, PageHasFiftyTwoCrLfLinesWithTitleAndColour)
{
    const std::string text = [&] {
        PageLines(0x000080FF);
        return ReadWholeFile(Dir() + "/index.html");
    }();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 9), "</html>\r\n");
    const std::vector<std::string> lines = SplitCrLf(text);
    ASSERT_EQ(lines.size(), 53u); // 52 lines, each ended by CR LF
    EXPECT_EQ(lines[52], "");
    for (const std::string &line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line break in: " << line;

    // The title takes its "main" from the movie's file name. The space at the end belongs to the
    // line.
    EXPECT_EQ(lines[3], "<title>main - Powered by Tovak</title> ");
    EXPECT_EQ(lines[5], "<body bgcolor=\"#ff8000\" style=\"margin:0px\" > ");
    EXPECT_EQ(lines[34], "    '  <PARAM NAME=bgcolor VALUE=#ff8000 />' + ");
    EXPECT_EQ(lines[39], "    '    bgcolor=#ff8000 WIDTH=\"100%\" HEIGHT=\"100%\" '+ ");

    // Every other line is the template's own.
    const TessaryResource *html = FindTessaryResource("data", kTessaryHtmlTemplate);
    ASSERT_NE(html, nullptr);
    const std::vector<std::string> original =
        SplitCrLf(std::string(reinterpret_cast<const char *>(html->data), html->size));
    // The template gives 52 pieces and the page 53, because the template ends without a line break
    // and the page with one.
    ASSERT_EQ(original.size(), 52u);
    for (int i = 0; i < 52; ++i) {
        // These four lines carry the title or the colour and were compared above.
        if (i != 3 && i != 5 && i != 34 && i != 39) {
            EXPECT_EQ(lines[i], original[i]) << "line " << i;
        }
    }
    EXPECT_EQ(lines[0], "<html>");
    EXPECT_EQ(lines[6], "<!-- saved from url=(0013)about:internet -->");
    EXPECT_NE(lines[26].find("clsid:D27CDB6E-AE6D-11cf-96B8-444553540000"), std::string::npos);
    EXPECT_NE(lines[27].find("#version=9,0,0,0\""), std::string::npos);
    EXPECT_EQ(lines[51], "</html>");
}

TEST_F(TessaryLibrary, ColourIsRedGreenBlueInLowerCaseHex)
{
    // The lowest byte is red, the next green, the third blue. 0xFF563412 gives 12, 34, 56, and the
    // FF is dropped.
    const struct {
        uint32_t colour;
        const char *hex;
    } cases[] = {
        {0x000080FF, "ff8000"}, {0x00FF0000, "0000ff"}, {0x00000000, "000000"},
        {0x00C0C0C0, "c0c0c0"}, {0xFF563412, "123456"}, // the top byte is not a colour
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hex);
        const std::vector<std::string> lines = PageLines(c.colour);
        ASSERT_EQ(lines.size(), 53u);
        const std::string hex = c.hex;
        // The character after the digits is part of the search, so a colour written with more than
        // six digits would not match.
        EXPECT_NE(lines[5].find("\"#" + hex + "\""), std::string::npos) << lines[5];
        EXPECT_NE(lines[34].find("VALUE=#" + hex + " "), std::string::npos) << lines[34];
        EXPECT_NE(lines[39].find("bgcolor=#" + hex + " "), std::string::npos) << lines[39];
    }
}

TEST_F(TessaryLibrary, WidthAndHeightChangeNothing)
{
    PageLines(0x123456, 800, 600);
    const std::string first = ReadWholeFile(Dir() + "/index.html");
    const std::string movie = ReadWholeFile(Dir() + "/main.swf");
    // Same colour, but a negative width and a huge height: both files must stay the same to the
    // byte.
    PageLines(0x123456, -1, 123456);
    EXPECT_EQ(ReadWholeFile(Dir() + "/index.html"), first);
    EXPECT_EQ(ReadWholeFile(Dir() + "/main.swf"), movie);
}

// The header fields of a compressed SWF, read back the way a player does.
struct SwfHeader {
    std::string signature;
    int version = 0;
    // The unpacked size that the file claims, its 8 header bytes included.
    uint32_t length = 0;
    // The size really found by unpacking, counted the same way so that the two can be compared.
    size_t expandedSize = 0;
    int widthPx = 0;
    int heightPx = 0;
    double framesPerSecond = 0;
    int frameCount = 0;
    // Tag codes in file order, with -1 added at the end if the tags do not fill the body exactly.
    std::vector<int> tags;
    uint8_t attributes = 0; // the first byte of FileAttributes
    std::string code;       // the bodies of the DoABC tags
};

// Reads numbers of any width up to 32 bits, highest bit first, as the SWF frame rectangle stores
// them. It keeps a reference, so the bytes must outlive it. Reading past the end throws from at(),
// which fails the test.
class CBitReader {
public:
    explicit CBitReader(const std::vector<uint8_t> &bytes) : m_bytes(bytes) {}
    // For example, with a first byte of 0x78 (01111000), Get(5) returns 01111, which is 15.
    uint32_t Get(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_bit)
            value = (value << 1) | ((m_bytes.at(m_bit / 8) >> (7 - m_bit % 8)) & 1u);
        return value;
    }
    // Rounds up to a whole byte, since the fields after the rectangle are byte-aligned: after 65
    // bits it returns 9, after 64 it returns 8.
    size_t NextByte() const { return (m_bit + 7) / 8; }

private:
    const std::vector<uint8_t> &m_bytes;
    size_t m_bit = 0;
};

// If the file is too short or does not unpack, the fields not yet read keep their defaults, and
// the caller's comparisons fail on those.
SwfHeader ReadSwf(const std::string &file)
{
    SwfHeader h;
    if (file.size() < 8)
        return h;
    h.signature = file.substr(0, 3);
    h.version = static_cast<uint8_t>(file[3]);
    // The length is little-endian: bytes 10 01 00 00 (hex) give 272. The inner cast stops a char
    // above 0x7F from being sign-extended.
    for (int i = 0; i < 4; ++i)
        h.length |= static_cast<uint32_t>(static_cast<uint8_t>(file[4 + i])) << (8 * i);

    // With a length of 272 the buffer holds 265 bytes. One byte too many shows up as a size
    // mismatch; more than that makes uncompress fail.
    std::vector<uint8_t> body(h.length > 8 ? h.length - 8 + 1 : 1); // one spare to see overruns
    uLongf size = static_cast<uLongf>(body.size());
    if (uncompress(body.data(), &size, reinterpret_cast<const Bytef *>(file.data()) + 8,
                   static_cast<uLong>(file.size() - 8)) != Z_OK)
        return h;
    body.resize(size);
    h.expandedSize = 8 + size;

    CBitReader bits(body);
    // The rectangle starts with 5 bits that give the width of the four numbers after it.
    const int n = static_cast<int>(bits.Get(5));
    const uint32_t xMin = bits.Get(n), xMax = bits.Get(n), yMin = bits.Get(n), yMax = bits.Get(n);
    // The units are twentieths of a pixel: 14000 is 700 pixels.
    h.widthPx = static_cast<int>((xMax - xMin) / 20);
    h.heightPx = static_cast<int>((yMax - yMin) / 20);
    size_t at = bits.NextByte();
    // The rate is 8.8 fixed point with the fraction byte first: 00 1E (hex) is 30.
    h.framesPerSecond = body.at(at + 1) + body.at(at) / 256.0;
    h.frameCount = body.at(at + 2) | body.at(at + 3) << 8;
    at += 4;
    while (at + 2 <= body.size()) {
        // The upper ten bits are the tag code, the lower six the length. Tag 69 with 4 bytes is 69
        // * 64 + 4 = 4420, or 0x1144.
        const uint32_t code = body[at] | body[at + 1] << 8;
        at += 2;
        uint32_t length = code & 0x3F;
        // 0x3F is no length but says that a 32-bit one follows.
        if (length == 0x3F) {
            length = body.at(at) | body.at(at + 1) << 8 | body.at(at + 2) << 16 | body.at(at + 3) << 24;
            at += 4;
        }
        h.tags.push_back(static_cast<int>(code >> 6));
        // A tag that claims more than is left is not read. The offset still moves past the end,
        // which stops the loop and adds the -1 below.
        if (at + length <= body.size()) {
            if (code >> 6 == 69 && length > 0)
                h.attributes = body[at];
            if (code >> 6 == 82)
                h.code.append(reinterpret_cast<const char *>(body.data()) + at, length);
        }
        at += length;
        if (code >> 6 == 0)
            break;
    }
    if (at != body.size())
        h.tags.push_back(-1); // bytes after the End tag, or a tag running past the end
    return h;
}

TEST_F(TessaryLibrary, EachExportWritesItsOwnCompressedVersionNineMovie)
{
    const struct {
        const char *name;
        int width;
        int height;
        double fps;
    } exports[] = {
        {"work", 700, 400, 30},
        {"work2", 550, 400, 12},
        {"work_free", 700, 400, 30},
    };
    std::set<std::string> movies;
    for (const auto &e : exports) {
        SCOPED_TRACE(e.name);
        const std::string path = Dir() + "/main.swf";
        // The exports take turns on the same main.swf, so the file has to be read before the next
        // round overwrites it.
        ASSERT_EQ(Export(e.name)(path.c_str(), 0, 0, 0), 0);
        const std::string file = ReadWholeFile(path);
        movies.insert(file);
        const SwfHeader h = ReadSwf(file);
        EXPECT_EQ(h.signature, "CWS");
        EXPECT_EQ(h.version, 9);
        EXPECT_EQ(h.expandedSize, h.length);
        EXPECT_EQ(h.widthPx, e.width);
        EXPECT_EQ(h.heightPx, e.height);
        EXPECT_DOUBLE_EQ(h.framesPerSecond, e.fps);
        EXPECT_EQ(h.frameCount, 1);
        // FileAttributes first (required from version 8 on), one ShowFrame, End last.
        ASSERT_GE(h.tags.size(), 3u);
        EXPECT_EQ(h.tags.front(), 69);
        EXPECT_EQ(std::count(h.tags.begin(), h.tags.end(), 1), 1);
        EXPECT_EQ(h.tags.back(), 0);
        // The flip book's ActionScript 3 code: a DoABC tag that a player runs
        // (the AS3 flag of FileAttributes) and that reads the book's settings.
        EXPECT_EQ(std::count(h.tags.begin(), h.tags.end(), 82), 1);
        EXPECT_TRUE(h.attributes & 0x08);
        // Names and string constants stand as plain text in the unpacked ActionScript bytecode, so
        // a byte search finds them.
        EXPECT_NE(h.code.find("FlipBook"), std::string::npos);
        EXPECT_NE(h.code.find("setting.xml"), std::string::npos);
        EXPECT_FALSE(ReadWholeFile(Dir() + "/index.html").empty());
    }
    // A set drops duplicates, so 3 means that no two exports wrote the same movie.
    EXPECT_EQ(movies.size(), 3u);
}

} // namespace
