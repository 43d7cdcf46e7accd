// A project file asking for pages far larger (or smaller) than the New
// Project dialog allows: the sizes are held to that range, for the album
// and for each page, and the opening says so.

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "app/ProjectLimits.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "FaultSupport.h"

TEST(OversizedPages, PageSizesOutsideTheDialogsRangeAreHeldToItWithANote)
{
    EnsureGuiApplication();
    const struct {
        QByteArray width, height;
        int heldWidth, heldHeight;
    } cases[] = {
        {"30000", "30000", kMaxPageSide, kMaxPageSide},
        {"2", "30000", kMinPageSide, kMaxPageSide},
        {"320", "-5", 320, kMinPageSide},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width.constData());
        QTemporaryDir dir;
        const QString file = WriteAlbum(dir.path(), QStringLiteral("Big"), 2, 1);
        QByteArray xml = ReadFile(file);
        xml.replace("PageWidth=\"320\"", "PageWidth=\"" + c.width + "\"");
        xml.replace("PageHeight=\"240\"", "PageHeight=\"" + c.height + "\"");
        ASSERT_TRUE(WriteFile(file, xml));

        CKestrineProject project;
        CPlainPageOwner owner;
        CPageCollection pages(&owner);
        CPlainPhotoList photos;
        ASSERT_TRUE(project.Open(&pages, file, &photos));
        EXPECT_EQ(project.PageWidth(), c.heldWidth);
        EXPECT_EQ(project.PageHeight(), c.heldHeight);
        for (CPageItem *page : pages.PagesInListOrder()) {
            EXPECT_EQ(page->PageWidth(), c.heldWidth);
            EXPECT_EQ(page->PageHeight(), c.heldHeight);
        }
        ASSERT_FALSE(project.OpenNotes().isEmpty());
        EXPECT_TRUE(project.OpenNotes().constFirst().contains(QStringLiteral("page size")))
            << qPrintable(project.OpenNotes().join('\n'));
    }

    // A size in range opens without a note.
    QTemporaryDir dir;
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Fine"), 1, 1);
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    ASSERT_TRUE(project.Open(&pages, file, &photos));
    EXPECT_TRUE(project.OpenNotes().isEmpty());
    EXPECT_EQ(project.PageWidth(), 320);
}
