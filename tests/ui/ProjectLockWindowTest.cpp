// Two windows on one album: the second is refused with the holder named and
// nothing of the first's work undone; once the first has closed, or when
// the lock was left by a process that is gone, the album opens.

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/base/CRecordingPrompt.h"
#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/CProjectLock.h"
#include "ui/main/MainCommandIds.h"

using namespace mainwin_test;

namespace {

// Opens main windows on a private copy of the sample album and checks who may hold its lock. SetUp
// makes the copy, and NewWindow pairs a fresh project with a window over it, so two windows in
// this one process compete for the album. The tests open it directly or through the open command.
// Messages collect in the recording prompt, and the album's bytes are compared through ReadFile,
// which gives an empty array for a file it cannot open.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProjectLockWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controls_test::EnsureApplication();
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(LoadTestConfiguration());
        controls_test::LoadSkin();
        album = CopySampleAlbum(temp.path());
        ASSERT_FALSE(album.isEmpty()) << "the sample album is not built";
    }
    void TearDown() override
    {
        // Each window holds a bare pointer to its project, so the windows must be destroyed first.
        windows.clear();
        projects.clear();
        ShutdownApplication();
    }

    // The reference stays valid when a later call grows the vector, as only the owning pointers
    // move, not the windows.
    CManiDialog &NewWindow()
    {
        projects.push_back(std::make_unique<CKestrineProject>());
        windows.push_back(std::make_unique<CManiDialog>(projects.back().get()));
        windows.back()->show();
        return *windows.back();
    }

    QTemporaryDir temp;
    QString album;
    CRecordingPrompt prompt;
    std::vector<std::unique_ptr<CKestrineProject>> projects;
    std::vector<std::unique_ptr<CManiDialog>> windows;
};

TEST_F(ProjectLockWindowTest, ASecondWindowOnTheOpenAlbumIsRefusedUntilTheFirstCloses)
{
    CManiDialog &first = NewWindow();
    ASSERT_TRUE(first.OpenProject(album));
    ASSERT_TRUE(test_wait::RunQueuedWork());
    // The added page is unsaved work; counting it now lets the end of the test show that it
    // reached the file.
    first.OnCommand(mainwin::ID_ADD_PAGE);
    const int pages = first.PageList()->GetCount();

    CManiDialog &second = NewWindow();
    EXPECT_FALSE(second.OpenProject(album));
    // Replaces the file dialog, which would otherwise wait for a user.
    second.FileChoosers().openProjectFile = [this](QWidget *) { return album; };
    second.OnCommand(mainwin::ID_FILE_OPEN);
    // The direct attempt and the command together must leave a single message.
    ASSERT_EQ(prompt.Texts().size(), 1);
    EXPECT_EQ(prompt.Texts()[0],
              QStringLiteral("Open project failed...\n%1 is open in another window of Pagora "
                             "(process %2 on %3).")
                  .arg(album)
                  .arg(QCoreApplication::applicationPid())
                  .arg(QSysInfo::machineHostName()));
    EXPECT_FALSE(second.Project()->IsOpen());
    EXPECT_EQ(second.PageList()->GetCount(), 0);

    // The second window saved nothing over the first's work.
    first.OnExit();
    EXPECT_EQ(first.Project()->IsModified(), false);
    // Read after the first window has saved, so the last comparison shows that the second one's
    // opening rewrites nothing.
    const QByteArray saved = ReadFile(album);
    EXPECT_FALSE(QFile::exists(CProjectLock::LockPathOf(album)));
    EXPECT_TRUE(second.OpenProject(album));
    ASSERT_TRUE(test_wait::RunQueuedWork());
    EXPECT_EQ(second.PageList()->GetCount(), pages);
    EXPECT_EQ(ReadFile(album), saved);
}

TEST_F(ProjectLockWindowTest, ALockLeftByAProcessThatIsGoneIsTakenOver)
{
    // A finished process's id, as a crashed window leaves it.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted(20000));
    // The id has to be taken before the wait below, as QProcess gives 0 once the process has
    // ended.
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(20000));
    QFile lock(CProjectLock::LockPathOf(album));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The host is this machine, so the id refers to a local process that has already ended.
    lock.write(QByteArray::number(pid) + "\npagora\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    CManiDialog &window = NewWindow();
    EXPECT_TRUE(window.OpenProject(album));
    ASSERT_TRUE(test_wait::RunQueuedWork());
    EXPECT_TRUE(window.Project()->IsOpen());
    EXPECT_TRUE(prompt.Texts().isEmpty()) << prompt.Texts().join('|').toStdString();
}

} // namespace
