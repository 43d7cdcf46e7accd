// Recovery copies through the main window: a modified album gets its copy
// without being saved, a save and a normal exit take it away, opening an
// album with a newer copy asks and Yes gives the recovered state unsaved,
// No and a damaged copy leave the album as saved; a signal ends the window
// as Exit does, answering a box that stands in the way.

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/CApplicationConfig.h"
#include "app/CKestrineProject.h"
#include "app/CProjectFileReader.h"
#include "app/CRecoveryCopy.h"
#include "app/base/CRecordingPrompt.h"
#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/CRecoveryKeeper.h"
#include "ui/main/CTerminationWatch.h"

using namespace mainwin_test;

namespace {

// The number of pages a project file (or content standing in for it) holds;
// -1 when it is no project.
int PageCount(const QString &projectFile, const QByteArray *content = nullptr)
{
    CProjectFileReader reader;
    const bool read = content ? reader.ReadFrom(projectFile, *content, projectFile)
                              : reader.Read(projectFile);
    if (!read)
        return -1;
    int count = 0;
    for ([[maybe_unused]] pugi::xml_node page : reader.Root().child("Pages").children("Page"))
        ++count;
    return count;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RecoveryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controls_test::EnsureApplication();
        ASSERT_TRUE(temp.isValid());
        // Copies go to this test's own state folder.
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.path() + "/state"));
        ASSERT_TRUE(LoadTestConfiguration());
        controls_test::LoadSkin();
        album = CopySampleAlbum(temp.path());
        ASSERT_FALSE(album.isEmpty()) << "the sample album is not built";
        // The album was saved a while ago; what happens now comes after.
        QFile file(album);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime));
        file.close();
        saved = ReadFile(album);
        ASSERT_EQ(PageCount(album), 4);
    }
    void TearDown() override
    {
        windows.clear();
        projects.clear();
        ShutdownApplication();
        if (previousDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome);
    }

    // A window over a project of its own with the album open, its keeper
    // quick.
    CManiDialog &OpenWindow()
    {
        projects.push_back(
            std::make_unique<CKestrineProject>(ApplicationConfig().DefaultSection()));
        windows.push_back(std::make_unique<CManiDialog>(projects.back().get()));
        CManiDialog &window = *windows.back();
        window.Recovery()->SetTiming(20, 100, 1000);
        window.show();
        EXPECT_TRUE(window.OpenProject(album));
        EXPECT_TRUE(test_wait::RunQueuedWork());
        return window;
    }

    QString CopyPath() const { return CRecoveryCopy(album).Path(); }
    // The number of pages the copy holds; -1 when there is none.
    int CopyPageCount() const
    {
        const QByteArray content = ReadFile(CopyPath());
        return PageCount(album, &content);
    }

    // An album with one page added whose window went away without saving,
    // as after a crash: its recovery copy is left.
    void LeaveCopyOfAnAddedPage()
    {
        CManiDialog &window = OpenWindow();
        window.OnAddPage();
        ASSERT_EVENTUALLY_TRUE(QFileInfo::exists(CopyPath()));
        windows.clear(); // no exit: nothing saved, nothing removed
        ASSERT_EQ(ReadFile(album), saved);
        ASSERT_TRUE(QFileInfo::exists(CopyPath()));
    }

    CRecordingPrompt prompt;
    QTemporaryDir temp;
    QByteArray previousDataHome;
    QString album;
    QByteArray saved;
    std::vector<std::unique_ptr<CKestrineProject>> projects;
    std::vector<std::unique_ptr<CManiDialog>> windows;
};

TEST_F(RecoveryWindowTest, ChangesReachTheCopyWithoutASaveWhichTakesItAway)
{
    CManiDialog &window = OpenWindow();
    EXPECT_FALSE(QFileInfo::exists(CopyPath())) << "an album without changes has no copy";

    window.OnAddPage();
    ASSERT_EVENTUALLY_TRUE(QFileInfo::exists(CopyPath()));
    EXPECT_EQ(CopyPageCount(), 5);
    EXPECT_EQ(ReadFile(album), saved) << "the project file is not written";
    EXPECT_TRUE(window.Project()->IsModified());

    // A later change reaches the copy too.
    window.OnAddPage();
    EXPECT_EVENTUALLY_EQ(CopyPageCount(), 6);

    ASSERT_TRUE(window.SaveProject(false));
    EXPECT_FALSE(QFileInfo::exists(CopyPath()));
    EXPECT_EQ(PageCount(album), 6);
    // Nothing unsaved: no copy is written.
    EXPECT_TRUE(window.Recovery()->WriteNow());
    EXPECT_FALSE(QFileInfo::exists(CopyPath()));

    // A normal exit saves and takes the copy away as well.
    window.OnAddPage();
    ASSERT_EVENTUALLY_TRUE(QFileInfo::exists(CopyPath()));
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(QFileInfo::exists(CopyPath()));
    EXPECT_EQ(PageCount(album), 7);
    EXPECT_TRUE(prompt.Texts().isEmpty()) << prompt.Texts().join(u'|').toStdString();
}

TEST_F(RecoveryWindowTest, ChangesThatNeverPauseStillReachTheCopy)
{
    CManiDialog &window = OpenWindow();
    // Changes every 50 ms never leave the quiet time; the latest time
    // brings the copy while they go on.
    window.Recovery()->SetTiming(20, 60000, 800);
    window.OnAddPage();
    QTimer changes;
    QObject::connect(&changes, &QTimer::timeout, [&] { window.Project()->NoteChange(); });
    changes.start(50);
    EXPECT_EVENTUALLY_TRUE(QFileInfo::exists(CopyPath()));
    EXPECT_TRUE(changes.isActive());
}

