// The page list under a real X server: pages made from the last specified
// layout, selection that activates and notifies, removal, reordering by
// drag, and the layout menu on a right click.

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "tests/ui/CanvasTestSupport.h"

using namespace editing_test;

class PageListFixture : public testing::Test {
protected:
    PageListFixture() : app(EnsureApplication())
    {
        SetLastSpecifiedLayout(ScopedConfig::Layout(13));
        ui.window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
    }
    QString NewPage() { return project.project.NewPagePath(); }
    void AddPages(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(ui.pages->AddItem(NewPage()), i);
    }
    QImage Grab() { return ui.pages->viewport()->grab().toImage(); }

    // A page of 800 x 1000 with one panel over it all, showing photo (a name
    // in Photos/, or none), whose snapshot Pages/<100 + index>.pag is taken as
    // the page's drawing when snapshot is set.
    static QByteArray PageElement(int index, bool snapshot, const QString &photo = QString())
    {
        QByteArray xml = "<Page File=\"$(ProjectDirectory)Pages\\" + QByteArray::number(100 + index)
                         + ".pag\" Activate=\"false\" UseCanvasDirectly=\"" + (snapshot ? "true" : "false")
                         + "\" PageWidth=\"800\" PageHeight=\"1000\" FrameColor=\"4294967295\" FrameSize=\"0\" "
                           "BackgroundColor=\"4294967295\" PannelMargin=\"0\">\n<Layout ID=\"1\">\n"
                           "<Panel l=\"0\" t=\"0\" r=\"1\" b=\"1\" lm=\"0\" tm=\"0\" rm=\"0\" bm=\"0\"";
        if (!photo.isEmpty())
            xml += " PhotoFile=\"$(ProjectDirectory)Photos\\" + photo.toUtf8() + "\"";
        return xml + "/>\n</Layout>\n<Widgets>\n</Widgets>\n</Page>\n";
    }
    // Writes the album's project file with pages and opens it in the window
    // (in place of the pages shown before).
    bool OpenAlbum(const QByteArray &pages)
    {
        ui.pages->RemoveAll();
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<KestrineSolution>\n<Project Name=\"Album\" "
                               "PageWidth=\"800\" PageHeight=\"1000\" PanelMargin=\"0\" FrameSize=\"0\" "
                               "BackgroundColor=\"4294967295\" FrameColor=\"4294967295\"/>\n<Pages>\n"
                               + pages + "</Pages>\n<Images>\n</Images>\n</KestrineSolution>\n";
        QFile out(project.project.ProjectFile());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(xml) != xml.size())
            return false;
        out.close();
        return project.project.Open(&ui.pages->Pages(), project.project.ProjectFile(), ui.photos);
    }
    CPageItem *PageAt(int index) { return ui.pages->Pages().Find(ui.pages->GetText(index)); }
    // The colour in the middle of a page's thumbnail (0 without one).
    static QRgb ThumbnailCentre(const CPageItem *page)
    {
        const QImage &thumbnail = page->Thumbnail();
        return thumbnail.isNull() ? QRgb(0) : thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2);
    }
    // Scrolls the list to its end.
    void ScrollToTheEnd() { ui.pages->verticalScrollBar()->setValue(ui.pages->verticalScrollBar()->maximum()); }

    QApplication *app;
    ScopedConfig config;
    TestProject project;
    EditingWindow ui{project.project};
};

TEST_F(PageListFixture, PagesAreMadeFromTheLastSpecifiedLayoutAndAlwaysAppended)
{
    ASSERT_TRUE(config.ok && project.ok);
    AddPages(2);
    // An index asks for a position; the page still goes to the end.
    const QString third = NewPage();
    EXPECT_EQ(ui.pages->InsertItem(0, third), 2);
    EXPECT_EQ(ui.pages->GetText(2), third);
    EXPECT_EQ(ui.pages->GetCurSel(), 2);
    CPageItem *page = ui.pages->GetSelectedPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Layout().Id(), 13u);
    EXPECT_EQ(page->PageSize(), QSize(800, 1000));
    EXPECT_TRUE(page->IsActive());
    EXPECT_EQ(ui.canvas->CurrentPage(), page);
    EXPECT_EQ(page->ThumbnailSize(), ui.pages->ThumbnailBox());

    EXPECT_EQ(ui.pages->AddItem(third), -1);      // known key
    EXPECT_EQ(ui.pages->AddItem(QString()), -1);  // no key
    CKestrineProject closed;
    ui.pages->SetProject(&closed);
    EXPECT_EQ(ui.pages->AddItem(NewPage()), -1);  // no open project
    EXPECT_EQ(ui.pages->GetCount(), 3);
}

