// A save killed at any moment (SIGKILL, the session ending, a crash) must
// leave a project file that opens: the old one or the new one, never a
// mixture or a stump.

#include <poll.h>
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

// The child: opens the album, says so on ready, and saves it over and
// over with one photo more each time, telling each finished save on saved,
// until it is killed. Exits with 2 when a save fails.
[[noreturn]] void SaveForever(const QString &file, int ready, int saved)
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
        list.AddPhoto(extra);
        if (!project.Save(&list, &pages))
            _exit(2);
        if (write(saved, "s", 1) != 1)
            _exit(4);
    }
}

// Reads one byte from fd, waiting at most timeoutMs.
bool ReadByte(int fd, int timeoutMs)
{
    pollfd wait{fd, POLLIN, 0};
    char byte = 0;
    return poll(&wait, 1, timeoutMs) == 1 && read(fd, &byte, 1) == 1;
}

// Counts the bytes left in a pipe whose writers are gone.
int CountToEnd(int fd)
{
    int count = 0;
    char buffer[64];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        count += int(n);
    return count;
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
    constexpr int kHangMs = 60000;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        int saved[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(saved), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            close(saved[0]);
            SaveForever(file, ready[1], saved[1]);
        }
        close(ready[1]);
        close(saved[1]);
        ASSERT_TRUE(ReadByte(ready[0], kHangMs)) << "the saving child could not open the project";
        close(ready[0]);
        // Every other round lets one save finish first, so that a
        // replaced file is opened too; then the cut falls at a different
        // moment of the next saves each time.
        const int waited = round % 2;
        for (int i = 0; i < waited; ++i)
            ASSERT_TRUE(ReadByte(saved[0], kHangMs)) << "the saving child finished no save";
        usleep(useconds_t(random.bounded(saveTime * 2000)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself with " << WEXITSTATUS(status);
        const int finished = waited + CountToEnd(saved[0]);
        close(saved[0]);

        // The project after the last save it told of, or the one after it
        // (renamed into place just before the kill, not yet told).
        const Opened opened = OpenProject(file);
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(opened.pages, kPages);
        EXPECT_TRUE(opened.photos == kPhotos + finished || opened.photos == kPhotos + finished + 1)
            << opened.photos << " photos after " << finished << " finished saves";
        // The next round starts again from the album it first had.
        if (opened.photos != kPhotos) {
            CKestrineProject project;
            CPlainPageOwner owner;
            CPageCollection pages(&owner);
            CPlainPhotoList photos;
            ASSERT_TRUE(project.Open(&pages, file, &photos));
            photos.paths = photos.paths.mid(0, kPhotos);
            ASSERT_TRUE(project.Save(&photos, &pages));
        }
    }
}
