// The main window on a real X server, driven as a user drives it: toolbar
// clicks reach their commands, the enabling rules with no project, a
// project and a selected page, opening on a worker thread fills both lists,
// closing saves, Enter and Escape do nothing, the window-size rule, and
// screenshots of the window empty and with the sample album open.

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolTip>

#include <gtest/gtest.h>

#include "app/AppStartup.h"
#include "app/CApplicationConfig.h"
#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/FloatRect.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"
#include "tests/support/Wait.h"
#include "tests/ui/ChildRunSupport.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPhotoImporter.h"
#include "ui/lists/CPageListBox.h"
#include "ui/controls/CDUIToolbar.h"
#include "ui/controls/CImageButton.h"
#include "ui/main/CManiDialog.h"
#include "ui/menus/CLayoutMenu.h"
#include "ui/main/MainCommandIds.h"

using namespace mainwin;
using namespace mainwin_test;

namespace {

// Drives a CManiDialog through its toolbar, buttons and commands, and checks what it shows, what
// the project object holds and what lies on disk. A test opens the window with ShowWindow, puts
// its own functions into FileChoosers where a user would meet a file dialog, gives a command, and
// lets Settle run the queued work before it looks. Importing photos goes on after its command has
// returned, so ImportFinished has to be awaited before the photo list is read. Messages to the
// user end up in m_prompt, which also holds the answers a test has prepared.
class MainWindowGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controls_test::EnsureApplication();
        // A fatal failure in SetUp keeps the test body from running, but TearDown still runs; it
        // copes with a window that was never made, since resetting an empty pointer does nothing.
        ASSERT_TRUE(LoadTestConfiguration());
        controls_test::LoadSkin();
        ASSERT_TRUE(m_temp.isValid());
    }
    void TearDown() override
    {
        // The window goes first, while the application state it was built over is still in place.
        m_window.reset();
        ShutdownApplication();
    }

    // The window over the process's project, shown and exposed.
    CManiDialog &ShowWindow(CKestrineProject *project, const QStringList &commandLine = {})
    {
        // A second call in one test constructs the new window before the old one is destroyed. The
        // reference returned by the first call is dead from then on.
        m_window = std::make_unique<CManiDialog>(project, commandLine);
        m_window->show();
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // In its place, with the start hint (when wanted) posted and shown.
        EXPECT_EVENTUALLY_TRUE(m_window->IsPlaced());
        Settle();
        return *m_window;
    }

    // Lets the work a command queued run: the idle pass, posted updates.
    static void Settle() { ASSERT_TRUE(test_wait::RunQueuedWork()); }
    // "Add photos" copies its photos in while the window keeps running.
    static bool ImportFinished(const CManiDialog &window)
    {
        // Events are processed while waiting, which the import needs in order to get on. After 20
        // seconds without an end the result is false, so callers assert on it.
        return QTest::qWaitFor([&] { return !window.IsImporting(); }, 20000);
    }

    // Clicks the middle of the button's rectangle, so the mouse handling of the bar is tested
    // along with the command. A button with an empty rectangle fails here, but the fatal failure
    // only leaves this helper; the calling test goes on.
    void ClickToolbar(CDUIToolbar *bar, unsigned id)
    {
        const QRect button = bar->ButtonRect(id);
        ASSERT_FALSE(button.isEmpty()) << id;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, button.center());
        Settle();
    }

    // Creates a project through File > New and returns the path of its file, put together by the
    // rule folder/name/name.kst: "First" gives First/First.kst under the temporary folder. Whether
    // the creation worked is left to the caller to notice. The chooser stays installed afterwards,
    // which is why it holds the name by value, and a later New would use that name again unless
    // the chooser is replaced.
    QString NewProjectIn(CManiDialog &window, const QString &name)
    {
        window.FileChoosers().newProject = [this, name](QWidget *, CKestrineProject &project) {
            return project.Create(m_temp.path() + QLatin1Char('/'), name);
        };
        window.OnCommand(ID_FILE_NEW);
        Settle();
        return m_temp.path() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".kst");
    }

    // Members are destroyed in reverse order, so the prompt and the temporary folder are declared
    // before the window in order to outlive it.
    CRecordingPrompt m_prompt;
    QTemporaryDir m_temp;
    std::unique_ptr<CManiDialog> m_window;
};

TEST_F(MainWindowGuiTest, ToolbarAndButtonClicksReachTheirCommands)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    int opens = 0;
    int news = 0;
    // An empty path is what a cancelled dialog gives: the click is counted and nothing is opened.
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
    // The new album is not saved yet: a "*" in the title, not in the status bar.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zintu Pagora - Clicked*"));
    EXPECT_EQ(window.StatusText(1), QStringLiteral("Zintu Pagora - Clicked"));

    // The page button adds a page; the canvas toolbar appears with it.
    QTest::mouseClick(window.Button(IDC_ADD_PAGE), Qt::LeftButton);
    Settle();
    EXPECT_EQ(window.PageList()->GetCount(), 1);
    EXPECT_TRUE(window.CanvasToolbar()->isVisible());
    EXPECT_TRUE(window.CanvasToolbar()->IsButtonEnabled(ID_TB_TEXT));
    // Rotating needs a selected panel with a photo in it, while a text note needs only a page, so
    // on a fresh page one is off and the other on.
    EXPECT_FALSE(window.CanvasToolbar()->IsButtonEnabled(ID_TB_ROTATE_LEFT));

    // "Add text note" on the canvas toolbar arms the text insertion.
    ClickToolbar(window.CanvasToolbar(), ID_TB_TEXT);
    ASSERT_NE(window.CurrentPage(), nullptr);
    EXPECT_TRUE(window.CurrentPage()->IsInsertionPending());
    EXPECT_EQ(window.CurrentPage()->InsertionType(), CPageItem::kInsertText);

    // Save: the project file is written and "Save Complete" shows.
    CStatusLog log(window);
    // The log is set up before the click, because a message that comes and goes while the save
    // runs could not be read from the status bar afterwards.
    ClickToolbar(window.MainToolbar(), ID_TB_SAVE);
    EXPECT_GE(log.ShownFor(QStringLiteral("Save Complete")), CManiDialog::kSaveCompletePauseMs);
    EXPECT_TRUE(m_prompt.Texts().isEmpty()) << m_prompt.Texts().join(u'|').toStdString();
}