TEST_F(PageListFixture, AClickGivesTwoSelectionNoticesForTheSamePage)
{
    AddPages(3);
    QSignalSpy notices(ui.pages, &CImageListBox::selChange);
    QStringList selected;
    QObject::connect(ui.pages, &CImageListBox::selChange, [&] {
        selected.append(ui.pages->GetSelectedPage()->Path());
    });
    QTest::mouseClick(ui.pages->viewport(), Qt::LeftButton, {}, ui.pages->ItemRect(0).center());
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(selected, (QStringList{ui.pages->GetText(0), ui.pages->GetText(0)}));
    // Only the clicked page is active, and the canvas shows it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ui.pages->GetPageAt(i)->IsActive(), i == 0) << i;
    EXPECT_EQ(ui.canvas->CurrentPage(), ui.pages->GetPageAt(0));
}

TEST_F(PageListFixture, RemovingAPageSelectsItsNeighbourAndLeavesNoDanglingCanvasPage)
{
    AddPages(3);
    const QString firstKey = ui.pages->GetText(0);
    ui.pages->SetCurSel(0);
    ui.pages->RemoveAt(0);
    EXPECT_EQ(ui.pages->GetCurSel(), 0);
    EXPECT_EQ(ui.pages->Pages().Find(firstKey), nullptr);
    EXPECT_FALSE(QFile::exists(firstKey));
    EXPECT_EQ(ui.canvas->CurrentPage(), ui.pages->GetPageAt(0));

    ui.pages->SetCurSel(1);
    ui.pages->RemoveAt(1);
    EXPECT_EQ(ui.pages->GetCurSel(), 0);

    ui.pages->RemoveAt(0);
    EXPECT_EQ(ui.pages->GetCount(), 0);
    EXPECT_EQ(ui.pages->GetCurSel(), -1);
    EXPECT_EQ(ui.canvas->CurrentPage(), nullptr);
    ui.canvas->repaint(); // nothing left to draw from
}

TEST_F(PageListFixture, DraggingTheFirstPageOntoTheThirdMovesItThereAndKeepsTheCaptions)
{
    AddPages(4);
    const QStringList before = ui.pages->GetTexts();
    ui.pages->SetCurSel(0);
    std::unique_ptr<QMimeData> data(ui.pages->CreateDragData());
    ASSERT_TRUE(data);
    // Pages never go onto the canvas, and photos never onto the page list.
    EXPECT_FALSE(data->hasFormat(dragformat::kDropObject));
    EXPECT_EQ(ui.canvas->DragEnterAt(data.get(), QPoint(100, 100)), Qt::IgnoreAction);

    QSignalSpy notices(ui.pages, &CImageListBox::selChange);
    ASSERT_TRUE(ui.pages->DropAt(data.get(), ui.pages->ItemRect(2).center()));
    EXPECT_EQ(ui.pages->GetTexts(), (QStringList{before[1], before[2], before[0], before[3]}));
    EXPECT_EQ(ui.pages->GetCurSel(), 2);
    EXPECT_TRUE(ui.pages->GetPageAt(2)->IsActive());
    EXPECT_FALSE(ui.pages->GetPageAt(0)->IsActive());
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(ui.canvas->CurrentPage(), ui.pages->GetPageAt(2));
    // The list order is the page order the project saves.
    std::vector<CPageItem *> order = ui.pages->Pages().PagesInListOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[2]->Path(), before[0]);

    // Captions follow positions, not pages: read them off the screen by
    // comparing each caption band with a freshly drawn "Page n".
    const QImage shown = Grab();
    for (int i = 0; i < 4; ++i) {
        const QRect band(0, ui.pages->ItemRect(i).bottom() - 19, ui.pages->viewport()->width(), 20);
        QImage expected(band.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor::fromRgba(CImageListBox::kBackgroundColour));
        QPainter painter(&expected);
        CRenderEngine::DrawTextW(&painter, &thePaintManager, QRect(QPoint(0, 0), band.size()),
                                 QStringLiteral("Page %1").arg(i + 1), 0xFFFFFFFF, -1,
                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        painter.end();
        const QImage got = shown.copy(band).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(got, expected) << "caption of entry " << i;
    }
}

