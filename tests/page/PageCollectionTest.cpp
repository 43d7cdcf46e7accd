/*
 * Runs a page collection against real files in a temporary project: what it writes to and reads
 * from the project's XML, how it activates and removes pages, and whether a project survives
 * saving, reopening and moving. Pages belong to the collection, but their order lives in the
 * owner's key list, where a key is the path of a page's snapshot file, so AddPage has to feed
 * both. A snapshot holds a page's stored rendering, and UseCanvasDirectly tells whether it may be
 * shown as it is. Reference counts and image caches are reached through static calls, so the
 * fixture resets them around the tests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include "app/CKestrineProject.h"
#include "app/CPhotoReferenceCount.h"
#include "app/IPhotoList.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/CWText.h"
#include "page/CBitmapHolder.h"
#include "PageTestSupport.h"

namespace {

// Returns raw bytes without text translation, so two saves can be compared exactly. A failed open
// is recorded but does not stop the caller, which then gets an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

// Keeps document order, so comparing the result with a list checks the order of the attributes as
// well as their presence.
QStringList AttributeNames(pugi::xml_node node)
{
    QStringList names;
    for (pugi::xml_attribute a : node.attributes())
        names.append(QString::fromUtf8(a.name()));
    return names;
}

class PageCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        // These counts and caches outlive a test, so whatever an earlier one left must go before
        // this one counts or draws.
        CPhotoReferenceCount::Clear();
        CImageCache::Instance().Clear();
        CPageRenderer::CanvasCache().Release();
        // A fatal failure ends SetUp and makes GoogleTest skip the test body, so no test runs
        // without a project.
        ASSERT_TRUE(project.Create(dir.path(), "Album"));
        owner.canvas = &canvas;
        // Left, top, width and height as fractions of the page's inner area: two halves, the
        // second starting at 0.5.
        for (const char *values : {"0 0 0.5 1", "0.5 0 0.5 1"}) {
            const QStringList v = QString(values).split(' ');
            auto panel = std::make_unique<CPanelGeometry>();
            panel->SetAttribute("left", v[0]);
            panel->SetAttribute("top", v[1]);
            panel->SetAttribute("width", v[2]);
            panel->SetAttribute("height", v[3]);
            layout.AppendPanel(std::move(panel));
        }
        layout.SetId(3);
    }
    void TearDown() override
    {
        // Passing false keeps the snapshot files; QTemporaryDir removes them together with its
        // folder.
        collection.DeleteAll(false);
        CPageRenderer::CanvasCache().Release();
        CImageCache::Instance().Clear();
    }

    // Builds the page from the project's current settings and returns a pointer the collection
    // owns, valid only as long as the page stays in the collection.
    CPageItem *AddPage(const CLayout &from)
    {
        auto page = CPageItem::Create(&from, &owner, &project, project.NewPagePath(),
                                      owner.ThumbnailSize(),
                                      {QSize(project.PageWidth(), project.PageHeight()),
                                       project.FrameSize(), project.PanelMargin(),
                                       project.FrameColor(), project.BackgroundColor()});
        EXPECT_NE(page, nullptr);
        CPageItem *raw = page.get();
        // The key must equal the page's path, because Find and SaveAll match the owner's keys
        // against it.
        owner.AppendKey(page->Path());
        EXPECT_TRUE(collection.Insert(std::move(page)));
        return raw;
    }

    // The name may include a subfolder, as in "Trip/red.png". QImage::save does not create
    // folders, so the path is made first; the suffix picks the image format.
    QString WritePhoto(const QString &name, Qt::GlobalColor colour, QSize size = QSize(60, 40))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = project.PhotosFolder() + name;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Members are destroyed in reverse order: the collection goes before the owner it points to,
    // and the folder goes last.
    QTemporaryDir dir;
    CKestrineProject project;
    CTestCanvas canvas;
    CTestOwner owner;
    CPageCollection collection{&owner};
    CLayout layout;
};

} // namespace

TEST_F(PageCollectionTest, PageElementAttributesAndChildren)
{
    CLayout empty;
    CPageItem *page = AddPage(empty);
    pugi::xml_document doc;

    pugi::xml_node other = doc.append_child("Pages");
    page->Save(other); // not a "Page": nothing written
    EXPECT_FALSE(other.first_attribute());

    pugi::xml_node node = doc.append_child("Page");
    page->Save(node);
    // The comparison covers order and spelling, "PannelMargin" included, since these names are
    // what a saved project contains.
    EXPECT_EQ(AttributeNames(node),
              QStringList({"File", "Activate", "UseCanvasDirectly", "PageWidth", "PageHeight",
                           "FrameColor", "FrameSize", "BackgroundColor", "PannelMargin"}));
    // Stored as a token for the project folder plus a path with backslashes, not as an absolute
    // path, which is what lets a project be moved.
    EXPECT_EQ(QString(node.attribute("File").value()),
              "$(ProjectDirectory)Pages\\" + QFileInfo(page->Path()).fileName());
    EXPECT_STREQ(node.attribute("Activate").value(), "false");
    EXPECT_STREQ(node.attribute("PageWidth").value(), "800");
    // Colours are written as unsigned decimals: 4294967295 is 0xFFFFFFFF.
    EXPECT_STREQ(node.attribute("BackgroundColor").value(), "4294967295");
    EXPECT_STREQ(node.attribute("FrameColor").value(), "4294967295");
    EXPECT_FALSE(node.child("Layout")); // no panels, no "Layout"
    EXPECT_FALSE(node.child("Widgets"));

    CPageItem *full = AddPage(layout);
    // The photo goes into the second panel, so the last "Panel" element is the one that must carry
    // PhotoFile.
    full->Layout().PanelAt(1)->SetPhoto(WritePhoto("x.png", Qt::green));
    full->Widgets().Append(CWText::CreateAt(QPoint(5, 5), &canvas, full->PageSize(), canvas.size));
    full->Widgets().Append(CWText::CreateAt(QPoint(50, 60), &canvas, full->PageSize(), canvas.size));
    pugi::xml_node fullNode = doc.append_child("Page");
    full->Save(fullNode);
    EXPECT_STREQ(fullNode.child("Layout").attribute("ID").value(), "3");
    const auto panelNodes = fullNode.child("Layout").children("Panel");
    EXPECT_EQ(std::distance(panelNodes.begin(), panelNodes.end()), 2);
    EXPECT_STREQ(fullNode.child("Layout").last_child().attribute("PhotoFile").value(),
                 "$(ProjectDirectory)Photos\\x.png");
    pugi::xml_node widgets = fullNode.child("Widgets");
    ASSERT_TRUE(widgets);
    // Widgets are written in the order they were appended, with Left in canvas pixels: 5 stays 5
    // although the page is 800 wide and the canvas 400.
    EXPECT_STREQ(widgets.first_child().attribute("Left").value(), "5");
    EXPECT_STREQ(widgets.last_child().attribute("Left").value(), "50");
}

// Four entries have a snapshot that cannot be used, each for another reason: taken by another
// page, not there, outside the project, or not named. The page is loaded all the same, with a new
// path in the Pages folder, so a bad entry costs the stored rendering and not the page.
TEST_F(PageCollectionTest, LoadGivesUnusableSnapshotsAFreshPath)
{
    CPageItem *kept = AddPage(layout);
    const QString keptFile = "$(ProjectDirectory)Pages\\" + QFileInfo(kept->Path()).fileName();
    const QString outside = dir.filePath("outside.pag");
    // The copy exists and is readable, so the loader has to reject it for its location alone.
    QFile(kept->Path()).copy(outside);

    pugi::xml_document doc;
    pugi::xml_node pages = doc.append_child("Pages");
    const auto addPage = [&](const QString &file) {
        pugi::xml_node node = pages.append_child("Page");
        node.append_attribute("File").set_value(file.toUtf8().constData());
        // The entry claims a good snapshot; the loader has to drop that claim once it assigns a
        // fresh path.
        node.append_attribute("UseCanvasDirectly").set_value("true");
        node.append_attribute("PageWidth").set_value("640");
        // Decimal for 0xFF0000FF, the value expected back after loading.
        node.append_attribute("FrameColor").set_value("4278190335");
        return node;
    };
    addPage(keptFile);                                    // another page's key
    addPage(QStringLiteral("$(ProjectDirectory)Pages\\gone.pag")); // missing
    addPage(outside);                                     // outside the project
    pugi::xml_node widgetPage = addPage(QString());
    pugi::xml_node widgets = widgetPage.append_child("Widgets");
    // Of these four types just "WidgetText" makes a widget, so the first and the last survive and
    // the last ends up at index 1.
    for (const char *type : {"WidgetText", "WidgetBase", "Other", "WidgetText"}) {
        pugi::xml_node w = widgets.append_child("Widget");
        w.append_attribute("Type").set_value(type);
        w.append_attribute("Text").set_value(type);
    }
    // An element with another name must add no page, or the count below would be 6.
    pages.append_child("NotAPage");

    collection.LoadAll(pages, project);
    // Fatal, because the loop and the widget checks index keys 1 to 4.
    ASSERT_EQ(owner.keys.size(), 5); // the page made above and four loaded ones
    EXPECT_EQ(collection.Count(), 5);
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        CPageItem *page = collection.Find(owner.keys[i]);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->Path().startsWith(project.PagesFolder()));
        // Two pages sharing one file would overwrite each other's rendering.
        EXPECT_NE(page->Path(), kept->Path());
        EXPECT_FALSE(page->UseCanvasDirectly());
        EXPECT_EQ(page->PageWidth(), 640);
        EXPECT_EQ(page->FrameColor(), 0xFF0000FFu);
        EXPECT_EQ(page->Layout().PanelCount(), 0);
        EXPECT_EQ(page->Thumbnail().size(), owner.ThumbnailSize()); // drawn as placeholder
    }
    // The file outside the project is refused but left where it was.
    EXPECT_TRUE(QFileInfo::exists(outside));
    CPageItem *withWidgets = collection.Find(owner.keys[4]);
    ASSERT_EQ(withWidgets->Widgets().Count(), 2); // text widgets only
    EXPECT_EQ(static_cast<CWText *>(withWidgets->Widgets().At(1))->Text(), "WidgetText");
    EXPECT_EQ(withWidgets->Widgets().At(0)->Canvas(), &canvas);
}

TEST_F(PageCollectionTest, ActivateRemoveAndDeleteAll)
{
    CPageItem *first = AddPage(layout);
    CPageItem *second = AddPage(layout);
    // Copied now, because the pages are gone by the time their paths are checked.
    const QString firstPath = first->Path();
    const QString secondPath = second->Path();

    collection.ActivatePage(firstPath);
    EXPECT_TRUE(first->IsActive());
    // Activating one page deactivates the other, so the collection has a single active page here.
    collection.ActivatePage(secondPath);
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsActive());

    second->Layout().PanelAt(0)->SetPhoto(WritePhoto("p.png", Qt::red));
    // Removal takes the page out of the collection, deletes its snapshot and gives back the photo
    // reference taken one line above.
    collection.RemovePage(secondPath);
    EXPECT_EQ(collection.Find(secondPath), nullptr);
    EXPECT_FALSE(QFileInfo::exists(secondPath));
    EXPECT_EQ(CPhotoReferenceCount::UseCount(project.PhotosFolder() + "p.png"), 0);
    // An unknown key is ignored.
    collection.RemovePage("no such key");

    // The flag decides about the files: false empties the collection and leaves the snapshots on
    // disk, true deletes them too.
    collection.DeleteAll(false);
    EXPECT_EQ(collection.Count(), 0);
    EXPECT_TRUE(QFileInfo::exists(firstPath));
    const QString again = AddPage(layout)->Path();
    collection.DeleteAll(true);
    EXPECT_FALSE(QFileInfo::exists(again));
}

TEST_F(PageCollectionTest, SaveAllFollowsTheListOrder)
{
    CPageItem *a = AddPage(layout);
    CPageItem *b = AddPage(layout);
    // The reverse of the insertion order, with a key no page has in between: the list decides the
    // order, and the unmatched key is skipped.
    owner.keys = {b->Path(), "stale key", a->Path()};
    pugi::xml_document doc;
    pugi::xml_node pages = doc.append_child("Pages");
    collection.SaveAll(pages, project);
    QStringList files;
    for (pugi::xml_node page : pages.children("Page"))
        files.append(project.FromStoredPath(page.attribute("File").value()));
    EXPECT_EQ(files, QStringList({b->Path(), a->Path()}));
}

// A project with pages, photos, adjustments and widgets, saved, reopened and
// saved again, gives the same file; reopened after the folder moved, its
// paths follow the folder.
TEST_F(PageCollectionTest, ProjectRoundTripIsStable)
{
    const QString red = WritePhoto("Trip/red.png", Qt::red, QSize(400, 300));
    const QString blue = WritePhoto("Trip/blue.png", Qt::blue, QSize(300, 400));
    CPlainPhotoList photos;
    photos.AddPhoto(red);
    photos.AddPhoto(blue);

    CPageItem *first = AddPage(layout);
    first->Layout().PanelAt(0)->SetPhoto(red);
    first->Layout().PanelAt(1)->SetPhoto(blue);
    first->Layout().PanelAt(1)->SetContrast(33.5f);
    first->Layout().PanelAt(1)->SetHue(-12);
    auto note = CWText::CreateAt(QPoint(30, 40), &canvas, first->PageSize(), canvas.size);
    note->SetText("Summer");
    first->Widgets().Append(std::move(note));
    CPageItem *second = AddPage(layout);
    second->Layout().PanelAt(0)->SetPhoto(red);

    // Show both pages once, panning the first photo, as a user would.
    for (CPageItem *page : {second, first}) {
        // The second page is shown before the first, so the first ends up as the active one. The
        // canvas has to point to the page before it redraws.
        canvas.page = page;
        collection.ActivatePage(page->Path());
        canvas.RedrawNow();
    }
    // Dragging 30 to the left moves the visible part of the photo 30 to the right.
    first->Layout().PanelAt(0)->Pan(-30, 0);
    // Pan was called on the panel itself, so the page is told of the change before the redraw.
    first->SetContentChanged(true);
    canvas.RedrawNow();

    ASSERT_TRUE(project.Save(&photos, &collection)) << qPrintable(project.ErrorString());
    const QByteArray saved = ReadAll(project.ProjectFile());

    const QString file = project.ProjectFile();
    // The snapshots must stay on disk, because the reopened project is expected to use them.
    collection.DeleteAll(false);
    owner.keys.clear();
    // Starts the counts from zero, so the 2 expected for the red photo comes from the reopened
    // pages alone.
    CPhotoReferenceCount::Clear();

    CKestrineProject reopened;
    CTestOwner owner2;
    owner2.canvas = &canvas;
    // The page it pointed to went with DeleteAll above.
    canvas.page = nullptr;
    CPageCollection pages2(&owner2);
    CPlainPhotoList photos2;
    ASSERT_TRUE(reopened.Open(&pages2, file, &photos2));
    ASSERT_EQ(pages2.Count(), 2);
    CPageItem *back = pages2.Find(owner2.keys[0]); // the first page, shown last
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsActive());
    EXPECT_TRUE(back->UseCanvasDirectly()); // the snapshot was good
    EXPECT_FLOAT_EQ(back->Layout().PanelAt(1)->Contrast(), 33.5f);
    // Fitted on the 400 x 500 canvas to a 195 x 490 panel, then panned by 30;
    // the file keeps six significant digits.
    const float aspect = 195.0f / 490.0f;
    // 195 / 490 is about 0.398, so 119.4 of the photo's 400 pixels show: (400 - 119.4) / 2 = 140.3
    // centred, and 170.3 after the pan.
    EXPECT_NEAR(back->Layout().PanelAt(0)->SourcePart().x, (400 - aspect * 300) * 0.5f + 30, 1e-3);
    EXPECT_EQ(back->Widgets().Count(), 1);
    // One use on each of the two pages.
    EXPECT_EQ(CPhotoReferenceCount::UseCount(red), 2);

    ASSERT_TRUE(reopened.Save(&photos2, &pages2));
    // Byte equality means that loading lost, reordered or rounded nothing that saving writes.
    EXPECT_EQ(ReadAll(file), saved);
    pages2.DeleteAll(false);

    // Moved: every stored path was relative to the project folder.
    const QString moved = dir.filePath("Moved/");
    ASSERT_TRUE(QDir().rename(project.ProjectFolder(), moved));
    CKestrineProject elsewhere;
    CTestOwner owner3;
    CPageCollection pages3(&owner3);
    CPlainPhotoList photos3;
    ASSERT_TRUE(elsewhere.Open(&pages3, moved + "Album.kst", &photos3));
    ASSERT_EQ(owner3.keys.size(), 2);
    EXPECT_TRUE(owner3.keys[0].startsWith(moved + "Pages/"));
    EXPECT_EQ(pages3.Find(owner3.keys[0])->Layout().PanelAt(0)->PhotoPath(),
              moved + "Photos/Trip/red.png");
    // The snapshot moved along with its project, so it still counts as lying inside and is used.
    EXPECT_TRUE(pages3.Find(owner3.keys[0])->UseCanvasDirectly());
}
