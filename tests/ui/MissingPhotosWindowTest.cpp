// The main window with an album whose photos are not where its project file
// says (a photo folder moved away): opening lists them in one message, they
// keep their entries and panels with a placeholder, "Locate..." puts back
// those found in a folder, and closing the window never saves them away.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/IPageOwner.h"
#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"

using namespace mainwin_test;

namespace {

const QStringList kMountainPhotos = {QStringLiteral("alpine_lake.jpg"), QStringLiteral("forest_lake.jpg"),
                                     QStringLiteral("starry_night.jpg")};

class MissingPhotosWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controls_test::EnsureApplication();
        ASSERT_TRUE(LoadTestConfiguration());
        controls_test::LoadSkin();
        ASSERT_TRUE(m_temp.isValid());
        // The sample album with its Mountains photos moved out of the album.
        m_album = CopySampleAlbum(m_temp.path());
        ASSERT_FALSE(m_album.isEmpty());
        m_folder = QFileInfo(m_album).absolutePath() + QStringLiteral("/Photos/Mountains");
        m_moved = m_temp.path() + QStringLiteral("/moved/Mountains");
        ASSERT_TRUE(QDir().mkpath(m_temp.path() + QStringLiteral("/moved")));
        ASSERT_TRUE(QDir().rename(m_folder, m_moved));
    }
    void TearDown() override
    {
        m_window.reset();
        ShutdownApplication();
    }

    CManiDialog &ShowWindow()
    {
        m_window.reset();
        m_project = std::make_unique<CKestrineProject>();
        m_window = std::make_unique<CManiDialog>(m_project.get(), QStringList());
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        EXPECT_EVENTUALLY_TRUE(m_window->IsPlaced());
        EXPECT_TRUE(test_wait::RunQueuedWork());
        return *m_window;
    }
    void Open(CManiDialog &window)
    {
        window.FileChoosers().openProjectFile = [this](QWidget *) { return m_album; };
        window.OnCommand(mainwin::ID_FILE_OPEN);
        ASSERT_TRUE(test_wait::RunQueuedWork());
    }
    QString MissingPath(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // Shows the page with path's photo and counts the canvas pixels of the
    // missing photo's placeholder.
    static int PlaceholderPixelsOnPageWith(CManiDialog &window, const QString &path)
    {
        for (int i = 0; i < window.PageList()->GetCount(); ++i) {
            if (window.PageList()->GetPageAt(i)->PhotoPaths().contains(path)) {
                window.PageList()->SetCurSel(i);
                break;
            }
        }
        EXPECT_TRUE(test_wait::RunQueuedWork());
        const QImage canvas = window.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                count += canvas.pixel(x, y) == CPageRenderer::kMissingPhotoFill;
        return count;
    }

    CRecordingPrompt m_prompt;
    QTemporaryDir m_temp;
    // Each window's project, apart from the process's, so no album of
    // another window or test is saved when this one opens.
    std::unique_ptr<CKestrineProject> m_project;
    QString m_album, m_folder, m_moved;
    std::unique_ptr<CManiDialog> m_window;
};

TEST_F(MissingPhotosWindowTest, OpenListsThemOnceAndLocateBringsThemBack)
{
    CManiDialog &window = ShowWindow();
    Open(window);

    // One message names the three, with Locate... on offer.
    ASSERT_EQ(m_prompt.messages.size(), 1) << m_prompt.Texts().join(u'|').toStdString();
    const CRecordingPrompt::Message &message = m_prompt.messages.first();
    EXPECT_EQ(message.buttons, PromptButtons::LocateOk);
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("3 photos of this album are missing:")));
    for (const QString &name : kMountainPhotos)
        EXPECT_TRUE(message.text.contains(QStringLiteral("Mountains/") + name)) << name.toStdString();
    EXPECT_FALSE(message.text.contains(QStringLiteral("beach.jpg")));

    // They keep their entries, marked, and their panels, with the placeholder.
    CImageListBox *list = window.PhotoList();
    ASSERT_EQ(list->GetCount(), 8);
    for (const QString &name : kMountainPhotos) {
        const CImageItem *item = list->FindItem(MissingPath(name));
        ASSERT_NE(item, nullptr) << name.toStdString();
        EXPECT_TRUE(item->missing);
    }
    EXPECT_GT(PlaceholderPixelsOnPageWith(window, MissingPath(QStringLiteral("alpine_lake.jpg"))), 1000);
    EXPECT_FALSE(window.Project()->IsModified());

    // Opened again (which saves first), "Locate..." in the folder they went to.
    m_prompt.messages.clear();
    m_prompt.answers = {PromptAnswer::Locate};
    QStringList asked;
    window.FileChoosers().locatePhotosFolder = [&](QWidget *) {
        asked.append(QStringLiteral("folder"));
        return m_temp.path() + QStringLiteral("/moved");
    };
    Open(window);
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(m_prompt.messages.size(), 1) << "found them all: nothing more to tell";
    EXPECT_TRUE(window.Project()->IsModified());

    // They were copied back to their places in the album, whose file now
    // names them as before.
    for (const QString &name : kMountainPhotos) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(QFileInfo(MissingPath(name)).isFile());
        EXPECT_TRUE(QFileInfo::exists(m_moved + QLatin1Char('/') + name)) << "the found one stays";
        const CImageItem *item = list->FindItem(MissingPath(name));
        ASSERT_NE(item, nullptr);
        EXPECT_EVENTUALLY_TRUE(!item->pending && !item->missing && !item->thumbnail.isNull());
    }
    EXPECT_EQ(list->GetCount(), 8);
    EXPECT_EQ(PlaceholderPixelsOnPageWith(window, MissingPath(QStringLiteral("alpine_lake.jpg"))), 0);
    EXPECT_EQ(PlaceholderPixelsOnPageWith(window, MissingPath(QStringLiteral("starry_night.jpg"))), 0);
}

