// Thumbnails kept with the project: read back only under their own key and
// box, and written only into a real Thumbnails folder inside the pages
// folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "page/CPageThumbnailCache.h"

namespace {

// Gives each test a fresh temporary project with one entry and one thumbnail that fits its box.
// Tests derive further entries by copying the entry and changing its key, path or box.
class PageThumbnailCacheTest : public testing::Test {
protected:
    // Creates the pages folder but not the thumbnail folder inside it, so a test that writes
    // straight away also covers Write making that folder. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Pages")));
        // The trailing slash matters: Folder() and the tests append the folder name directly to
        // this string.
        entry.pagesFolder = dir.filePath(QStringLiteral("Pages/"));
        entry.key = QByteArray(40, 'a');
        entry.path = EntryPath(entry.key);
        entry.box = QSize(120, 90);
        // 120 x 80 lies within the 120 x 90 box without filling it, so Read has to accept a
        // thumbnail smaller than its box in one direction.
        thumbnail = QImage(120, 80, QImage::Format_RGB32);
        thumbnail.fill(qRgb(10, 200, 30));
    }

    QString Folder() const { return entry.pagesFolder + CPageThumbnailCache::FolderName(); }
    QString EntryPath(const QByteArray &key) const { return Folder() + QLatin1Char('/') + key + ".png"; }
    // A short write counts as failure, and an existing file is truncated. The file is closed when
    // the function returns, so the text can be read back at once.
    static bool WriteText(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
    // A file that cannot be opened reads as empty, so comparing with a non-empty text also fails
    // when the file has been deleted.
    static QByteArray ReadText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    CPageThumbnailCache::Entry entry;
    QImage thumbnail;
};

TEST_F(PageThumbnailCacheTest, ReadsBackOnlyUnderItsOwnKeyAndBox)
{
    EXPECT_TRUE(CPageThumbnailCache::Read(entry).isNull()) << "nothing kept yet";
    ASSERT_TRUE(CPageThumbnailCache::Write(entry, thumbnail));
    const QImage kept = CPageThumbnailCache::Read(entry);
    ASSERT_EQ(kept.size(), thumbnail.size());
    // The centre pixel has to match exactly, which a lossy format could not promise.
    EXPECT_EQ(kept.pixel(60, 40), qRgb(10, 200, 30));

    struct Case {
        const char *what;
        QByteArray key;
        QSize box;
    };
    // Both cases keep entry.path, so the file is found and the refusal has to come from the key or
    // the box: 120 x 80 does not fit into 60 x 45.
    for (const Case &c : {Case{"another key: the page or a photo changed", "ffff", entry.box},
                          Case{"a smaller box than the thumbnail", entry.key, QSize(60, 45)}}) {
        CPageThumbnailCache::Entry other = entry;
        other.key = c.key;
        other.box = c.box;
        EXPECT_TRUE(CPageThumbnailCache::Read(other).isNull()) << c.what;
    }
}

TEST_F(PageThumbnailCacheTest, NeverWritesThroughALinkedFolderOrFile)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), entry.pagesFolder + CPageThumbnailCache::FolderName()));
    EXPECT_FALSE(CPageThumbnailCache::Write(entry, thumbnail));
    // Hidden files are included so that a temporary dot file left behind in the linked folder
    // would be noticed too.
    EXPECT_TRUE(QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // A link placed at the entry's own name is replaced, the file it names
    // left alone.
    ASSERT_TRUE(QFile::remove(entry.pagesFolder + CPageThumbnailCache::FolderName()));
    // With a real folder in place Write is allowed again, which leaves the link at the entry's own
    // name as the only thing under test.
    ASSERT_TRUE(QDir(entry.pagesFolder).mkdir(CPageThumbnailCache::FolderName()));
    const QString victim = outside.filePath(QStringLiteral("victim.txt"));
    ASSERT_TRUE(WriteText(victim, "mine"));
    ASSERT_TRUE(QFile::link(victim, entry.path));
    ASSERT_TRUE(CPageThumbnailCache::Write(entry, thumbnail));
    // Write has succeeded, so a regular file must now stand where the link was; had it written
    // through the link, the victim would hold image data.
    EXPECT_FALSE(QFileInfo(entry.path).isSymLink());
    EXPECT_EQ(ReadText(victim), QByteArray("mine"));
}

TEST_F(PageThumbnailCacheTest, PruningRemovesOnlyItsOwnEntriesThatNoPageHas)
{
    CPageThumbnailCache::Entry stale = entry;
    stale.key = QByteArray(40, 'b');
    stale.path = EntryPath(stale.key);
    ASSERT_TRUE(CPageThumbnailCache::Write(entry, thumbnail));
    ASSERT_TRUE(CPageThumbnailCache::Write(stale, thumbnail));
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim.png"));
    ASSERT_TRUE(WriteText(victim, "mine"));
    // The name is not a 40-character key like those of the entries, so pruning has to take it for
    // a foreign file.
    const QString user = Folder() + QStringLiteral("/notes.png");
    ASSERT_TRUE(WriteText(user, "the user's"));
    // Named like an entry whose key is not in the kept set, so only its being a link can save it
    // from pruning.
    const QString linked = EntryPath(QByteArray(40, 'c'));
    ASSERT_TRUE(QFile::link(victim, linked));

    // Only the first key is kept: the entry of 'a' stays and the entry of 'b' goes.
    CPageThumbnailCache::Prune(entry.pagesFolder, {entry.key});
    EXPECT_TRUE(QFileInfo::exists(entry.path));
    EXPECT_FALSE(QFileInfo::exists(stale.path));
    EXPECT_EQ(ReadText(user), QByteArray("the user's"));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(ReadText(victim), QByteArray("mine"));

    // A link in the folder's place: nothing where it leads is touched.
    ASSERT_TRUE(QDir(Folder()).removeRecursively());
    // The file bears the name of a stale entry, so pruning through the link would delete it; a
    // name that does not look like an entry would prove nothing.
    const QString there = outside.filePath(QString::fromLatin1(stale.key) + QStringLiteral(".png"));
    ASSERT_TRUE(WriteText(there, "theirs"));
    ASSERT_TRUE(QFile::link(outside.path(), Folder()));
    CPageThumbnailCache::Prune(entry.pagesFolder, {entry.key});
    EXPECT_EQ(ReadText(there), QByteArray("theirs"));
}

} // namespace
