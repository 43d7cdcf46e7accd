/*
 * Builds a two-page project in memory, saves it, runs the pagora program on the saved file and
 * compares the JSON it prints with the values put in. The layout supplies the panel, the project
 * the paths, and the test owner the list of keys that sets the page order. The program is a
 * separate process and sees just what Save wrote, so changes to pages, panel or widget have to
 * come before that call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CPhotoReferenceCount.h"
#include "app/IPhotoList.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/CWText.h"
#include "PageTestSupport.h"

// `pagora info` on a saved project lists its pages in page order with their
// settings, panels and widgets.
TEST(PageSummaryTest, InfoListsThePages)
{
    EnsureGuiApplication();
    // The use counts are static and outlive a test, so any left by an earlier test in this process
    // are dropped first.
    CPhotoReferenceCount::Clear();
    QTemporaryDir dir;
    CKestrineProject project;
    ASSERT_TRUE(project.Create(dir.path(), "Trip"));
    project.SetBackgroundColor(0xFF102030);

    CLayout layout;
    layout.SetId(12);
    auto panel = std::make_unique<CPanelGeometry>();
    panel->SetAttribute("left", "0.1");
    panel->SetAttribute("top", "0.2");
    panel->SetAttribute("width", "0.5");
    panel->SetAttribute("height", "0.25");
    layout.AppendPanel(std::move(panel));

    CTestOwner owner;
    CPageCollection pages(&owner);
    // The frame colour comes before the background colour here; swapping the two would still
    // compile.
    const CPageItem::Settings settings{QSize(600, 800), 4, 3, 0xFF000000, 0xFF102030};
    for (int i = 0; i < 2; ++i) {
        auto page = CPageItem::Create(&layout, &owner, &project, project.NewPagePath(),
                                      owner.ThumbnailSize(), settings);
        ASSERT_NE(page, nullptr);
        owner.AppendKey(page->Path());
        ASSERT_TRUE(pages.Insert(std::move(page)));
    }
    // After the swap keys[0] is the page created second, so output in creation order would fail
    // the file checks below.
    owner.keys.swapItemsAt(0, 1); // page order is list order
    CPageItem *first = pages.Find(owner.keys[0]);
    CPhotoPanel *p = first->Layout().PanelAt(0);
    p->SetPhoto(project.PhotosFolder() + "x/a.jpg");
    // The panel (2:1) is wider than the photo (4:3), so the full width stays and the height is cut
    // to 400 / 2 = 200, centred at y = (300 - 200) / 2 = 50.
    p->FitSource(100, 50, 400, 300);
    // One adjustment is enough to make the panel count as adjusted; contrast and rotation stay at
    // 20 and 0.
    p->SetSaturation(0);
    auto note = CWText::CreateAt(QPoint(10, 20), nullptr, first->PageSize(), QSize(300, 400));
    note->SetFontSize(12);
    note->SetText("Hello");
    note->SetBold(true);
    first->Widgets().Append(std::move(note));
    CPlainPhotoList photos;
    ASSERT_TRUE(project.Save(&photos, &pages));

    QProcess process;
    process.start(PAGORA_BIN_DIR "/pagora", {"info", project.ProjectFile()});
    // False when the program cannot be started or runs longer than 60 seconds; the exit code means
    // something only once it has finished.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonArray list =
        QJsonDocument::fromJson(process.readAllStandardOutput()).object()["pages"].toArray();
    ASSERT_EQ(list.size(), 2);
    const QJsonObject page = list[0].toObject();
    // QJsonObject returns its keys sorted, so this fixes the complete set of names, not the order
    // in which they were printed.
    EXPECT_EQ(page.keys(), QStringList({"active", "backgroundColor", "file", "frameColor",
                                        "frameSize", "layoutId", "pageHeight", "pageWidth",
                                        "panelMargin", "panels", "widgets"}));
    EXPECT_EQ(page["file"].toString(), owner.keys[0]);
    EXPECT_EQ(list[1].toObject()["file"].toString(), owner.keys[1]);
    EXPECT_EQ(page["layoutId"].toInt(), 12);
    EXPECT_EQ(page["pageWidth"].toInt(), 600);
    EXPECT_EQ(page["frameSize"].toInt(), 4);
    EXPECT_EQ(page["panelMargin"].toInt(), 3);
    EXPECT_EQ(page["backgroundColor"].toString(), "#FF102030");
    EXPECT_EQ(page["frameColor"].toString(), "#FF000000");
    EXPECT_FALSE(page["active"].toBool());

    const QJsonObject panelInfo = page["panels"].toArray()[0].toObject();
    EXPECT_EQ(panelInfo["photo"].toString(), project.PhotosFolder() + "x/a.jpg");
    // The comparison is exact: a float 0.1 widened to double would be 0.10000000149 and fail, so
    // the short decimal has to come through.
    EXPECT_EQ(panelInfo["left"].toDouble(), 0.1);
    EXPECT_EQ(panelInfo["height"].toDouble(), 0.25);
    EXPECT_EQ(panelInfo["sourcePart"].toArray(), QJsonArray({0, 50, 400, 200}));
    EXPECT_FALSE(panelInfo["dragFlag"].toBool());
    EXPECT_TRUE(panelInfo["adjusted"].toBool());
    EXPECT_EQ(panelInfo["saturation"].toDouble(), 0);
    EXPECT_EQ(panelInfo["contrast"].toDouble(), 20);
    EXPECT_EQ(panelInfo["rotate"].toDouble(), 0);

    const QJsonObject widget = page["widgets"].toArray()[0].toObject();
    EXPECT_EQ(widget["type"].toString(), "WidgetText");
    EXPECT_EQ(widget["text"].toString(), "Hello");
    EXPECT_EQ(widget["rect"].toArray()[0].toInt(), 10);
    EXPECT_EQ(widget["rect"].toArray()[1].toInt(), 20);
    // Font name, italic and align were not set above, so these are the defaults of a new text
    // widget.
    EXPECT_EQ(widget["fontName"].toString(), "Arial");
    EXPECT_EQ(widget["fontSize"].toDouble(), 12);
    EXPECT_TRUE(widget["bold"].toBool());
    EXPECT_FALSE(widget["italic"].toBool());
    EXPECT_EQ(widget["align"].toInt(), 1);
    EXPECT_TRUE(list[1].toObject()["widgets"].toArray().isEmpty());
}
