// The main window on a real X server, driven as a user drives it: toolbar
// clicks reach their commands, the enabling rules with no project, a
// project and a selected page, opening on a worker thread fills both lists,
// closing saves, Enter and Escape do nothing, the window-size rule, and
// screenshots of the window empty and with the sample album open.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "app/AppStartup.h"
#include "app/CApplicationConfig.h"
#include "app/CKestrineProject.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/IPageOwner.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/controls/CDUIToolbar.h"
#include "ui/controls/CImageButton.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"

using namespace mainwin;
using namespace mainwin_test;

namespace {

class MainWindowGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controls_test::EnsureApplication();
        ASSERT_TRUE(LoadTestConfiguration());
        controls_test::LoadSkin();
        ASSERT_TRUE(m_temp.isValid());
    }
    void TearDown() override
    {
        m_window.reset();
        ShutdownApplication();
    }

    // The window over the process's project, shown and exposed.
    CManiDialog &ShowWindow(CKestrineProject *project, const QStringList &commandLine = {})
    {
        m_window = std::make_unique<CManiDialog>(project, commandLine);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        Settle();
        return *m_window;
    }

    // Lets posted work and the idle pass run.
    static void Settle(int ms = 50) { QTest::qWait(ms); }

    void ClickToolbar(CDUIToolbar *bar, unsigned id)
    {
        const QRect button = bar->ButtonRect(id);
        ASSERT_FALSE(button.isEmpty()) << id;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, button.center());
        Settle();
    }

    QString NewProjectIn(CManiDialog &window, const QString &name)
    {
        window.FileChoosers().newProject = [this, name](QWidget *, CKestrineProject &project) {
            return project.Create(m_temp.path() + QLatin1Char('/'), name);
        };
        window.OnCommand(ID_FILE_NEW);
        Settle();
        return m_temp.path() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".kst");
    }

    CRecordingPrompt m_prompt;
    QTemporaryDir m_temp;
    std::unique_ptr<CManiDialog> m_window;
};

TEST_F(MainWindowGuiTest, ToolbarAndButtonClicksReachTheirCommands)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    int opens = 0;
    int news = 0;
    window.FileChoosers().openProjectFile = [&](QWidget *) {
        ++opens;
        return QString();
    };
    window.FileChoosers().newProject = [&](QWidget *, CKestrineProject &project) {
        ++news;
        return project.Create(m_temp.path() + QLatin1Char('/'), QStringLiteral("Clicked"));
    };

    ClickToolbar(window.MainToolbar(), ID_TB_OPEN);
    EXPECT_EQ(opens, 1);
    ClickToolbar(window.MainToolbar(), ID_TB_NEW);
    EXPECT_EQ(news, 1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zintu Pagora - Clicked"));
    EXPECT_EQ(window.StatusText(1), QStringLiteral("Zintu Pagora - Clicked"));

    // The page button adds a page; the canvas toolbar appears with it.
    QTest::mouseClick(window.Button(IDC_ADD_PAGE), Qt::LeftButton);
    Settle();
    EXPECT_EQ(window.PageList()->GetCount(), 1);
    EXPECT_TRUE(window.CanvasToolbar()->isVisible());
    EXPECT_TRUE(window.CanvasToolbar()->IsButtonEnabled(ID_TB_TEXT));
    EXPECT_FALSE(window.CanvasToolbar()->IsButtonEnabled(ID_TB_ROTATE_LEFT));

    // "Add text note" on the canvas toolbar arms the text insertion.
    ClickToolbar(window.CanvasToolbar(), ID_TB_TEXT);
    ASSERT_NE(window.CurrentPage(), nullptr);
    EXPECT_TRUE(window.CurrentPage()->IsInsertionPending());
    EXPECT_EQ(window.CurrentPage()->InsertionType(), CPageItem::kInsertText);

    // Save: the project file is written and "Save Complete" shows.
    CStatusLog log(window);
    ClickToolbar(window.MainToolbar(), ID_TB_SAVE);
    EXPECT_GE(log.ShownFor(QStringLiteral("Save Complete")), CManiDialog::kSaveCompletePauseMs);
    EXPECT_TRUE(m_prompt.Texts().isEmpty()) << m_prompt.Texts().join(u'|').toStdString();
}