TEST_F(MainWindowGuiTest, EnablingFollowsProjectPagesAndPhotos)
{
    // Looks up both kinds of id. Button() is asked first, and an id for which it gives null is
    // taken for a menu command. An id added to the arrays below must therefore be one or the
    // other, as the menu action is used without a check.
    const auto enabled = [](CManiDialog &w, int id) {
        if (CImageButton *button = w.Button(id))
            return button->isEnabled();
        return w.MenuAction(id)->isEnabled();
    };
    // The ids are grouped by what an item needs before it is enabled: an open project, a selected
    // page, a selected photo, or nothing at all. A button and the menu item for the same thing
    // stand in the same group, so the two cannot drift apart unnoticed.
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
        // A time below zero stands for a text that was not shown at all, which is different from
        // one shown for 0 ms.
        EXPECT_LT(log.ShownFor(QStringLiteral("Save Complete")), 0);
    }

    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    {
        SCOPED_TRACE("a project object, nothing open");
        // The project object exists here but has nothing open, and that must count the same as
        // having no object.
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
        // Nothing selects the page explicitly: adding it has to make it the selected one. The
        // photo list is still empty, so its items stay off.
        for (int id : pageItems) EXPECT_TRUE(enabled(window, id)) << id;
        for (int id : photoItems) EXPECT_FALSE(enabled(window, id)) << id;
    }
    const QString photo = WriteTestPhoto(m_temp.path() + QStringLiteral("/in/beach.png"), QSize(64, 48));
    window.FileChoosers().photoFiles = [&](QWidget *, const QString &) { return QStringList{photo}; };
    QTest::mouseClick(window.Button(IDC_ADD_IMAGE), Qt::LeftButton);
    ASSERT_TRUE(ImportFinished(window));
    Settle();
    {
        SCOPED_TRACE("a selected photo");
        ASSERT_EQ(window.PhotoList()->GetCount(), 1);
        // As with the page, the imported photo must become the selected one by itself.
        for (int id : photoItems) EXPECT_TRUE(enabled(window, id)) << id;
    }
    // Deleting the last page: its snapshot and every other file in Pages/
    // go, and the canvas toolbar disappears.
    const QString pagesFolder = CKestrineProject::Instance().PagesFolder();
    // No page refers to this file, so it is gone afterwards only if the whole folder is cleared.
    // PagesFolder() ends in a separator, which is why the name is appended directly.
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

    // Set up only once the window is shown, so that it gathers the warnings of the opening and not
    // those of the start.
    CThreadWarningCatcher warnings;
    window.FileChoosers().openProjectFile = [&](QWidget *) { return album; };
    ClickToolbar(window.MainToolbar(), ID_TB_OPEN);

    // There is no further wait before the lists are read. The Settle inside ClickToolbar has to
    // last until the worker is finished and its results have reached the widgets.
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

    controls_test::SaveArtifact(window.screen()->grabWindow(0).toImage(),
                                QStringLiteral("main_window_album.png"));

    // A file that is not a project says so and changes nothing.
    const QString notProject = m_temp.path() + QStringLiteral("/plain.kst");
    // An empty file in the temporary folder itself, not beside an album. It gets the message with
    // the dots, "Open project failed...", whereas the files in
    // FailedOpenKeepsTheOpenAlbumOnScreenAndOnDisk lie beside the album and get the one without
    // them.
    QFile file(notProject);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    window.FileChoosers().openProjectFile = [&](QWidget *) { return notProject; };
    ClickToolbar(window.MainToolbar(), ID_TB_OPEN);
    ASSERT_EQ(m_prompt.Texts().size(), 1);
    const QStringList lines = m_prompt.Texts().first().split(u'\n');
    EXPECT_EQ(lines.first(), QStringLiteral("Open project failed..."));
    EXPECT_TRUE(lines.size() > 1 && lines[1].contains(notProject)) << lines.join(u'|').toStdString();
    EXPECT_EQ(window.PageList()->GetCount(), 4);
}

// What the window shows of an album: the title, each page's snapshot file
// with the photos of its panels, and the photo list.
QStringList ShownAlbum(CManiDialog &window)
{
    // Flattens the album into strings, so that one comparison covers number, order and content:
    // the title, then an entry "path:photo,photo" for each page, then the photos. A null page
    // becomes an entry too and so cannot drop out of the comparison.
    QStringList shown{window.windowTitle()};
    for (int i = 0; i < window.PageList()->GetCount(); ++i) {
        CPageItem *page = window.PageList()->GetPageAt(i);
        shown << (page ? page->Path() + QLatin1Char(':') + page->PhotoPaths().join(u',')
                       : QStringLiteral("no page"));
    }
    for (int i = 0; i < window.PhotoList()->GetCount(); ++i)
        shown << window.PhotoList()->GetText(i);
    return shown;
}

