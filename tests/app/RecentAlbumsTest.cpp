// The recent albums list: newest first, eight at most, each album once,
// kept in its file for the next run; a damaged or planted file reads as
// nothing rather than as paths.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/CRecentAlbums.h"

namespace {

class RecentAlbumsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.isValid()); }
    QString File() const { return m_temp.path() + QStringLiteral("/settings/RecentAlbums.xml"); }
    QString Album(int n) const { return m_temp.path() + QStringLiteral("/a%1/a%1.kst").arg(n); }
    void WriteFile(const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(File()).absolutePath());
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_temp;
};

TEST_F(RecentAlbumsTest, NewestFirstEightAtMostAndKeptForTheNextRun)
{
    CRecentAlbums recent(File());
    ASSERT_TRUE(recent.Load()); // no file yet: an empty list
    EXPECT_TRUE(recent.Albums().isEmpty());
    for (int n = 1; n <= 10; ++n)
        ASSERT_TRUE(recent.Add(Album(n))) << recent.ErrorString().toStdString();
    // Opening one again brings it to the top without a second entry; a
    // path written another way is the same album.
    ASSERT_TRUE(recent.Add(m_temp.path() + QStringLiteral("/x/../a5/./a5.kst")));
    const QStringList expected = {Album(5), Album(10), Album(9), Album(8),
                                  Album(7), Album(6),  Album(4), Album(3)};
    EXPECT_EQ(recent.Albums(), expected);

    // The next run reads what this one left.
    CRecentAlbums later(File());
    ASSERT_TRUE(later.Load());
    EXPECT_EQ(later.Albums(), expected);
    ASSERT_TRUE(later.Remove(Album(10)));
    CRecentAlbums third(File());
    ASSERT_TRUE(third.Load());
    EXPECT_EQ(third.Albums().size(), 7);
    EXPECT_FALSE(third.Albums().contains(Album(10)));

    // A second window adds to the list the first one read earlier: neither
    // loses the other's album.
    ASSERT_TRUE(recent.Add(Album(11)));
    EXPECT_FALSE(recent.Albums().contains(Album(10)));
    EXPECT_EQ(recent.Albums().first(), Album(11));
}

TEST_F(RecentAlbumsTest, DamagedOrForeignFilesReadAsNoAlbums)
{
    const struct {
        const char *name;
        QByteArray bytes;
        bool ok;
        QStringList albums;
    } cases[] = {
        {"not XML", "\x01\x02garbage", false, {}},
        {"another document", "<Something><Album Path=\"/a/b.kst\"/></Something>", false, {}},
        {"relative and empty paths are dropped",
         "<RecentAlbums><Album Path=\"x/y.kst\"/><Album/><Album Path=\"/a/b.kst\"/>"
         "<Album Path=\"/a//b.kst\"/></RecentAlbums>",
         true,
         {QStringLiteral("/a/b.kst")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.bytes);
        CRecentAlbums recent(File());
        EXPECT_EQ(recent.Load(), c.ok);
        EXPECT_EQ(recent.Albums(), c.albums);
        if (!c.ok) {
            EXPECT_FALSE(recent.ErrorString().isEmpty());
        }
    }

    // More than eight in the file: the first eight.
    QByteArray many = "<RecentAlbums>";
    for (int n = 0; n < 12; ++n)
        many += "<Album Path=\"/albums/" + QByteArray::number(n) + ".kst\"/>";
    WriteFile(many + "</RecentAlbums>");
    CRecentAlbums recent(File());
    ASSERT_TRUE(recent.Load());
    ASSERT_EQ(recent.Albums().size(), CRecentAlbums::kMaxAlbums);
    EXPECT_EQ(recent.Albums().last(), QStringLiteral("/albums/7.kst"));
}

TEST_F(RecentAlbumsTest, APlantedLinkIsReplacedNeverWrittenThrough)
{
    // Someone put a link where the list lives, to a file of the user's.
    const QString precious = m_temp.path() + QStringLiteral("/precious.txt");
    {
        QFile file(precious);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    QDir().mkpath(QFileInfo(File()).absolutePath());
    ASSERT_EQ(::symlink(QFile::encodeName(precious).constData(), QFile::encodeName(File()).constData()), 0);

    CRecentAlbums recent(File());
    recent.Load(); // not a list: nothing read from it
    EXPECT_TRUE(recent.Albums().isEmpty());
    ASSERT_TRUE(recent.Add(Album(1)));
    QFile file(precious);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(File()).isSymLink());
    CRecentAlbums later(File());
    ASSERT_TRUE(later.Load());
    EXPECT_EQ(later.Albums(), QStringList{Album(1)});
}

} // namespace
