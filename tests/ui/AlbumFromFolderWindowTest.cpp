// File > "New album from folder..." in the window: the folder's photos come
// in through the importer in the order they were taken, sideways ones
// upright, and are laid out on pages; the album is marked changed and one
// undo takes it all back.

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CAlbumHistory.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"

using namespace mainwin_test;

namespace {

// Drives the main window's album-from-folder and page-filling commands, with lambdas in
// FileChoosers() answering in place of the dialogs. Each test writes files into the fixture's
// temporary folder, sends commands through OnCommand, waits for the importer where photos come in,
// then compares the photo list, the page list and the undo stack with what it expects. SetUp has
// the window placed before a command is sent, and its chooser names the album Summer unless a test
// installs another.
class AlbumFromFolderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controls_test::EnsureApplication();
        ASSERT_TRUE(LoadTestConfiguration());
        controls_test::LoadSkin();
        ASSERT_TRUE(m_temp.isValid());
        m_project = std::make_unique<CKestrineProject>();
        m_window = std::make_unique<CManiDialog>(m_project.get(), QStringList());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_EVENTUALLY_TRUE(m_window->IsPlaced());
        // The page size is set here, after Create, so the layout has a square page of 1000 by 1000
        // to fill whatever size a new album starts with.
        m_window->FileChoosers().newProject = [this](QWidget *, CKestrineProject &project) {
            const bool made = project.Create(m_temp.path() + QLatin1Char('/'), QStringLiteral("Summer"));
            project.SetPageWidth(1000);
            project.SetPageHeight(1000);
            return made;
        };
    }
    void TearDown() override
    {
        // The window holds a raw pointer to m_project, so it has to go first. gtest calls TearDown
        // even after a failed ASSERT in SetUp, and resetting a null m_window does no harm.
        m_window.reset();
        ShutdownApplication();
    }
    QString Path(const QString &relative) const { return m_temp.path() + QLatin1Char('/') + relative; }
    // Makes missing parent folders, then writes the bytes; the file is closed when the QFile
    // leaves scope. A failing ASSERT leaves only this helper, so the calling test runs on.
    void WritePhoto(const QString &relative, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    CRecordingPrompt m_prompt;
    // Members are destroyed in reverse order, so the folder outlives the project and the window
    // that work in it.
    QTemporaryDir m_temp;
    std::unique_ptr<CKestrineProject> m_project;
    std::unique_ptr<CManiDialog> m_window;
};

TEST_F(AlbumFromFolderWindowTest, ThePhotosOfAFolderBecomeAnAlbumInOneUndoStep)
{
    // Ten photos whose names run against the order they were taken in; the
    // last taken was held sideways.
    const QDateTime start(QDate(2025, 7, 1), QTime(8, 0));
    // Photo i is taken 10 - i minutes after 8:00: IMG_9 at 8:01, IMG_0 at 8:10. Odd numbers go to
    // folder a and even ones to b, so the order taken also switches folder at each step. Photos 0,
    // 3, 6 and 9 get 60 x 80, the others 80 x 60.
    for (int i = 0; i < 10; ++i) {
        const int orientation = i == 0 ? 6 : 1;
        WritePhoto(QStringLiteral("Card/%1/IMG_%2.jpg").arg(i % 2 ? "a" : "b").arg(i),
                   photofixtures::OrientedPhoto(orientation, i % 3 ? QSize(80, 60) : QSize(60, 80), "jpeg",
                                                start.addSecs(60 * (10 - i))));
    }
    // Two folders of a card that hold a photo of the same name each, taken
    // before all the others.
    for (const int year : {2023, 2024})
        WritePhoto(QStringLiteral("Card/%1/DCIM/IMG_X.jpg").arg(year),
                   photofixtures::OrientedPhoto(1, QSize(80, 60), "jpeg", start.addSecs(year - 2030)));
    m_window->FileChoosers().albumPhotosFolder = [this](QWidget *) { return Path("Card"); };
    ASSERT_TRUE(m_window->OnCommand(mainwin::ID_FILE_NEW_FROM_FOLDER));
    // Both conditions are needed: a finished import without pages, or pages while the import still
    // runs, is not yet the final state.
    ASSERT_EVENTUALLY_TRUE(!m_window->IsImporting() && m_window->PageList()->GetCount() > 0);

    CImageListBox &photos = *m_window->PhotoList();
    // The IMG_X photos are taken 7 and 6 seconds before 8:00 (2023 - 2030 and 2024 - 2030), so the
    // one from 2023 is expected first.
    ASSERT_EQ(photos.GetCount(), 12) << "both IMG_X.jpg come in";
    // Pages take the photos in the order they were taken; a page may hold
    // its photos in another order, so that each gets the panel that fits it.
    const QStringList kTaken{"IMG_X", "IMG_X (2)", "IMG_9", "IMG_8", "IMG_7", "IMG_6",
                             "IMG_5", "IMG_4", "IMG_3", "IMG_2", "IMG_1", "IMG_0"};
    QStringList onPages;
    for (CPageItem *page : m_window->PageList()->Pages().PagesInListOrder()) {
        QStringList here;
        for (const auto &panel : page->Layout().Panels()) {
            if (!panel->PhotoPath().isEmpty())
                here.append(QFileInfo(panel->PhotoPath()).completeBaseName());
        }
        // Sorting stays within one page, so a photo that landed on too early or too late a page
        // still breaks the comparison. A name missing from kTaken has index -1, sorts to the front
        // and fails it too.
        std::sort(here.begin(), here.end(), [&](const QString &a, const QString &b) {
            return kTaken.indexOf(a) < kTaken.indexOf(b);
        });
        onPages += here;
    }
    EXPECT_EQ(onPages, kTaken);
    // The sideways photo is in the album upright.
    QImageReader sideways(m_project->PhotosFolder() + QStringLiteral("b/IMG_0.jpg"));
    // With the automatic turn off, the reader returns the pixels as stored, so an orientation tag
    // alone cannot make this photo pass as upright.
    sideways.setAutoTransform(false);
    EXPECT_TRUE(photofixtures::HasQuadrants(sideways.read()));

    EXPECT_TRUE(m_window->windowTitle().endsWith(QLatin1Char('*')));
    // Import and layout together must make a single step, or the one undo below could not empty
    // both lists.
    ASSERT_EQ(m_window->History()->Stack().count(), 1);
    EXPECT_EQ(m_window->History()->Stack().undoText(), QStringLiteral("New Album from Folder"));
    m_window->OnCommand(mainwin::ID_EDIT_UNDO);
    ASSERT_TRUE(test_wait::RunQueuedWork());
    EXPECT_EQ(m_window->PageList()->GetCount(), 0);
    EXPECT_EQ(photos.GetCount(), 0);
}