// Gives no bytes both for an empty file and for one that cannot be read. A caller has to make sure
// that its reference copy is not empty, or two failed reads would pass for equal files.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(MainWindowGuiTest, FailedOpenKeepsTheOpenAlbumOnScreenAndOnDisk)
{
    const QString album = CopySampleAlbum(m_temp.path());
    ASSERT_FALSE(album.isEmpty());
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    window.FileChoosers().openProjectFile = [&](QWidget *) { return album; };
    ClickToolbar(window.MainToolbar(), ID_TB_OPEN);
    ASSERT_EQ(window.PageList()->GetCount(), 4);
    ASSERT_EQ(window.PhotoList()->GetCount(), 8);
    // The album as the window writes it, so that only a change shows.
    window.OnCommand(ID_FILE_SAVE);
    const QByteArray saved = FileBytes(album);
    ASSERT_FALSE(saved.isEmpty());
    const QStringList before = ShownAlbum(window);
    // Without a current page this is an empty string, and the check in the loop builds its value
    // in the same way, so the absence of a page is compared as well.
    const QString selected = window.CurrentPage() ? window.CurrentPage()->Path() : QString();

    // Files beside the album, so that they pass for project files by their
    // folder and are read on the worker.
    const QString folder = QFileInfo(album).absolutePath() + QLatin1Char('/');
    // Three ways to fail: text that is not XML, well-formed XML whose pages and images are empty
    // and which names no project, and a file with no content.
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"not_xml.kst", "this is no XML\n"},
        {"no_project.kst", "<KestrineSolution><Pages/><Images/></KestrineSolution>"},
        {"empty.kst", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = folder + QLatin1String(c.name);
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // The prompt collects messages over the whole test, so it is emptied for each case;
        // otherwise the count of one below would hold only for the first.
        m_prompt.messages.clear();

        window.FileChoosers().openProjectFile = [&](QWidget *) { return bad; };
        ClickToolbar(window.MainToolbar(), ID_TB_OPEN);

        ASSERT_EQ(m_prompt.Texts().size(), 1);
        const QStringList lines = m_prompt.Texts().first().split(u'\n');
        EXPECT_EQ(lines.first(), QStringLiteral("Open project failed"));
        // The file and the reader's reason follow.
        EXPECT_TRUE(lines.size() > 1 && lines[1].contains(bad) && lines[1].size() > bad.size())
            << lines.join(u'|').toStdString();
        EXPECT_EQ(ShownAlbum(window), before);
        EXPECT_EQ(window.CurrentPage() ? window.CurrentPage()->Path() : QString(), selected);
        // The process's project must still be the album. Had the failed file taken its place, the
        // next save would go to the wrong file even though the lists look right.
        EXPECT_EQ(CKestrineProject::Instance().ProjectFile(), QFileInfo(album).absoluteFilePath());
        EXPECT_EQ(FileBytes(album), saved) << "a failed open writes nothing";
        EXPECT_TRUE(window.CanvasToolbar()->isVisible());
        EXPECT_FALSE(window.IsBusy());
    }

    // Closing saves the open project. Anything the failed opens had changed in it without showing
    // would turn up in the file now.
    window.close();
    Settle();
    EXPECT_EQ(FileBytes(album), saved);
}

TEST_F(MainWindowGuiTest, CommandLineProjectOpensAfterTheWindowIsShown)
{
    const QString album = CopySampleAlbum(m_temp.path());
    ASSERT_FALSE(album.isEmpty());
    // Quoted, as a file manager passes it.
    CManiDialog &window =
        ShowWindow(&CKestrineProject::Instance(), {QLatin1Char('"') + album + QLatin1Char('"')});
    // The opening may still be under way when ShowWindow returns, so the count is awaited. Once
    // there is a project to open, the start hint has no place.
    EXPECT_EVENTUALLY_EQ(window.PageList()->GetCount(), 4);
    EXPECT_FALSE(window.Balloon().IsShown());
}

TEST_F(MainWindowGuiTest, WithoutAProjectOnTheCommandLineTheStartHintPointsAtNew)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance(), {QStringLiteral("nothing.kst")});
    EXPECT_TRUE(window.CommandLineProject().isEmpty());
    EXPECT_EVENTUALLY_TRUE(window.Balloon().IsShown());
    // The file that is no project is named, as File > Open names it.
    ASSERT_EVENTUALLY_EQ(m_prompt.Texts().size(), 1);
    EXPECT_TRUE(m_prompt.Texts().front().startsWith(QStringLiteral("Open project failed\n")));
    EXPECT_TRUE(m_prompt.Texts().front().contains(QStringLiteral("nothing.kst"))) << qPrintable(m_prompt.Texts().front());
    EXPECT_EQ(window.Balloon().Text(), QStringLiteral("Click here to start"));
    QRect newButton;
    ASSERT_TRUE(window.MainToolbar()->GetNewButtonRect(newButton));
    // The balloon's tip lies 15 pixels in from the button's left edge and 10 above its lower edge.
    // A button at left 4, top 2 and 40 high gives (19, 32) in the toolbar, which is then turned
    // into screen coordinates because the balloon is a window of its own.
    EXPECT_EQ(window.Balloon().Point(),
              window.MainToolbar()->mapToGlobal(
                  QPoint(newButton.left() + 15, newButton.top() + newButton.height() - 10)));
    // The whole screen, so the balloon (a window of its own) is in it.
    controls_test::SaveArtifact(window.screen()->grabWindow(0).toImage(),
                                QStringLiteral("main_window_empty.png"));
}