TEST_F(MissingPhotosWindowTest, PhotosNotFoundInTheChosenFolderAreAskedForAgain)
{
    CManiDialog &window = ShowWindow();
    // Only one of the three is in the first folder tried; the second time
    // the user gives up.
    const QString partial = m_temp.path() + QStringLiteral("/partial/Mountains");
    ASSERT_TRUE(QDir().mkpath(partial));
    ASSERT_TRUE(QFile::copy(m_moved + QStringLiteral("/forest_lake.jpg"), partial + QStringLiteral("/forest_lake.jpg")));
    m_prompt.answers = {PromptAnswer::Locate, PromptAnswer::Ok};
    window.FileChoosers().locatePhotosFolder = [&](QWidget *) { return m_temp.path() + QStringLiteral("/partial"); };
    Open(window);

    ASSERT_EQ(m_prompt.messages.size(), 2) << m_prompt.Texts().join(u'|').toStdString();
    EXPECT_TRUE(m_prompt.messages[1].text.startsWith(QStringLiteral("2 photos of this album are missing:")));
    EXPECT_FALSE(m_prompt.messages[1].text.contains(QStringLiteral("forest_lake")));
    EXPECT_TRUE(QFileInfo(MissingPath(QStringLiteral("forest_lake.jpg"))).isFile());
    const CImageItem *stillMissing = window.PhotoList()->FindItem(MissingPath(QStringLiteral("alpine_lake.jpg")));
    ASSERT_NE(stillMissing, nullptr);
    EXPECT_TRUE(stillMissing->missing);
}

TEST_F(MissingPhotosWindowTest, ClosingTheWindowKeepsThemInTheProjectFileUntilTheyAreBack)
{
    {
        CManiDialog &window = ShowWindow();
        Open(window);
        ASSERT_EQ(m_prompt.messages.size(), 1) << m_prompt.Texts().join(u'|').toStdString();
        window.close();
        ASSERT_TRUE(test_wait::RunQueuedWork());
    }

    // The file the window saved on its way out still names them, in the
    // photo list and in their panels.
    {
        CKestrineProject reread;
        CPlainPageOwner owner;
        CPageCollection pages(&owner);
        CPlainPhotoList photos;
        ASSERT_TRUE(reread.Open(&pages, m_album, &photos));
        EXPECT_EQ(photos.paths.size(), 8);
        QStringList inPanels;
        for (CPageItem *page : pages.PagesInListOrder())
            inPanels += page->PhotoPaths();
        for (const QString &name : kMountainPhotos) {
            EXPECT_TRUE(photos.paths.contains(MissingPath(name))) << name.toStdString();
            EXPECT_TRUE(inPanels.contains(MissingPath(name))) << name.toStdString();
        }
        pages.DeleteAll(false);
    }

    // Moved back, the album opens without a word and shows them.
    ASSERT_TRUE(QDir().rename(m_moved, m_folder));
    m_prompt.messages.clear();
    CManiDialog &window = ShowWindow();
    Open(window);
    EXPECT_TRUE(m_prompt.Texts().isEmpty()) << m_prompt.Texts().join(u'|').toStdString();
    EXPECT_EQ(window.PhotoList()->GetCount(), 8);
    EXPECT_EQ(PlaceholderPixelsOnPageWith(window, MissingPath(QStringLiteral("forest_lake.jpg"))), 0);
}

TEST_F(MissingPhotosWindowTest, ThousandsOfMissingPhotosMakeOneShortMessage)
{
    // An album naming 3000 photos that are all gone.
    const QString folder = QFileInfo(m_album).absolutePath() + QLatin1Char('/');
    QByteArray xml = "<?xml version=\"1.0\"?>\n<KestrineSolution>\n<Project Name=\"Holiday\" PageWidth=\"800\" "
                     "PageHeight=\"600\" PanelMargin=\"2\" FrameSize=\"5\" BackgroundColor=\"4294967295\" "
                     "FrameColor=\"4294967295\" PublishLocation=\"$(ProjectDirectory)Publish\\\"/>\n<Pages/>\n<Images>\n";
    for (int i = 0; i < 3000; ++i)
        xml += "<Image Source=\"$(ProjectDirectory)Photos\\Gone\\" + QByteArray::number(i) + ".jpg\"/>\n";
    xml += "</Images>\n</KestrineSolution>\n";
    QFile file(m_album);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    file.close();

    CManiDialog &window = ShowWindow();
    Open(window);
    ASSERT_EQ(m_prompt.messages.size(), 1) << m_prompt.Texts().join(u'|').toStdString();
    const QString text = m_prompt.messages.first().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("3000 photos of this album are missing:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Gone/19.jpg\nand 2980 more")));
    EXPECT_FALSE(text.contains(QStringLiteral("Gone/20.jpg")));
    ASSERT_EQ(window.PhotoList()->GetCount(), 3000);
    EXPECT_TRUE(window.PhotoList()->FindItem(folder + QStringLiteral("Photos/Gone/2999.jpg"))->missing);

    window.OnCommand(mainwin::ID_FILE_SAVE);
    CKestrineProject reread;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    ASSERT_TRUE(reread.Open(&pages, m_album, &photos));
    EXPECT_EQ(photos.paths.size(), 3000);
}

} // namespace