TEST_F(RecoveryWindowTest, NewerCopyIsOfferedAndTheAnswerDecides)
{
    const struct {
        const char *name;
        PromptAnswer answer;
        int pages;
        bool modified;
    } cases[] = {
        {"Yes: the recovered state, unsaved", PromptAnswer::Yes, 5, true},
        {"No: the album as saved, the copy gone", PromptAnswer::No, 4, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LeaveCopyOfAnAddedPage());
        const QDateTime copyTime = QFileInfo(CopyPath()).lastModified();
        prompt.messages.clear();
        prompt.answers = {c.answer};

        CManiDialog &window = OpenWindow();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text,
                  QStringLiteral("Recover the unsaved changes of Holiday from %1?")
                      .arg(QLocale().toString(copyTime, QLocale::ShortFormat)));
        EXPECT_EQ(prompt.messages[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(window.PageList()->GetCount(), c.pages);
        EXPECT_EQ(window.Project()->IsModified(), c.modified);
        EXPECT_EQ(window.Project()->ProjectFile(), album);
        EXPECT_EQ(ReadFile(album), saved) << "opening writes nothing";
        if (c.answer == PromptAnswer::No) {
            EXPECT_FALSE(QFileInfo::exists(CopyPath()));
        }

        // Closing saves what the window shows; no copy is left.
        window.close();
        EXPECT_EQ(PageCount(album), c.pages);
        EXPECT_FALSE(QFileInfo::exists(CopyPath()));
        EXPECT_EQ(prompt.messages.size(), 1);

        // The next round starts from the album as it was.
        windows.clear();
        QFile::remove(album);
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGORA_BIN_DIR "/../samples/Holiday/Holiday.kst"), album));
        QFile file(album);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime));
    }
}

TEST_F(RecoveryWindowTest, DamagedOrStaleCopyNeverStopsTheAlbumOpening)
{
    const struct {
        const char *name;
        QByteArray content;
        int secondsAfterAlbum;
        bool told;
    } cases[] = {
        {"damaged, newer", "not a project at all", 30, true},
        {"good, but older than the album", QByteArray(), -30, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(QFileInfo(CopyPath()).path());
        QFile copy(CopyPath());
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(c.content.isEmpty() ? saved : c.content);
        ASSERT_TRUE(copy.flush());
        ASSERT_TRUE(copy.setFileTime(QFileInfo(album).lastModified().addSecs(c.secondsAfterAlbum),
                                     QFileDevice::FileModificationTime));
        copy.close();
        prompt.messages.clear();

        CManiDialog &window = OpenWindow();
        if (c.told) {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_TRUE(prompt.messages[0].text.startsWith(
                QStringLiteral("The recovery copy of Holiday is damaged")))
                << prompt.messages[0].text.toStdString();
            EXPECT_EQ(prompt.messages[0].buttons, PromptButtons::Ok);
        } else {
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join(u'|').toStdString();
        }
        EXPECT_EQ(window.PageList()->GetCount(), 4);
        EXPECT_FALSE(window.Project()->IsModified());
        EXPECT_FALSE(QFileInfo::exists(CopyPath())) << "a copy that cannot be used is not kept";
        windows.clear();
    }
}

TEST_F(RecoveryWindowTest, ASaveThatFailsSaysWhy)
{
    CManiDialog &window = OpenWindow();
    window.OnAddPage();
    const auto writable = QFileInfo(album).permissions();
    ASSERT_TRUE(QFile::setPermissions(album, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    prompt.messages.clear();
    EXPECT_FALSE(window.SaveProject(true));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QStringLiteral("Save failed\n") + window.Project()->ErrorString());
    EXPECT_TRUE(prompt.messages[0].text.contains(QStringLiteral("write-protected")))
        << prompt.messages[0].text.toStdString();
    EXPECT_EQ(ReadFile(album), saved);
    EXPECT_TRUE(window.Project()->IsModified());
    ASSERT_TRUE(QFile::setPermissions(album, writable));
    windows.clear();
}

TEST_F(RecoveryWindowTest, EndSessionAnswersTheBoxInTheWayAndSavesAsExitDoes)
{
    CManiDialog &window = OpenWindow();
    window.OnAddPage();
    ASSERT_EVENTUALLY_TRUE(QFileInfo::exists(CopyPath()));

    // A question is open over the window when the session ends.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Pagora"), QStringLiteral("Go on?"),
                    QMessageBox::Yes | QMessageBox::No, &window);
    box.setEscapeButton(QMessageBox::No);
    QTimer::singleShot(0, &window, [&] { window.EndSession(); });
    EXPECT_EQ(box.exec(), QMessageBox::No);
    EXPECT_EVENTUALLY_TRUE(!window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(PageCount(album), 5);
    EXPECT_FALSE(QFileInfo::exists(CopyPath()));
}

TEST(TerminationWatchTest, SignalsReachTheEventLoopWhileInstalledOnly)
{
    controls_test::EnsureApplication();
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    QList<int> seen;
    {
        CTerminationWatch watch([&](int signal) { seen.append(signal); });
        ASSERT_TRUE(watch.IsInstalled());
        CTerminationWatch second([&](int) {});
        EXPECT_FALSE(second.IsInstalled()) << "one watch at a time";

        ::raise(SIGHUP);
        EXPECT_EVENTUALLY_EQ(seen, QList<int>({SIGHUP}));
        ::raise(SIGTERM);
        EXPECT_EVENTUALLY_EQ(seen, QList<int>({SIGHUP, SIGTERM}));
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the former handler is back";
}

} // namespace