// The pages of a project file, read without a window.
int SavedPageCount(const QString &projectFile)
{
    // A project object of its own, so the process's project and its lists are left alone while the
    // file is read. The pages are counted by what the collection hands to its owner, and -1 for a
    // file that does not open keeps that case apart from a project with 0 pages.
    CKestrineProject reread;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    if (!reread.Open(&pages, projectFile, &photos))
        return -1;
    return int(owner.keys.size());
}

TEST_F(MainWindowGuiTest, NewAndClosingSaveTheOpenProjectWithoutAsking)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    const QString first = NewProjectIn(window, QStringLiteral("First"));
    window.OnCommand(ID_ADD_PAGE);
    Settle();
    // The second New comes while "First" is open with a page that has not been saved by any
    // command. Its one page can be in the file only if New itself wrote it.
    const QString second = NewProjectIn(window, QStringLiteral("Second"));
    EXPECT_EQ(SavedPageCount(first), 1) << "New saved the project open before it";
    EXPECT_EQ(window.PageList()->GetCount(), 0);

    // Two commands without a Settle between them: the second must not depend on the queued work of
    // the first having run.
    window.OnCommand(ID_ADD_PAGE);
    window.OnCommand(ID_ADD_PAGE);
    Settle();
    CStatusLog log(window);
    window.close();
    Settle();
    // Closing only hides the window. The object belongs to the fixture until TearDown, so it can
    // still be asked here.
    EXPECT_FALSE(window.isVisible());
    EXPECT_GE(log.ShownFor(QStringLiteral("Save Complete")), CManiDialog::kSaveCompletePauseMs);
    EXPECT_EQ(SavedPageCount(second), 2);
    EXPECT_TRUE(m_prompt.Texts().isEmpty()) << m_prompt.Texts().join(u'|').toStdString();
}

TEST_F(MainWindowGuiTest, NewThatIsCancelledKeepsTheProjectAndOneWhoseCreateFailedShowsNone)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    // Taken before any project is open, as this is the title the window has to return to once the
    // project is gone.
    const QString title = window.windowTitle();
    const QString first = NewProjectIn(window, QStringLiteral("Kept"));
    window.OnCommand(ID_ADD_PAGE);
    Settle();
    ASSERT_EQ(window.PageList()->GetCount(), 1);

    // A chooser that returns false without touching the project is a plain cancel, so project,
    // page list and current page must all stay.
    window.FileChoosers().newProject = [](QWidget *, CKestrineProject &) { return false; };
    window.OnCommand(ID_FILE_NEW);
    Settle();
    EXPECT_TRUE(CKestrineProject::Instance().IsOpen());
    EXPECT_EQ(window.PageList()->GetCount(), 1);
    EXPECT_NE(window.CurrentPage(), nullptr);

    // The dialog stays open after a failed Create and is then cancelled.
    window.FileChoosers().newProject = [this](QWidget *, CKestrineProject &project) {
        // The slash in the name makes Create fail. Unlike a plain cancel, this attempt leaves the
        // project object closed, and the window has to follow by emptying its lists and disabling
        // its buttons even though the chooser also returns false.
        EXPECT_FALSE(project.Create(m_temp.path() + QLatin1Char('/'), QStringLiteral("a/b")));
        return false;
    };
    window.OnCommand(ID_FILE_NEW);
    Settle();
    EXPECT_FALSE(CKestrineProject::Instance().IsOpen());
    EXPECT_EQ(window.PageList()->GetCount(), 0);
    EXPECT_EQ(window.CurrentPage(), nullptr);
    EXPECT_EQ(window.windowTitle(), title);
    EXPECT_FALSE(window.Button(IDC_ADD_PAGE)->isEnabled());
    // The page of "Kept" is on disk because New saves the open project before it calls the
    // chooser; saving afterwards would come too late, with the project already closed.
    EXPECT_EQ(SavedPageCount(first), 1) << "saved before the dialog";
}