TEST_F(PageListFixture, ARealMouseDragReordersPages)
{
    AddPages(3);
    const QStringList before = ui.pages->GetTexts();
    QWidget *viewport = ui.pages->viewport();
    const QPoint from = ui.pages->ItemRect(2).center();
    const QPoint onto = ui.pages->ItemRect(0).center();
    bool dropped = false;
    // The drag loop runs inside the move that starts it; the rest of the
    // gesture comes from inside that loop.
    QTimer::singleShot(200, viewport, [&] {
        QTest::mouseMove(viewport, onto + QPoint(0, 5));
        QTest::mouseMove(viewport, onto);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onto);
        dropped = true;
    });
    // A safety net: never leave a drag loop running.
    QTimer::singleShot(5000, viewport, [&] { QTest::keyClick(viewport, Qt::Key_Escape); });
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from - QPoint(0, 30));
    EXPECT_EVENTUALLY_TRUE(dropped);
    // The drop ends once the drag loop has returned.
    EXPECT_EVENTUALLY_EQ(ui.pages->GetTexts(), (QStringList{before[2], before[0], before[1]}));
    EXPECT_EQ(ui.pages->GetCurSel(), 0);
}

TEST_F(PageListFixture, RightClickOpensTheLayoutMenuOnlyOverAnEntry)
{
    AddPages(2);
    int shown = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++shown;
            popup->close();
        }
    });
    closer.start(50);
    // Below the last entry: no menu, the selection stays.
    ui.pages->SetCurSel(0);
    QTest::mouseClick(ui.pages->viewport(), Qt::RightButton, {},
                      QPoint(40, 2 * CImageListBox::kItemHeight + 40));
    ASSERT_TRUE(test_wait::RunQueuedWork());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ui.pages->GetCurSel(), 0);

    // On the second page: it is selected and the menu opens over it.
    QTest::mouseClick(ui.pages->viewport(), Qt::RightButton, {}, ui.pages->ItemRect(1).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 3000));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ui.pages->GetCurSel(), 1);
}

TEST_F(PageListFixture, ALayoutCommandAppliesToTheSelectedPageAndBecomesTheLastSpecified)
{
    CLayoutMenu *menu = CLayoutMenu::Instance();
    ASSERT_NE(menu, nullptr);
    const int rowsId = CLayoutMenu::kFirstCommandId + 1; // "Rows", id 12
    ASSERT_EQ(LayoutFromMenuId(rowsId), ScopedConfig::Layout(12));

    // Without pages only the last specified layout changes.
    ui.pages->OnLayoutCommand(rowsId);
    EXPECT_EQ(LastSpecifiedLayout(), ScopedConfig::Layout(12));
    AddPages(1);
    EXPECT_EQ(ui.pages->GetSelectedPage()->Layout().PanelCount(), 2);

    // With a selected page the layout replaces the page's panels.
    const int bandId = CLayoutMenu::kFirstCommandId + 5; // "Band", id 23
    ui.pages->OnLayoutCommand(bandId);
    EXPECT_EQ(LastSpecifiedLayout(), ScopedConfig::Layout(23));
    EXPECT_EQ(ui.pages->GetSelectedPage()->Layout().Id(), 23u);
    EXPECT_EQ(ui.pages->GetSelectedPage()->Layout().PanelCount(), 1);

    // Ids outside the menu's range or unknown do nothing.
    ui.pages->OnLayoutCommand(0xEF00 + 99);
    ui.pages->OnLayoutCommand(42);
    EXPECT_EQ(LastSpecifiedLayout(), ScopedConfig::Layout(23));
}

TEST_F(PageListFixture, PageChangesReachTheMainWindowThroughTheEventLoop)
{
    AddPages(1);
    ASSERT_TRUE(test_wait::RunQueuedWork()); // what adding the page posted
    QSignalSpy changed(ui.pages, &CPageListBox::pageChanged);
    ui.pages->PostPageChanged();
    EXPECT_EQ(changed.count(), 0); // posted, not sent
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 2000));
    EXPECT_EQ(changed.count(), 1);
}

