// A project file whose numbers are far outside anything the program writes
// (a damaged file, another tool's, or a hostile one): sizes, frames,
// margins and note positions in the billions. It opens, draws, makes its
// export and saves without overflowing or crawling over every pixel of a
// note's outline.

#include <limits>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CXMLSerializable.h"
#include "app/IPhotoList.h"
#include "page/CBitmapHolder.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CWidget.h"
#include "FaultSupport.h"

namespace {

// Takes the text by value, so the caller's copy stays as it was. Each pair replaces every
// occurrence, in list order, and a text that is not found changes nothing and raises no error, so
// the keys must match what WriteAlbum writes character for character.
QByteArray Replaced(QByteArray xml, const QList<std::pair<QByteArray, QByteArray>> &changes)
{
    for (const auto &[from, to] : changes)
        xml.replace(from, to);
    return xml;
}

} // namespace

TEST(OutOfRangeNumbers, AProjectWithHugeSizesAndPositionsOpensDrawsAndSaves)
{
    // Qt needs a QGuiApplication before text can be drawn, even into a QImage.
    EnsureGuiApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Odd"), 2, 2);
    // 4.8e16 fits a 64-bit integer but is far past 32 bits, so parsing it as 64-bit succeeds and
    // only a range check can stop it.
    const QByteArray huge = "48000000000000000";
    // FrameSize occurs in the project and in both pages. PanelMargin is the project's spelling and
    // PannelMargin the pages', so the two get opposite signs and both ends of the range are tried.
    ASSERT_TRUE(WriteFile(file, Replaced(ReadFile(file), {
        {"FrameSize=\"6\"", "FrameSize=\"" + huge + "\""},
        {"PannelMargin=\"4\"", "PannelMargin=\"-" + huge + "\""},
        {"PanelMargin=\"4\"", "PanelMargin=\"" + huge + "\""},
        {"Top=\"10\"", "Top=\"-" + huge + "\""},
        {"Bottom=\"40\"", "Bottom=\"" + huge + "\""},
        {"Right=\"200\"", "Right=\"" + huge + "\""},
        {"ST_VW=\"320\"", "ST_VW=\"1\""},
        {"ST_WH=\"240\"", "ST_WH=\"" + huge + "\""},
        {"r=\"0.5\" b=\"1\"", "r=\"44444441\" b=\"-1e39\""},
        {"rm=\"-1.5\" bm=\"-2\"", "rm=\"" + huge + "\" bm=\"nan\""},
    })));

    CKestrineProject project;
    CCanvasOwner owner(QSize(64, 48), QSize(40, 30));
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    ASSERT_TRUE(project.Open(&pages, file, &photos));
    ASSERT_EQ(pages.Count(), 2);
    EXPECT_EQ(project.PanelMargin(), XmlValue::kLengthLimit);

    for (CPageItem *page : pages.PagesInListOrder()) {
        EXPECT_EQ(page->FrameSize(), XmlValue::kLengthLimit);
        EXPECT_EQ(page->PannelMargin(), -XmlValue::kLengthLimit);
        ASSERT_EQ(page->Layout().PanelCount(), 2);
        for (const auto &panel : page->Layout().Panels()) {
            const CPanelGeometry &geometry = panel->Geometry();
            // The r attribute is a width, not a right edge: 44444441 is cut to the limit.
            EXPECT_EQ(geometry.Width(), CPanelGeometry::kLimit);
            EXPECT_EQ(geometry.Height(), 0.0f) << "beyond float's range reads as 0";
            EXPECT_EQ(geometry.RM(), CPanelGeometry::kLimit);
            // "nan" reads as 0 too, so it cannot spread through later arithmetic.
            EXPECT_EQ(geometry.BM(), 0.0f);
        }
        pages.ActivatePage(page->Path());
        ASSERT_EQ(page->Widgets().Count(), 1);
        // The note is selected, so its dotted outline is drawn too.
        page->Widgets().At(0)->SetSelected(true);
        // The pixels are never compared; the drawing only has to come to an end.
        QImage screen(owner.canvas.ClientSize(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&screen);
            CPageRenderer::RenderToCanvas(*page, &painter, screen.rect());
        }
        const WidgetRect rect = page->Widgets().At(0)->GetRect();
        EXPECT_GE(rect.top, -XmlValue::kLengthLimit);
        EXPECT_LE(rect.bottom, XmlValue::kLengthLimit);
        QImage exported(64, 48, QImage::Format_RGB32);
        CPageRenderer::RenderExport(*page, exported);
    }
    EXPECT_TRUE(project.Save(&photos, &pages));
    pages.DeleteAll(false);
    // The cache is reached through the class, not through an object of this test, so it is emptied
    // explicitly.
    CPageRenderer::CanvasCache().Release();
}