TEST_F(MainWindowGuiTest, SelectedPanelDrivesTheCanvasToolbarAndTheSwapHint)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Panels"));
    // Twice as wide as high, so that a quarter turn can be told from the file's size alone: 80 x
    // 40 becomes 40 x 80.
    const QString photo = WriteTestPhoto(m_temp.path() + QStringLiteral("/in/wide.png"), QSize(80, 40));
    window.FileChoosers().photoFiles = [&](QWidget *, const QString &) { return QStringList{photo}; };
    window.OnCommand(ID_ADD_PHOTO);
    ASSERT_TRUE(ImportFinished(window));
    window.OnCommand(ID_ADD_PAGE);
    Settle();
    CPageItem *page = window.CurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->Layout().PanelCount(), 0);
    CPhotoPanel *panel = page->Layout().PanelAt(0);
    // The states come in a fixed order: rotate left, rotate right, brightness, text. The expected
    // {false, false, false, true} thus means that only text is on.
    const auto toolbarState = [&] {
        CDUIToolbar *bar = window.CanvasToolbar();
        return std::vector<bool>{bar->IsButtonEnabled(ID_TB_ROTATE_LEFT),
                                 bar->IsButtonEnabled(ID_TB_ROTATE_RIGHT),
                                 bar->IsButtonEnabled(ID_TB_BRIGHTNESS),
                                 bar->IsButtonEnabled(ID_TB_TEXT)};
    };

    page->SelectPanel(panel);
    Settle();
    EXPECT_EQ(toolbarState(), (std::vector<bool>{false, false, false, true})) << "empty panel";
    EXPECT_EQ(window.StatusText(0), QStringLiteral("Ready"));

    // A photo dropped into the panel: the page tells the window.
    CStatusLog log(window);
    const QString imported = window.PhotoList()->GetText(0);
    // The point is in page pixels, halfway across and a quarter of the way down, and has to hit
    // panel 0, which the next line confirms. The result is the index of the panel hit, so 0 is a
    // success and only a negative value a failure.
    ASSERT_GE(page->DropPhoto(QPoint(page->PageWidth() / 2, page->PageHeight() / 4), imported), 0);
    ASSERT_EQ(page->SelectedPanel(), panel);
    Settle();
    EXPECT_EQ(toolbarState(), (std::vector<bool>{true, true, true, true})) << "panel with a photo";
    EXPECT_EQ(window.StatusText(0), QStringLiteral("press Alt + left click to swap your photos."));

    // Rotate right on the toolbar turns the photo file itself (only this
    // panel shows it).
    const QString shown = panel->PhotoPath();
    // The path is asked for again after the turn instead of reusing the one from before, and the
    // size is read from the file, so a turn made only on screen would not pass.
    ClickToolbar(window.CanvasToolbar(), ID_TB_ROTATE_RIGHT);
    EXPECT_EQ(QImageReader(panel->PhotoPath()).size(), QSize(40, 80)) << shown.toStdString();

    // The hint gives way to "Ready" at the first idle moment after 3 s.
    EXPECT_EVENTUALLY_EQ(window.StatusText(0), QStringLiteral("Ready"));
    // The wait above shows only that "Ready" came back at some time; the log shows that the hint
    // was not taken away too early.
    EXPECT_GE(log.ShownFor(QStringLiteral("press Alt + left click to swap your photos.")),
              CManiDialog::kSwapHintHoldMs);

    // Without a current page every canvas command is off.
    window.OnCommand(ID_DELETE_PAGE);
    Settle();
    // Only the window's toolbar is read here, so the helper still works when the page and its
    // panel are gone.
    EXPECT_EQ(toolbarState(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(MainWindowGuiTest, LayoutChosenFromTheMenuAddsAPageWithIt)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Layouts"));
    ASSERT_NE(CLayoutMenu::Instance(), nullptr);
    // The menu numbers the layouts in configuration order: the third one.
    const int chosen = CLayoutMenu::kFirstCommandId + 2;
    ASSERT_GE(chosen, kFirstLayoutCommand);
    ASSERT_LE(chosen, kLastLayoutCommand);
    CLayout *layout = LayoutFromMenuId(chosen);
    ASSERT_NE(layout, nullptr);

    EXPECT_TRUE(window.OnCommand(chosen));
    Settle();
    EXPECT_EQ(LastSpecifiedLayout(), layout);
    ASSERT_EQ(window.PageList()->GetCount(), 1);
    ASSERT_NE(window.CurrentPage(), nullptr);
    // Matched by id and number of panels, which does not require the page to hold the very object
    // the menu hands out.
    EXPECT_EQ(window.CurrentPage()->Layout().Id(), layout->Id());
    EXPECT_EQ(window.CurrentPage()->Layout().PanelCount(), layout->PanelCount());
    EXPECT_TRUE(window.CanvasToolbar()->isVisible());
    // With no photos yet the balloon points at "Add photos".
    EXPECT_EQ(window.Balloon().Text(),
              QStringLiteral("Click here to add photos, and you can drag photo to photo panel"));
}

// The menu command of the layout with the given id, or 0.
int MenuIdOfLayout(quint32 layoutId)
{
    // A layout's command follows from its place in the configuration, so a test that needs a
    // certain layout finds the command by the layout's id. Commands without a layout give null and
    // are passed over. The result is 0 both without a menu and without a match, and callers assert
    // on it.
    if (!CLayoutMenu::Instance())
        return 0;
    for (int id = CLayoutMenu::kFirstCommandId; id <= kLastLayoutCommand; ++id) {
        const CLayout *layout = LayoutFromMenuId(id);
        if (layout && layout->Id() == layoutId)
            return id;
    }
    return 0;
}

TEST_F(MainWindowGuiTest, AnotherLayoutKeepsThePagePhotosAndTellsOfThoseLeftOver)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Relayout"));
    // One tall and two wide photos, each in its own colour, so that both the choice of panel and
    // the picture on screen can be checked.
    const QStringList sources{
        WriteTestPhoto(m_temp.path() + QStringLiteral("/in/tall.png"), QSize(60, 90), 0xFF20A040),
        WriteTestPhoto(m_temp.path() + QStringLiteral("/in/wide1.png"), QSize(90, 60), 0xFFC04020),
        WriteTestPhoto(m_temp.path() + QStringLiteral("/in/wide2.png"), QSize(90, 60), 0xFF2040C0)};
    window.FileChoosers().photoFiles = [&](QWidget *, const QString &) { return sources; };
    window.OnCommand(ID_ADD_PHOTO);
    ASSERT_TRUE(ImportFinished(window));
    ASSERT_EQ(window.PhotoList()->GetCount(), 3);
    // The paths of the project's copies, in the order the photos were chosen. Everything below
    // compares with these, not with the sources.
    const QStringList listed = window.PhotoList()->GetTexts();

    // "Panorama and two photos": a wide band over two tall panels.
    const int bandAndTwo = MenuIdOfLayout(303);
    const int twoPanoramas = MenuIdOfLayout(302);
    ASSERT_NE(bandAndTwo, 0);
    ASSERT_NE(twoPanoramas, 0);
    window.OnCommand(bandAndTwo);
    Settle();
    CPageItem *page = window.CurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Layout().PanelCount(), 3);
    // Indexed by photo, giving the panel: photo 0 (tall) goes to panel 1, photo 1 (wide) to the
    // band, panel 0, and photo 2 to panel 2. Read by panel, the page then holds photos 1, 0, 2,
    // the order expected below.
    const int into[] = {1, 0, 2}; // the band gets a wide photo
    for (int photo = 0; photo < 3; ++photo) {
        // The panel's rectangle in page pixels; the drop aims at its centre, so margins and frame
        // cannot make it hit a neighbour.
        const FloatRect r = page->Layout().PanelAt(into[photo])->PanelRect(
            page->FrameSize(), page->PannelMargin(), page->PageWidth(), page->PageHeight());
        ASSERT_EQ(page->DropPhoto(QPoint(int(r.x + r.width / 2), int(r.y + r.height / 2)),
                                  listed[photo]),
                  into[photo]);
    }
    // A mark on the band's photo: it must still be there after the layout changes, which shows
    // that the settings move along with the photo.
    page->Layout().PanelAt(0)->SetBrightness(7);
    Settle();
    ASSERT_EQ(page->PhotoPaths(), (QStringList{listed[1], listed[0], listed[2]}));

    // Right click on the page > "Two panoramas": two panels for three photos.
    window.PageList()->OnLayoutCommand(twoPanoramas);
    Settle();
    ASSERT_EQ(page->Layout().PanelCount(), 2);
    // The wide photo of the band keeps panel 0 and the tall one panel 1. There is no third panel
    // for photo 2, and that is the one photo the status bar reports.
    EXPECT_EQ(page->PhotoPaths(), (QStringList{listed[1], listed[0]}));
    EXPECT_FLOAT_EQ(page->Layout().PanelAt(0)->Brightness(), 7);
    EXPECT_EQ(window.StatusText(0), QStringLiteral("1 photo did not fit the new layout"));
    // The page list's entry shows the photos in their new places at once:
    // panel 0 has the colour the canvas gives it.
    {
        const QImage thumb = page->Thumbnail();
        ASSERT_FALSE(thumb.isNull());
        const QImage canvas = window.Canvas()->grab().toImage();
        // The centre of panel 0 inside a given area of an image. The panel is computed for the
        // size of that area and then shifted by its corner, so the same spot of the page is found
        // in the canvas and in the smaller thumbnail.
        const auto centre = [&](const QRect &area) {
            const FloatRect r = page->Layout().PanelAt(0)->PanelRect(
                page->FrameSize(), page->PannelMargin(), area.width(), area.height());
            return QPoint(area.left() + int(r.x + r.width / 2), area.top() + int(r.y + r.height / 2));
        };
        const QColor shown = canvas.pixelColor(centre(canvas.rect()));
        // If both images were blank they would agree as well, so white is ruled out before they
        // are compared.
        EXPECT_NE(shown, QColor(Qt::white));
        // The page may not fill the thumbnail, so the area is the part of it where the page is
        // fitted in. The canvas gives the expected colour, not the source photo, because the
        // panel's brightness was changed.
        EXPECT_EQ(thumb.pixelColor(centre(FittedRect(thumb.rect(), page->PageSize()))), shown);
    }
    // The photo left over stays in the list and on disk.
    EXPECT_EQ(window.PhotoList()->GetTexts(), listed);
    EXPECT_TRUE(QFileInfo::exists(listed[2]));

    // Back to three panels: the tall photo finds a tall panel, nothing is
    // left over and nothing more is said.
    window.SetStatusText(QStringLiteral("Ready"));
    window.PageList()->OnLayoutCommand(bandAndTwo);
    Settle();
    // Only two photos are still on the page, so panel 2 stays empty. The photo left over earlier
    // is not fetched back from the list.
    EXPECT_EQ(page->PhotoPaths(), (QStringList{listed[1], listed[0], QString()}));
    EXPECT_EQ(window.StatusText(0), QStringLiteral("Ready"));
}