TEST_F(MainWindowGuiTest, EnablingFollowsProjectPagesAndPhotos)
{
    const auto enabled = [](CManiDialog &w, int id) {
        if (CImageButton *button = w.Button(id))
            return button->isEnabled();
        return w.MenuAction(id)->isEnabled();
    };
    const int projectItems[] = {IDC_ADD_PAGE, IDC_ADD_IMAGE, IDC_ADD_PAGE_LAYOUT, ID_ADD_PHOTO,
                                ID_ADD_PAGE, ID_PROPERTIES};
    const int pageItems[] = {IDC_DELETE_PAGE, ID_DELETE_PAGE, IDC_CLEAR_PAGES, ID_CLEAR_PAGES,
                             ID_INSERT_TEXT};
    const int photoItems[] = {IDC_DELETE_IMAGE, ID_DELETE_PHOTO, IDC_CLEAR_IMAGES, ID_CLEAR_PHOTOS};
    const int alwaysItems[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PUBLISH,
                               ID_APP_EXIT, ID_ABOUT};

    {
        SCOPED_TRACE("no project object");
        CManiDialog &none = ShowWindow(nullptr);
        for (int id : projectItems) EXPECT_FALSE(enabled(none, id)) << id;
        for (int id : pageItems) EXPECT_FALSE(enabled(none, id)) << id;
        for (int id : photoItems) EXPECT_FALSE(enabled(none, id)) << id;
        for (int id : alwaysItems) EXPECT_TRUE(enabled(none, id)) << id;
        // Save with nothing open does nothing at all.
        CStatusLog log(none);
        none.OnCommand(ID_FILE_SAVE);
        EXPECT_LT(log.ShownFor(QStringLiteral("Save Complete")), 0);
    }

    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    {
        SCOPED_TRACE("a project object, nothing open");
        for (int id : projectItems) EXPECT_FALSE(enabled(window, id)) << id;
    }
    NewProjectIn(window, QStringLiteral("Rules"));
    {
        SCOPED_TRACE("a new project");
        for (int id : projectItems) EXPECT_TRUE(enabled(window, id)) << id;
        for (int id : pageItems) EXPECT_FALSE(enabled(window, id)) << id;
        for (int id : photoItems) EXPECT_FALSE(enabled(window, id)) << id;
    }
    window.OnCommand(ID_ADD_PAGE);
    Settle();
    {
        SCOPED_TRACE("a selected page");
        for (int id : pageItems) EXPECT_TRUE(enabled(window, id)) << id;
        for (int id : photoItems) EXPECT_FALSE(enabled(window, id)) << id;
    }
    const QString photo = WriteTestPhoto(m_temp.path() + QStringLiteral("/in/beach.png"), QSize(64, 48));
    window.FileChoosers().photoFiles = [&](QWidget *, const QString &) { return QStringList{photo}; };
    QTest::mouseClick(window.Button(IDC_ADD_IMAGE), Qt::LeftButton);
    Settle();
    {
        SCOPED_TRACE("a selected photo");
        ASSERT_EQ(window.PhotoList()->GetCount(), 1);
        for (int id : photoItems) EXPECT_TRUE(enabled(window, id)) << id;
    }
    // Deleting the last page: its snapshot and every other file in Pages/
    // go, and the canvas toolbar disappears.
    const QString pagesFolder = CKestrineProject::Instance().PagesFolder();
    QFile stray(pagesFolder + QStringLiteral("stray.pag"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    QTest::mouseClick(window.Button(IDC_DELETE_PAGE), Qt::LeftButton);
    Settle();
    EXPECT_EQ(window.PageList()->GetCount(), 0);
    EXPECT_TRUE(QDir(pagesFolder).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(window.CanvasToolbar()->isVisible());
    for (int id : pageItems) EXPECT_FALSE(enabled(window, id)) << id;
}

TEST_F(MainWindowGuiTest, OpenOnAWorkerThreadFillsBothListsWithoutTouchingWidgetsOffThread)
{
    const QString album = CopySampleAlbum(m_temp.path());
    ASSERT_FALSE(album.isEmpty());
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());

    CThreadWarningCatcher warnings;
    window.FileChoosers().openProjectFile = [&](QWidget *) { return album; };
    ClickToolbar(window.MainToolbar(), ID_TB_OPEN);

    EXPECT_FALSE(window.IsBusy());
    EXPECT_EQ(window.PageList()->GetCount(), 4);
    EXPECT_EQ(window.PhotoList()->GetCount(), 8);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zintu Pagora - Holiday"));
    EXPECT_EQ(window.StatusText(0), QStringLiteral("Ready"));
    EXPECT_TRUE(window.CanvasToolbar()->isVisible());
    // A page is shown on the canvas.
    ASSERT_NE(window.CurrentPage(), nullptr);
    EXPECT_EQ(window.Canvas()->CurrentPage(), window.CurrentPage());
    EXPECT_TRUE(warnings.Messages().isEmpty()) << warnings.Messages().join(u'\n').toStdString();
    EXPECT_TRUE(m_prompt.Texts().isEmpty()) << m_prompt.Texts().join(u'|').toStdString();

    QTest::qWait(CManiDialog::kMaximiseCheckMs + 100);
    controls_test::SaveArtifact(window.screen()->grabWindow(0).toImage(),
                                QStringLiteral("main_window_album.png"));

    // A file that is not a project says so and changes nothing.
    const QString notProject = m_temp.path() + QStringLiteral("/plain.kst");
    QFile file(notProject);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    window.FileChoosers().openProjectFile = [&](QWidget *) { return notProject; };
    ClickToolbar(window.MainToolbar(), ID_TB_OPEN);
    EXPECT_EQ(m_prompt.Texts(), QStringList{QStringLiteral("Open project failed...")});
    EXPECT_EQ(window.PageList()->GetCount(), 4);
}

TEST_F(MainWindowGuiTest, CommandLineProjectOpensAfterTheWindowIsShown)
{
    const QString album = CopySampleAlbum(m_temp.path());
    ASSERT_FALSE(album.isEmpty());
    // Quoted, as a file manager passes it.
    CManiDialog &window =
        ShowWindow(&CKestrineProject::Instance(), {QLatin1Char('"') + album + QLatin1Char('"')});
    QTRY_COMPARE_WITH_TIMEOUT(window.PageList()->GetCount(), 4, 20000);
    EXPECT_FALSE(window.Balloon().IsShown());
}

TEST_F(MainWindowGuiTest, WithoutAProjectOnTheCommandLineTheStartHintPointsAtNew)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance(), {QStringLiteral("nothing.kst")});
    EXPECT_TRUE(window.CommandLineProject().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(window.Balloon().IsShown(), 2000);
    EXPECT_EQ(window.Balloon().Text(), QStringLiteral("Click here to start"));
    QRect newButton;
    ASSERT_TRUE(window.MainToolbar()->GetNewButtonRect(newButton));
    EXPECT_EQ(window.Balloon().Point(),
              window.MainToolbar()->mapToGlobal(
                  QPoint(newButton.left() + 15, newButton.top() + newButton.height() - 10)));
    // The whole screen, so the balloon (a window of its own) is in it.
    controls_test::SaveArtifact(window.screen()->grabWindow(0).toImage(),
                                QStringLiteral("main_window_empty.png"));
}

TEST_F(MainWindowGuiTest, ClosingTheWindowSavesTheProject)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    const QString projectFile = NewProjectIn(window, QStringLiteral("Closing"));
    window.OnCommand(ID_ADD_PAGE);
    window.OnCommand(ID_ADD_PAGE);
    Settle();
    ASSERT_EQ(window.PageList()->GetCount(), 2);

    CStatusLog log(window);
    window.close();
    Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_GE(log.ShownFor(QStringLiteral("Save Complete")), CManiDialog::kSaveCompletePauseMs);

    // Read back without a window: two pages.
    CKestrineProject reread;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    ASSERT_TRUE(reread.Open(&pages, projectFile, &photos));
    EXPECT_EQ(owner.keys.size(), 2);
}

TEST_F(MainWindowGuiTest, EnterAndEscapeDoNothing)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Keys"));
    window.OnCommand(ID_ADD_PAGE);
    Settle();
    for (QWidget *target : std::initializer_list<QWidget *>{&window, window.PageList(),
                                                              window.PhotoList(), window.Canvas()}) {
        for (Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::AltModifier}) {
            QTest::keyClick(target, Qt::Key_Escape, modifier);
            QTest::keyClick(target, Qt::Key_Return, modifier);
            QTest::keyClick(target, Qt::Key_Enter, modifier);
        }
    }
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.PageList()->GetCount(), 1);
    EXPECT_TRUE(m_prompt.Texts().isEmpty());
}

TEST_F(MainWindowGuiTest, WindowThatIsNotMaximisedSitsAHundredPixelsInsideTheWorkArea)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    const QRect target = window.screen()->availableGeometry().adjusted(100, 100, -100, -100);

    window.showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), target, 3000);
    // The user cannot give it another size.
    window.setGeometry(10, 10, 300, 200);
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), target, 3000);
    // The controls follow: the photo list keeps to the right edge.
    const QWidget *photoList = window.PhotoList();
    EXPECT_EQ(photoList->x() + photoList->width(), window.Client()->width());
}

} // namespace