// An opened album's pages take their thumbnails from their snapshot files
// only when their entries are drawn, read off the interface thread; a
// snapshot that turns out unreadable gets the page drawn anew.
TEST_F(PageListFixture, OpenedPagesReadTheirSnapshotsOnlyWhenTheirEntriesAreDrawn)
{
    constexpr int kPages = 30;
    constexpr int kBroken = 2;
    auto colourOf = [](int page) { return qRgb(page * 8, 90, 200); };
    QByteArray pages;
    for (int p = 0; p < kPages; ++p) {
        QImage snapshot(400, 500, QImage::Format_RGB32);
        snapshot.fill(colourOf(p));
        const QString path = project.project.ProjectFolder() + QStringLiteral("Pages/%1.pag").arg(100 + p);
        // The broken one: an image's header whose pixels are cut off (Qt's
        // BMP reader makes do with what it finds; its PNG reader fails).
        ASSERT_TRUE(snapshot.save(path, p == kBroken ? "PNG" : "BMP"));
        if (p == kBroken) {
            ASSERT_TRUE(QFile::resize(path, 100));
        }
        pages += PageElement(p, true);
    }
    ASSERT_TRUE(OpenAlbum(pages));
    ASSERT_EQ(ui.pages->GetCount(), kPages);
    // Nothing was read while opening.
    for (int p = 0; p < kPages; ++p)
        EXPECT_TRUE(PageAt(p)->ThumbnailPending()) << p;

    // The entries on show get theirs; those further down wait.
    ASSERT_TRUE(test_wait::WaitFor([&] { return ThumbnailCentre(PageAt(1)) == colourOf(1); }));
    EXPECT_EQ(ThumbnailCentre(PageAt(3)), colourOf(3));
    ASSERT_TRUE(test_wait::WaitFor([&] { return !PageAt(kBroken)->ThumbnailPending(); }));
    EXPECT_FALSE(PageAt(kBroken)->UseCanvasDirectly()) << "an unreadable snapshot is drawn anew";
    EXPECT_FALSE(PageAt(kBroken)->Thumbnail().isNull()) << "the page's layout stands in";
    EXPECT_NE(ThumbnailCentre(PageAt(kBroken)), colourOf(kBroken));
    EXPECT_TRUE(PageAt(kPages - 1)->ThumbnailPending());

    ScrollToTheEnd();
    EXPECT_TRUE(test_wait::WaitFor([&] { return ThumbnailCentre(PageAt(kPages - 1)) == colourOf(kPages - 1); }));
}

// Pages never shown on the canvas (made from a folder of photos, or opened
// without snapshots) get thumbnails drawn from their photos once their
// entries are drawn, the decoding off the interface thread.
TEST_F(PageListFixture, PagesNeverShownGetThumbnailsOfTheirPhotos)
{
    constexpr int kPages = 12;
    constexpr int kMissing = 3;
    auto colourOf = [](int page) { return qRgb(200, page * 16, 40); };
    QByteArray pages;
    for (int p = 0; p < kPages; ++p) {
        const QString photo = QStringLiteral("%1.png").arg(p);
        if (p != kMissing) {
            QImage image(1600, 2000, QImage::Format_RGB32);
            image.fill(colourOf(p));
            ASSERT_TRUE(image.save(project.project.ProjectFolder() + QStringLiteral("Photos/") + photo, "PNG"));
        }
        pages += PageElement(p, false, photo);
    }
    ASSERT_TRUE(OpenAlbum(pages));
    ASSERT_EQ(ui.pages->GetCount(), kPages);
    // Opening draws nothing for them.
    for (int p = 0; p < kPages; ++p) {
        EXPECT_TRUE(PageAt(p)->ThumbnailLacksPhotos()) << p;
        EXPECT_TRUE(PageAt(p)->Thumbnail().isNull()) << p;
    }

    ASSERT_TRUE(test_wait::WaitFor([&] { return ThumbnailCentre(PageAt(1)) == colourOf(1); }));
    EXPECT_TRUE(test_wait::WaitFor([&] { return ThumbnailCentre(PageAt(2)) == colourOf(2); }));
    // A photo that cannot be read shows as missing, and is not asked for
    // again and again.
    ASSERT_TRUE(test_wait::WaitFor([&] { return !PageAt(kMissing)->ThumbnailLacksPhotos(); }));
    EXPECT_NE(ThumbnailCentre(PageAt(kMissing)), colourOf(kMissing));
    EXPECT_TRUE(PageAt(kPages - 1)->ThumbnailLacksPhotos()) << "an entry not on show waits";

    ScrollToTheEnd();
    EXPECT_TRUE(test_wait::WaitFor([&] { return ThumbnailCentre(PageAt(kPages - 1)) == colourOf(kPages - 1); }));
    SaveArtifact(Grab(), QStringLiteral("page_list_photo_thumbnails.png"));
}