TEST_F(MainWindowGuiTest, FourthPhotoSetsTheAutomaticPageSize)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Auto"));
    CKestrineProject &project = CKestrineProject::Instance();
    project.SetAutoPageSize(true);
    const QSize before(project.PageWidth(), project.PageHeight());
    // The first three average (300 + 500 + 400) / 3 = 400 by (200 + 401 + 300) / 3 = 300.33, cut
    // to 300. The fourth is far larger: counted in, it would give 550 x 475, so a wrong choice of
    // photos shows at once.
    const QSize sizes[] = {{300, 200}, {500, 401}, {400, 300}, {1000, 1000}};
    QStringList photos;
    for (int i = 0; i < 4; ++i)
        photos << WriteTestPhoto(m_temp.path() + QStringLiteral("/in/p%1.png").arg(i), sizes[i]);

    window.FileChoosers().photoFiles = [&](QWidget *, const QString &) { return photos.mid(0, 3); };
    window.OnCommand(ID_ADD_PHOTO);
    ASSERT_TRUE(ImportFinished(window));
    // Three photos are not enough: the size stays as it was and the automatic setting stays on,
    // waiting for the next import.
    EXPECT_EQ(QSize(project.PageWidth(), project.PageHeight()), before) << "three photos";
    EXPECT_TRUE(project.AutoPageSize());

    window.FileChoosers().photoFiles = [&](QWidget *, const QString &) { return photos.mid(3); };
    window.OnCommand(ID_ADD_PHOTO);
    ASSERT_TRUE(ImportFinished(window));
    // The average of the first three in the list, truncated.
    EXPECT_EQ(QSize(project.PageWidth(), project.PageHeight()), QSize(400, 300));
    // Setting the size also switches the automatic off, so that later photos do not change the
    // page size again.
    EXPECT_FALSE(project.AutoPageSize());
}

