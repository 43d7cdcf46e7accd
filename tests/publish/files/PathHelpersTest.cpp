/*
 * Checks the path helpers with tables of literal cases, running each row through the helper and
 * comparing the result with the text or match expected. Strings go through QString::fromUtf8, so
 * the byte escapes in a row become real accented letters. SCOPED_TRACE names the row in a failure
 * message, and the EXPECT_ checks let later rows run after one fails.
 */
#include <gtest/gtest.h>

#include "publish/files/PathHelpers.h"

namespace {

TEST(PathHelpers, EnsureTrailingSeparator)
{
    struct Case {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {"/a/b", "/a/b/"},
        {"/a/b/", "/a/b/"},
        {"/a//b", "/a/b/"},
        {"//server/share", "/server/share/"}, // a doubled leading separator loses one
        {"/a///b", "/a//b/"},                 // one pass over the pairs
        {"a\\b", "a\\b/"},                    // a backslash is a name character here
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        QString path = QString::fromUtf8(c.in);
        EXPECT_TRUE(EnsureTrailingSeparator(path));
        EXPECT_EQ(path, QString::fromUtf8(c.out));
    }
    // An empty path is refused and stays empty; adding a separator would turn it into "/", the
    // root folder.
    QString empty;
    EXPECT_FALSE(EnsureTrailingSeparator(empty));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(PathHelpers, NamesAndFolders)
{
    struct Case {
        const char *path;
        const char *fileName;
        const char *title;
        const char *folder;
        const char *lastFolder;
    };
    // The title ends at the first dot, so photo.final.jpg gives photo. The last folder needs a
    // separator on both sides: /x/ gives x, while rel/ gives an empty string.
    const Case cases[] = {
        {"/x/photo.final.jpg", "photo.final.jpg", "photo", "/x/", "x"},
        {"/Temp/X/", "", "", "/Temp/X/", "X"},
        {"/Pics/Summer/a.jpg", "a.jpg", "a", "/Pics/Summer/", "Summer"},
        {"/a.jpg", "a.jpg", "a", "/", ""},
        {"/", "", "", "/", ""},
        {"README", "README", "README", "", ""},
        {"", "", "", "", ""},
        {"rel/a.b", "a.b", "a", "rel/", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(GetFileNameOf(path), QString::fromUtf8(c.fileName));
        EXPECT_EQ(GetFileTitleOf(path), QString::fromUtf8(c.title));
        EXPECT_EQ(GetFolderOf(path), QString::fromUtf8(c.folder));
        EXPECT_EQ(GetLastFolderName(path), QString::fromUtf8(c.lastFolder));
    }
}

TEST(PathHelpers, MatchWildcard)
{
    struct Case {
        const char *pattern;
        const char *name;
        bool match;
    };
    // The pattern must cover the whole name, whatever the case. ? takes exactly one character
    // while * may take none, so **? matches x with both stars empty.
    const Case cases[] = {
        {"*.jpg", "PHOTO.JPG", true},
        {"*.jpg", "photo.jpeg", false},
        {"a?c", "ABC", true},
        {"a?c", "AC", false},
        {"*.*", "README", false},
        {"*.*", "a.b.c", true},
        {"*", "", true},
        {"*", "anything", true},
        {"", "", true},
        {"", "a", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"*b*b", "abxbyb", true},       // backtracking past a false start
        {"*ab", "aab", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"**?", "x", true},
        {"?", "", false},
        {"\xc3\xa9t\xc3\xa9.*", "\xc3\x89T\xc3\x89.PNG", true}, // upper-casing beyond ASCII
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(MatchWildcard(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.match);
    }
}

} // namespace
