// A save killed at any moment (SIGKILL, the session ending, a crash) must
// leave a project file that opens: the old one or the new one, never a
// mixture or a stump.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "page/CPageCollection.h"
#include "page/IPageOwner.h"
#include "FaultSupport.h"

namespace {

struct Opened {
    bool ok = false;
    int pages = 0;
    int photos = 0;
};

Opened OpenProject(const QString &file)
{
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList photos;
    Opened opened;
    opened.ok = project.Open(&pages, file, &photos);
    opened.pages = pages.Count();
    opened.photos = photos.PhotoCount();
    return opened;
}

// The child: opens the album, says so on ready, and saves it over and over,
// one photo more or less each time, until it is killed. Exits with 2 when a
// save fails.
[[noreturn]] void SaveForever(const QString &file, int photos, int ready)
{
    CKestrineProject project;
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    CPlainPhotoList list;
    if (!project.Open(&pages, file, &list))
        _exit(3);
    if (write(ready, "r", 1) != 1)
        _exit(4);
    const QString extra = list.PhotoAt(0);
    for (;;) {
        if (list.PhotoCount() == photos)
            list.AddPhoto(extra);
        else
            list.paths.removeLast();
        if (!project.Save(&list, &pages))
            _exit(2);
    }
}

} // namespace

TEST(InterruptedSave, KilledAtAnyMomentLeavesTheOldOrTheNewProject)
{
    constexpr int kPages = 1500;
    constexpr int kPhotos = 40;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qint64 saveTime = 0; // milliseconds
    const QString file = WriteAlbum(dir.path(), QStringLiteral("Large"), kPages, kPhotos);
    {
        // Written once in the program's own form first.
        CKestrineProject project;
        CPlainPageOwner owner;
        CPageCollection pages(&owner);
        CPlainPhotoList photos;
        ASSERT_TRUE(project.Open(&pages, file, &photos));
        ASSERT_EQ(pages.Count(), kPages);
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(project.Save(&photos, &pages)) << qPrintable(project.ErrorString());
        saveTime = std::max<qint64>(timer.elapsed(), 1);
    }
    const qint64 size = QFileInfo(file).size();
    ASSERT_GT(size, 1 << 20) << "the project should take a while to write";

    QRandomGenerator random(20240611);
    constexpr int kRounds = 20;
    int newer = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(file, kPhotos, ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the saving child could not open the project";
        close(ready[0]);
        close(ready[1]);
        // Within the first few saves, cut at a different moment each time.
        usleep(useconds_t(random.bounded(saveTime * 3000)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself with " << WEXITSTATUS(status);

        const Opened opened = OpenProject(file);
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(opened.pages, kPages);
        EXPECT_TRUE(opened.photos == kPhotos || opened.photos == kPhotos + 1) << opened.photos;
        newer += opened.photos == kPhotos + 1 ? 1 : 0;
    }
    // The kills fell on both sides of a finished save.
    EXPECT_GT(newer, 0);
    EXPECT_LT(newer, kRounds);
}