TEST_F(MainWindowGuiTest, DeletingPhotosAsksAndSparesFilesOutsideTheProject)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Photos"));
    const QString source = WriteTestPhoto(m_temp.path() + QStringLiteral("/in/a.png"), QSize(60, 40));
    window.FileChoosers().photoFiles = [&](QWidget *, const QString &) { return QStringList{source}; };
    window.OnCommand(ID_ADD_PHOTO);
    ASSERT_TRUE(ImportFinished(window));
    ASSERT_EQ(window.PhotoList()->GetCount(), 1);
    const QString copy = window.PhotoList()->GetText(0);
    ASSERT_TRUE(copy.startsWith(CKestrineProject::Instance().PhotosFolder()));

    // A project file may name a photo outside its folder: it leaves the
    // list, never the disk.
    const QString outside = WriteTestPhoto(m_temp.path() + QStringLiteral("/mine.png"), QSize(60, 40));
    // Entered into the list directly, because "Add photos" would first copy the file into the
    // project's folder. It lands behind the imported copy, at index 1.
    ASSERT_GE(window.PhotoList()->AddItem(outside), 0);
    window.PhotoList()->SetCurSel(1);
    window.OnCommand(ID_DELETE_PHOTO);
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(window.PhotoList()->GetCount(), 1);

    // Clearing asks; No keeps everything.
    m_prompt.answers = {PromptAnswer::No};
    window.OnCommand(ID_CLEAR_PHOTOS);
    // The recorded texts hold this one question and nothing else, so deleting the single photo
    // before it asked nothing.
    EXPECT_EQ(m_prompt.Texts(), QStringList{QStringLiteral("Confirm to remove all photos?")});
    EXPECT_EQ(window.PhotoList()->GetCount(), 1);

    // The project's own unused copy goes with its entry.
    window.PhotoList()->SetCurSel(0);
    window.OnCommand(ID_DELETE_PHOTO);
    EXPECT_EQ(window.PhotoList()->GetCount(), 0);
    // The copy in the project's folder is deleted, while the file the user picked in the first
    // place is left where it was.
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(MainWindowGuiTest, AddPhotosShowsProgressAndLeavesOutFilesThatAreNoPhotos)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Many"));
    QStringList chosen;
    // As many real photos as the threshold for the progress dialog. With the text file below, one
    // more than that is chosen.
    for (int i = 0; i < CPhotoImporter::kProgressThreshold; ++i)
        chosen << WriteTestPhoto(m_temp.path() + QStringLiteral("/in/p%1.png").arg(i), QSize(90, 60));
    const QString notes = m_temp.path() + QStringLiteral("/in/notes.jpg");
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a photo\n");
    text.close();
    // Put between p2 and p3, not at the end, so that leaving a file out in the middle must neither
    // stop the import nor disturb the order of those after it.
    chosen.insert(3, notes);
    window.FileChoosers().photoFiles = [&](QWidget *, const QString &) { return chosen; };

    window.OnCommand(ID_ADD_PHOTO);
    // The command returns at once; the copying follows under a progress dialog.
    EXPECT_TRUE(window.IsImporting());
    // Looked for before any events are processed, so the dialog must already exist when the
    // command returns.
    EXPECT_NE(window.findChild<QProgressDialog *>(), nullptr);
    ASSERT_TRUE(ImportFinished(window));

    ASSERT_EQ(window.PhotoList()->GetCount(), CPhotoImporter::kProgressThreshold);
    for (int i = 0; i < window.PhotoList()->GetCount(); ++i) {
        const QString copy = window.PhotoList()->GetText(i);
        EXPECT_TRUE(copy.startsWith(CKestrineProject::Instance().PhotosFolder()));
        // The copies keep the names of their sources, so entry 0 must be p0, entry 1 p1 and so on,
        // without a gap where the text file stood.
        EXPECT_EQ(QFileInfo(copy).completeBaseName(), QStringLiteral("p%1").arg(i)) << "dialog order";
    }
    EXPECT_FALSE(QFileInfo::exists(CKestrineProject::Instance().PhotosFolder() + QStringLiteral("notes.jpg")));
    EXPECT_EQ(m_prompt.Texts(),
              QStringList{QString::fromLatin1(CPhotoImporter::kNotImagesMessage).arg(QStringLiteral("notes.jpg"))});
}

TEST_F(MainWindowGuiTest, EnterAndEscapeDoNothing)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Keys"));
    window.OnCommand(ID_ADD_PAGE);
    Settle();
    // A plain Qt dialog closes on Escape and presses its default button on Enter, and a key a
    // child widget leaves unhandled goes on to its parent. The keys are therefore sent to the
    // window and to each of its main children, with and without Alt; Return is the main key, Enter
    // the one on the keypad.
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
    // A work area of 1280 x 1024 at the origin gives 1080 x 824 at (100, 100).
    const QRect target = window.screen()->availableGeometry().adjusted(100, 100, -100, -100);

    window.showNormal();
    // The frame is compared, not the client area. On X the window manager applies a new size some
    // time after the request, so the result has to be awaited.
    EXPECT_EVENTUALLY_EQ(window.frameGeometry(), target);
    // The user cannot give it another size.
    window.setGeometry(10, 10, 300, 200);
    EXPECT_EVENTUALLY_EQ(window.frameGeometry(), target);
    // The controls follow: the photo list keeps to the right edge.
    const QWidget *photoList = window.PhotoList();
    // The position plus the width is the first pixel to the right of the list, which must coincide
    // with the width of the client area.
    EXPECT_EQ(photoList->x() + photoList->width(), window.Client()->width());
}

} // namespace