TEST_F(AlbumFromFolderWindowTest, FillPagesLaysOutTheSelectedPhotosAsOneStep)
{
    for (int i = 0; i < 6; ++i)
        WritePhoto(QStringLiteral("Card/IMG_%1.jpg").arg(i),
                   photofixtures::OrientedPhoto(1, i < 3 ? QSize(60, 80) : QSize(80, 60), "jpeg"));
    m_window->FileChoosers().newProject = [this](QWidget *, CKestrineProject &project) {
        return project.Create(m_temp.path() + QLatin1Char('/'), QStringLiteral("Winter"));
    };
    m_window->OnCommand(mainwin::ID_FILE_NEW);
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files.append(Path(QStringLiteral("Card/IMG_%1.jpg").arg(i)));
    // The list is captured by value because the window, and this lambda with it, lives on until
    // TearDown, after the local is gone.
    m_window->FileChoosers().photoFiles = [files](QWidget *, const QString &) { return files; };
    m_window->OnCommand(mainwin::ID_ADD_PHOTO);
    ASSERT_EVENTUALLY_TRUE(!m_window->IsImporting());
    CImageListBox &photos = *m_window->PhotoList();
    ASSERT_EQ(photos.GetCount(), 6);
    // Read rather than assumed, so steps left by the commands above do not matter.
    const int stepsBefore = m_window->History()->Stack().count();

    // The two portraits at the top and the landscape below them.
    photos.SetCurSel(0);
    const auto ctrlClick = [&](int index) {
        QTest::mouseClick(photos.viewport(), Qt::LeftButton, Qt::ControlModifier, photos.ItemRect(index).center());
    };
    // Control adds to the selection that SetCurSel made; a plain click would replace it.
    ctrlClick(1);
    ctrlClick(4);
    ASSERT_EQ(photos.SelectedPhotos().size(), 3);
    ASSERT_TRUE(m_window->OnCommand(mainwin::ID_FILL_PAGES));
    ASSERT_TRUE(test_wait::RunQueuedWork());

    QStringList placed;
    for (CPageItem *page : m_window->PageList()->Pages().PagesInListOrder()) {
        for (const auto &panel : page->Layout().Panels()) {
            if (!panel->PhotoPath().isEmpty())
                placed.append(QFileInfo(panel->PhotoPath()).completeBaseName());
        }
    }
    // Only which photos were placed counts here, not their panels; a missing, doubled or
    // unselected photo still shows up.
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (QStringList{"IMG_0", "IMG_1", "IMG_4"}));
    EXPECT_EQ(m_window->History()->Stack().count(), stepsBefore + 1);
    EXPECT_EQ(m_window->History()->Stack().undoText(), QStringLiteral("Fill Pages"));
    m_window->OnCommand(mainwin::ID_EDIT_UNDO);
    ASSERT_TRUE(test_wait::RunQueuedWork());
    EXPECT_EQ(m_window->PageList()->GetCount(), 0);
    EXPECT_EQ(photos.GetCount(), 6) << "the photos stay in the list";
}

TEST_F(AlbumFromFolderWindowTest, AFolderWithoutPhotosSaysSoAndMakesNoAlbum)
{
    WritePhoto(QStringLiteral("Empty/notes.txt"), "no photo");
    m_window->FileChoosers().albumPhotosFolder = [this](QWidget *) { return Path("Empty"); };
    ASSERT_TRUE(m_window->OnCommand(mainwin::ID_FILE_NEW_FROM_FOLDER));
    // Nothing is waited for, so the message must be recorded by the time OnCommand returns.
    ASSERT_EQ(m_prompt.Texts().size(), 1);
    EXPECT_TRUE(m_prompt.Texts().front().startsWith(QStringLiteral("There are no photos Pagora can read in")));
    EXPECT_FALSE(m_project->IsOpen());
    // Summer is the name the chooser from SetUp passes to Create, so its absence shows that no
    // album was begun on disk.
    EXPECT_FALSE(QFileInfo::exists(Path("Summer")));
}

} // namespace