// A thumbnail drawn from photos is kept with the project and shown at the
// next open while the page and its photos are as they were; a photo changed
// since has the page drawn anew.
TEST_F(PageListFixture, ThumbnailsDrawnFromPhotosAreKeptWithTheProject)
{
    const QString photo = project.project.ProjectFolder() + QStringLiteral("Photos/0.png");
    QImage image(1600, 2000, QImage::Format_RGB32);
    image.fill(qRgb(30, 160, 60));
    ASSERT_TRUE(image.save(photo, "PNG"));
    // The first page is shown on the canvas; the second only in the list.
    const QByteArray pages =
        PageElement(0, false, QStringLiteral("0.png")) + PageElement(1, false, QStringLiteral("0.png"));
    const QString kept = project.project.ProjectFolder() + QStringLiteral("Pages/Thumbnails/");
    auto keptFiles = [&] { return QDir(kept).entryList({QStringLiteral("*.png")}, QDir::Files); };
    // Both pages drawn and what was drawn written.
    auto settled = [&] {
        return !PageAt(0)->ThumbnailLacksPhotos() && !PageAt(1)->ThumbnailLacksPhotos()
               && !ui.pages->IsKeepingThumbnails();
    };
    ASSERT_TRUE(OpenAlbum(pages));
    ASSERT_TRUE(test_wait::WaitFor([&] { return ThumbnailCentre(PageAt(1)) == qRgb(30, 160, 60); }));
    ASSERT_TRUE(test_wait::WaitFor(settled));
    const QStringList first = keptFiles();
    ASSERT_FALSE(first.isEmpty());

    // What the next open shows comes from the kept files: markers written
    // under the same keys stand in for them.
    for (const QString &name : first) {
        QImageReader reader(kept + name);
        const QString key = reader.text(QStringLiteral("PagoraPage"));
        ASSERT_FALSE(key.isEmpty());
        QImage marker(reader.size(), QImage::Format_RGB32);
        marker.fill(qRgb(250, 0, 250));
        QImageWriter writer(kept + name, "png");
        writer.setText(QStringLiteral("PagoraPage"), key);
        ASSERT_TRUE(writer.write(marker));
    }
    ASSERT_TRUE(OpenAlbum(pages));
    EXPECT_TRUE(test_wait::WaitFor([&] { return ThumbnailCentre(PageAt(1)) == qRgb(250, 0, 250); }))
        << std::hex << ThumbnailCentre(PageAt(1)) << "; kept: " << qPrintable(keptFiles().join(' '));

    // A photo changed since: drawn anew and kept under other names; saving
    // keeps only what the pages as saved show.
    image.fill(qRgb(20, 40, 220));
    ASSERT_TRUE(image.save(photo, "PNG"));
    QFile touched(photo);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    ASSERT_TRUE(OpenAlbum(pages));
    EXPECT_TRUE(test_wait::WaitFor([&] { return ThumbnailCentre(PageAt(1)) == qRgb(20, 40, 220); }));
    ASSERT_TRUE(test_wait::WaitFor(settled));
    ASSERT_GT(keptFiles().size(), first.size());
    ASSERT_TRUE(project.project.Save(ui.photos, &ui.pages->Pages()));
    const QStringList saved = keptFiles();
    ASSERT_FALSE(saved.isEmpty());
    for (const QString &name : saved) {
        EXPECT_FALSE(first.contains(name)) << qPrintable(name) << " is stale since the photo changed";
        const QImage last(kept + name);
        EXPECT_EQ(last.pixel(last.width() / 2, last.height() / 2), qRgb(20, 40, 220)) << qPrintable(name);
    }
}