TEST_F(MainWindowGuiTest, TheImageButtonsShowTheirTooltipsWhenHoveredAndAreNamedByThem)
{
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Tips"));
    const struct {
        int id;
        const char *tip;
    } buttons[] = {
        {IDC_ADD_PAGE, "Add page with last specify layout"},
        {IDC_ADD_PAGE_LAYOUT, "Add page with specify layout"},
        {IDC_DELETE_PAGE, "Delete selected page"},
        {IDC_CLEAR_PAGES, "Delete all page"},
        {IDC_ADD_IMAGE, "Add photos"},
        {IDC_DELETE_IMAGE, "Delete selected photo"},
        {IDC_CLEAR_IMAGES, "Delete all photos"},
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.tip);
        CImageButton *button = window.Button(b.id);
        ASSERT_NE(button, nullptr);
        // These buttons show only a picture, so the accessible name is what a screen reader has to
        // go by; it must be the same text as the tip.
        EXPECT_EQ(button->accessibleName(), QString::fromLatin1(b.tip));
        // The pointer comes to rest on the button, enabled or not.
        const QPoint centre = button->rect().center();
        // Two moves, the second one pixel further on, so that there is a real movement on the
        // button even if the pointer already was at its centre.
        QTest::mouseMove(button, centre);
        QTest::mouseMove(button, centre + QPoint(1, 0));
        EXPECT_EVENTUALLY_TRUE(QToolTip::isVisible() && QToolTip::text() == QString::fromLatin1(b.tip))
            << "shown: " << QToolTip::isVisible() << " \"" << QToolTip::text().toStdString() << "\"";
        // Off the buttons: the tip goes.
        QTest::mouseMove(window.Canvas(), QPoint(5, 5));
        // Waits until this tip is gone, so that the next round cannot take a leftover tip for its
        // own.
        EXPECT_EVENTUALLY_TRUE(!QToolTip::isVisible() || QToolTip::text() != QString::fromLatin1(b.tip));
    }
}

TEST_F(MainWindowGuiTest, AtASmallWindowTheCanvasAndThePageThumbnailStillShowThePhotos)
{
    // A 400 x 300 screen: the window, maximised, is 400 x 300 (it keeps no
    // other size of its own; see the window-size rule).
    if (!child_run::RunInChild({QStringLiteral("xvfb-run"), QStringLiteral("-a"), QStringLiteral("-s"),
                                QStringLiteral("-screen 0 400x300x24")},
                               {}))
        return;
    // Only a run for which RunInChild gave true gets this far, and the size of the window is
    // checked below before anything is concluded from it.
    CManiDialog &window = ShowWindow(&CKestrineProject::Instance());
    NewProjectIn(window, QStringLiteral("Small"));
    const QRgb red = 0xFFD04030;
    const QString photo = WriteTestPhoto(m_temp.path() + QStringLiteral("/in/red.png"), QSize(600, 450), red);
    window.FileChoosers().photoFiles = [&](QWidget *, const QString &) { return QStringList{photo}; };
    window.OnCommand(ID_ADD_PHOTO);
    ASSERT_TRUE(ImportFinished(window));
    window.OnCommand(ID_ADD_PAGE);
    Settle();
    CPageItem *page = window.CurrentPage();
    ASSERT_NE(page, nullptr);
    CImageViewWnd *canvas = window.Canvas();
    // Every panel gets the photo (placed in page pixels: the canvas may be
    // too small to aim at).
    for (int i = 0; i < page->Layout().PanelCount(); ++i) {
        const FloatRect r = page->Layout().PanelAt(i)->PanelRect(page->FrameSize(), page->PannelMargin(),
                                                                  page->PageWidth(), page->PageHeight());
        // The drop uses the page's own size, so it hits each panel however small the canvas is
        // drawn.
        ASSERT_GE(page->DropPhoto(QPoint(int(r.x + r.width / 2), int(r.y + r.height / 2)),
                                  window.PhotoList()->GetText(0)), 0);
    }
    canvas->update();
    Settle();
    // The share of an image's pixels in the photo's colour.
    const auto photoShare = [red](const QImage &image) {
        // Without an image the share is 0, so a thumbnail that was never made fails the comparison
        // below instead of being read.
        if (image.isNull())
            return 0.0;
        int hits = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // A pixel counts if each channel is less than 12 away from the photo's 208, 64,
                // 48, which allows for small changes from scaling: (200, 70, 50) counts, (190, 64,
                // 48) does not, being 18 off in red.
                hits += std::abs(qRed(p) - qRed(red)) < 12 && std::abs(qGreen(p) - qGreen(red)) < 12 &&
                        std::abs(qBlue(p) - qBlue(red)) < 12;
            }
        return double(hits) / (double(image.width()) * image.height());
    };
    // Leaves 20 pixels of play each way. In a larger window the shares below would say nothing
    // about the small one.
    ASSERT_TRUE(window.width() <= 420 && window.height() <= 320) << window.width() << " x " << window.height();
    controls_test::SaveArtifact(window.grab().toImage(), QStringLiteral("main_window_400x300.png"));
    ASSERT_FALSE(canvas->size().isEmpty()) << "no canvas at all";
    // The panels cover most of the page: most of the canvas and of the
    // thumbnail's page shows the photo.
    EXPECT_GT(photoShare(canvas->grab().toImage()), 0.4) << canvas->width() << " x " << canvas->height();
    // The limit is lower than for the canvas because the page is fitted into the thumbnail, and
    // the space around it counts as pixels without the photo.
    EXPECT_GT(photoShare(page->Thumbnail()), 0.2);
}
