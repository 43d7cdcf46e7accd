// The frame builder's steps driven with our own templates: path splitting,
// the error ids, what is left on disk after each failure, and the message.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "tessary/CFrameBuilder.h"
#include "tests/tessary/TessaryTestSupport.h"

namespace {

// Checks the path splitter against a table of paths, then runs whole builds in a temporary folder.
// The builder gets two plain functions: FakeLookup hands out the resources and RecordMessage keeps
// the messages. Both work on globals, which SetUp puts back before a test body runs. A failure
// test first takes a resource away or blocks a path, then builds, and compares the return value,
// the files on disk and the recorded messages.
struct SplitCase {
    const char *path;
    bool splits;
    const char *folder;
    const char *baseName;
    const char *extension;
};

TEST(FrameBuilderSplitPath, SplitsAtLastDotThenLastSeparatorBeforeIt)
{
    // A split needs a dot and a separator before it: "/out/HTML/main" lacks the dot, "main.swf"
    // the separator. In "/my.dir/file" the last dot is at index 3 and the separator before it at
    // index 0, which leaves an empty folder, "my" and "dir/file".
    const SplitCase cases[] = {
        {"/out/HTML/main.swf", true, "/out/HTML", "main", "swf"},
        {"/out/a.b.swf", true, "/out", "a.b", "swf"},
        // A dot only in a folder name splits there.
        {"/my.dir/file", true, "", "my", "dir/file"},
        {"/main.swf", true, "", "main", "swf"},
        {"out/main.swf", true, "out", "main", "swf"},
        {"main.swf", false, "", "", ""},
        {"/out/HTML/main", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.path);
        CFrameBuilder::PathParts parts;
        ASSERT_EQ(CFrameBuilder::SplitPath(c.path, &parts), c.splits);
        // After a refusal the parts are not looked at, so the empty strings in those rows are
        // fillers.
        if (!c.splits)
            continue;
        EXPECT_EQ(parts.folder, c.folder);
        EXPECT_EQ(parts.baseName, c.baseName);
        EXPECT_EQ(parts.extension, c.extension);
    }
}

// Resources the tests swap in: a tiny movie and a three-line template, each
// of which can be taken away.
const unsigned char kMovie[] = {'C', 'W', 'S', 9, 1, 2, 3};
const unsigned char kTemplate[] = "a\r\nb\r\nc";
bool theMovieThere = true;
bool theTemplateThere = true;

// The type is compared exactly, so the builder must ask in upper case. The resources are static
// because the caller gets a pointer to them.
const TessaryResource *FakeLookup(std::string_view type, int id)
{
    static const TessaryResource movie{kMovie, sizeof kMovie};
    // One less than sizeof leaves out the terminating zero: 7 bytes, not 8.
    static const TessaryResource html{kTemplate, sizeof kTemplate - 1};
    if (type == "SWF" && id == kTessaryMovieWork && theMovieThere)
        return &movie;
    if (type == "DATA" && id == kTessaryHtmlTemplate && theTemplateThere)
        return &html;
    return nullptr;
}

struct Shown {
    std::string text;
    std::string caption;
};
std::vector<Shown> theShown;

// Copies both texts into strings, so the caller's buffers need not outlive the call.
void RecordMessage(const char *text, const char *caption)
{
    theShown.push_back({text, caption});
}

class FrameBuilderFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        theMovieThere = theTemplateThere = true;
        theShown.clear();
    }
    std::string Dir() const { return m_dir.path().toStdString(); }
    bool Exists(const char *name) const { return std::filesystem::exists(Dir() + "/" + name); }

    QTemporaryDir m_dir;
    CFrameBuilder m_builder{FakeLookup, RecordMessage};
};

TEST_F(FrameBuilderFailures, EverythingThereWritesBothFilesSilently)
{
    const std::string path = Dir() + "/main.swf";
    EXPECT_EQ(m_builder.Build(path.c_str(), 0, kTessaryMovieWork), 0);
    EXPECT_EQ(ReadWholeFile(path), std::string(reinterpret_cast<const char *>(kMovie), sizeof kMovie));
    // The template's last line has no line break but the page's has one, so 7 bytes become 9.
    EXPECT_EQ(ReadWholeFile(Dir() + "/index.html"), "a\r\nb\r\nc\r\n");
    EXPECT_TRUE(theShown.empty());
}

TEST_F(FrameBuilderFailures, MissingTemplateKeepsMovieAndReportsMinusThree)
{
    theTemplateThere = false;
    const std::string path = Dir() + "/main.swf";
    // A failed page does not change the result: Build still returns 0 once the movie is written,
    // and the error id shows up in the message alone.
    EXPECT_EQ(m_builder.Build(path.c_str(), 0, kTessaryMovieWork), 0);
    EXPECT_EQ(ReadWholeFile(path).size(), sizeof kMovie);
    EXPECT_FALSE(Exists("index.html"));
    ASSERT_EQ(theShown.size(), 1u);
    EXPECT_EQ(theShown[0].text, "Fail to build HTML!\nError Id = -3");
    EXPECT_EQ(theShown[0].caption, "Tessary.dll");
}

TEST_F(FrameBuilderFailures, UnwritablePageReportsMinusFour)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("index.html")); // a folder in the way
    const std::string path = Dir() + "/main.swf";
    EXPECT_EQ(m_builder.Build(path.c_str(), 0, kTessaryMovieWork), 0);
    EXPECT_TRUE(Exists("main.swf"));
    ASSERT_EQ(theShown.size(), 1u);
    EXPECT_EQ(theShown[0].text, "Fail to build HTML!\nError Id = -4");
}

TEST_F(FrameBuilderFailures, MissingMovieLeavesEmptyMovieAndNoPage)
{
    theMovieThere = false;
    const std::string path = Dir() + "/main.swf";
    // The reverse of a page failure: the result is -1 and no message appears. The movie file is
    // left behind, created but empty.
    EXPECT_EQ(m_builder.Build(path.c_str(), 0, kTessaryMovieWork), -1);
    EXPECT_TRUE(Exists("main.swf"));
    EXPECT_EQ(ReadWholeFile(path), "");
    EXPECT_FALSE(Exists("index.html"));
    EXPECT_TRUE(theShown.empty());
}

TEST_F(FrameBuilderFailures, UnusablePathsWriteNothing)
{
    const std::string missingFolder = Dir() + "/absent/main.swf";
    // In order: no separator, no dot, a path that splits but whose folder does not exist, and
    // null.
    const char *paths[] = {"main.swf", "/no/dot/here", missingFolder.c_str(), nullptr};
    for (const char *path : paths) {
        SCOPED_TRACE(path ? path : "(null)");
        EXPECT_EQ(m_builder.Build(path, 0, kTessaryMovieWork), -1);
    }
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
    EXPECT_TRUE(theShown.empty());
    // Build returns -1 for all of these; calling WritePage directly shows the precise id.
    EXPECT_EQ(m_builder.WritePage("main.swf", 0), CFrameBuilder::kPathDoesNotSplit);
}

TEST_F(FrameBuilderFailures, DotInFolderNameWritesIntoTheFolderAbove)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("my.dir"));
    const std::string path = Dir() + "/my.dir/file";
    EXPECT_EQ(m_builder.Build(path.c_str(), 0, kTessaryMovieWork), 0);
    // The base name here is "my", yet the movie lands in main.swf: the folder is taken from the
    // path, the file name is not.
    EXPECT_TRUE(Exists("main.swf"));
    EXPECT_TRUE(Exists("index.html"));
    EXPECT_TRUE(QDir(m_dir.path() + "/my.dir").isEmpty());
}

} // namespace
