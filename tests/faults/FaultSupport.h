#pragma once

// Helpers of the fault tests: an album project written as the program
// writes it, a folder that cannot be written and a folder that is full.
//
// CI runs the tests as root, for whom permissions do not bite, so the
// unwritable folder is tried as an unprivileged user (the effective user is
// switched for the time of the operation). The full folder is a small tmpfs
// filled to the brim where the system lets the test mount one; elsewhere a
// file-size limit on this process stands in for it (SIGXFSZ ignored, so a
// write past the limit fails instead of killing the process). The tmpfs
// case is skipped, with the reason, where mounting is refused; the
// file-size limit case runs everywhere.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "page/IPageOwner.h"
#include "page/IWidgetCanvas.h"
#include "publish/IResultOpener.h"
#include "publish/ITaskRunner.h"

inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "test_faults";
    static char *argv[] = {name, nullptr};
    // Never destroyed: an exit-time destructor would run after Qt's globals.
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

// A canvas of a fixed size, for pages drawn without a window.
class CFixedCanvas final : public IWidgetCanvas {
public:
    explicit CFixedCanvas(const QSize &size) : m_size(size) {}
    QSize ClientSize() const override { return m_size; }
    double LogicalDpiY() const override { return 96; }
    void Invalidate(bool) override {}
    void RedrawNow() override {}
    void SetCursor(Qt::CursorShape) override {}
    void XorOutline(const QRect &) override {}

private:
    QSize m_size;
};

class CCanvasOwner final : public CPlainPageOwner {
public:
    explicit CCanvasOwner(const QSize &canvasSize = QSize(320, 240), const QSize &thumbnail = QSize(80, 60))
        : canvas(canvasSize), m_thumbnail(thumbnail)
    {
    }
    IWidgetCanvas *Canvas() const override { return const_cast<CFixedCanvas *>(&canvas); }
    QSize ThumbnailSize() const override { return m_thumbnail; }
    CFixedCanvas canvas;

private:
    QSize m_thumbnail;
};

// Runs the publish task to its end on the calling thread, as the progress
// dialog does.
class CWaitingRunner final : public ITaskRunner {
public:
    void RunTask(ITaskable &task, TaskProgress &record) override
    {
        if (!task.Start())
            return;
        while (!task.QueryStatus(&record))
            QThread::msleep(2);
        task.Stop();
    }
};

// Opens nothing; remembers what it was asked to open.
class CNoOpener final : public IResultOpener {
public:
    void OpenResult(const QString &open, const QString &) override { opened.append(open); }
    QStringList opened;
};

inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Writes an album project folder as older versions leave it: name.kst
// (UTF-8) with the three subfolders, the photos as small JPEGs in
// Photos/Trip/, and the pages, each with two panels showing the photos in
// turn and one text note. Returns the project file's path.
inline QString WriteAlbum(const QString &folder, const QString &name, int pages, int photos)
{
    const QString root = folder + QLatin1Char('/') + name + QLatin1Char('/');
    for (const char *sub : {"Photos/Trip", "Pages", "Publish"})
        QDir().mkpath(root + QLatin1String(sub));
    QStringList photoPaths;
    for (int i = 0; i < photos; ++i) {
        QImage photo(48, 32, QImage::Format_RGB32);
        photo.fill(qRgb(40 + (i * 37) % 200, 90, 200 - (i * 53) % 180));
        const QString path = root + QStringLiteral("Photos/Trip/%1.jpg").arg(i + 1);
        EXPECT_TRUE(photo.save(path, "JPEG", 90));
        photoPaths.append(path);
    }
    QByteArray xml = "<?xml version=\"1.0\"?>\n<KestrineSolution>\n"
                     "<Project Name=\"" + name.toUtf8() + "\" PageWidth=\"320\" PageHeight=\"240\" "
                     "PanelMargin=\"4\" FrameSize=\"6\" BackgroundColor=\"4294967295\" "
                     "FrameColor=\"4278190335\" PublishLocation=\"$(ProjectDirectory)Publish\\\"/>\n<Pages>\n";
    for (int p = 0; p < pages; ++p) {
        xml += "<Page File=\"$(ProjectDirectory)Pages\\" + QByteArray::number(1000 + p) + ".pag\" Activate=\"false\" "
               "UseCanvasDirectly=\"false\" PageWidth=\"320\" PageHeight=\"240\" FrameColor=\"4278190335\" "
               "FrameSize=\"6\" BackgroundColor=\"4294967295\" PannelMargin=\"4\">\n<Layout ID=\"2\">\n";
        for (int k = 0; k < 2; ++k) {
            const QString photo = photoPaths.isEmpty() ? QString() : photoPaths[(p * 2 + k) % photos];
            const QByteArray stored = photo.isEmpty() ? QByteArray()
                                                      : "$(ProjectDirectory)" + photo.mid(root.size()).replace(
                                                            QLatin1Char('/'), QLatin1Char('\\')).toUtf8();
            xml += "<Panel l=\"" + QByteArray(k ? "0.5" : "0") + "\" t=\"0\" r=\"0.5\" b=\"1\" "
                   "lm=\"1\" tm=\"1\" rm=\"-1.5\" bm=\"-2\" PhotoFile=\"" + stored + "\"/>\n";
        }
        xml += "</Layout>\n<Widgets>\n<Widget Type=\"WidgetText\" Left=\"10\" Top=\"10\" Right=\"200\" "
               "Bottom=\"40\" ForeColor=\"4278190080\" Text=\"Page " + QByteArray::number(p + 1) + "\" "
               "FontName=\"Arial\" FontSize=\"14\" AlginStyle=\"1\" ST_VW=\"320\" ST_VH=\"240\" "
               "ST_WW=\"320\" ST_WH=\"240\"/>\n</Widgets>\n</Page>\n";
    }
    xml += "</Pages>\n<Images>\n";
    for (const QString &photo : photoPaths)
        xml += "<Image Source=\"$(ProjectDirectory)" + photo.mid(root.size()).replace(QLatin1Char('/'), QLatin1Char('\\')).toUtf8() + "\"/>\n";
    xml += "</Images>\n</KestrineSolution>\n";
    const QString file = root + name + QStringLiteral(".kst");
    EXPECT_TRUE(WriteFile(file, xml));
    return file;
}

// Every file below folder with its bytes, for "nothing changed" checks.
inline QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), ReadFile(path));
    }
    return files;
}

// While it lives, the process acts as the unprivileged user "nobody" if it
// runs as root; otherwise it changes nothing. Files the operation must read
// have to be readable by everyone then (see OpenToEveryone).
class CUnprivileged {
public:
    static constexpr uid_t kNobody = 65534;
    CUnprivileged()
    {
        if (geteuid() != 0)
            return;
        m_switched = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
        EXPECT_TRUE(m_switched) << "running as root, the test needs to act as another user (CAP_SETUID)";
    }
    ~CUnprivileged()
    {
        if (m_switched) {
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }
    CUnprivileged(const CUnprivileged &) = delete;
    CUnprivileged &operator=(const CUnprivileged &) = delete;

private:
    bool m_switched = false;
};

// Makes folder and everything below readable (and folders enterable) by
// every user, and the folders above it enterable, so that the unprivileged
// user sees the project.
inline void OpenToEveryone(const QString &folder)
{
    const auto folderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        QFile::setPermissions(entry.filePath(), entry.isDir() ? folderMode
                                                              : entry.permissions() | QFile::ReadGroup
                                                                    | QFile::ReadOther);
    }
    for (QDir up(folder); !up.isRoot(); up.cdUp())
        QFile::setPermissions(up.path(), QFileInfo(up.path()).permissions() | QFile::ExeOther | QFile::ReadOther);
}

// Takes every write permission from folder (not from what is inside).
inline void MakeReadOnly(const QString &folder)
{
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
}

// A folder in which writing runs out of room once Fill() was called, until
// Drain() or destruction.
class CFullFolder {
public:
    enum class Kind { Tmpfs, FileSizeLimit };

    // A tmpfs is mounted for Kind::Tmpfs; where that is refused the folder
    // is unusable and Unavailable() says why.
    explicit CFullFolder(Kind kind)
        : m_kind(kind)
    {
        EXPECT_TRUE(m_root.isValid());
        m_path = m_root.path() + QStringLiteral("/full/");
        QDir().mkpath(m_path);
        if (kind == Kind::Tmpfs) {
            m_mounted = ::mount("pagora-faults", QFile::encodeName(m_path).constData(), "tmpfs",
                                MS_NOSUID | MS_NODEV, "size=512k,mode=0755")
                        == 0;
            const int error = errno;
            if (!m_mounted)
                m_unavailable = std::string("mounting a tmpfs was refused: ") + std::strerror(error)
                                + (error == EPERM ? " (mounting needs CAP_SYS_ADMIN)" : "");
        }
    }
    ~CFullFolder()
    {
        Drain();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    CFullFolder(const CFullFolder &) = delete;
    CFullFolder &operator=(const CFullFolder &) = delete;

    // Why this kind of full folder cannot be made here; empty when it can.
    const std::string &Unavailable() const { return m_unavailable; }
    // Ends with '/'.
    const QString &Path() const { return m_path; }

    // From now on no write finds room.
    void Fill()
    {
        if (m_kind == Kind::Tmpfs) {
            QFile filler(m_path + QStringLiteral(".filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            // The last partial block, byte by byte.
            while (filler.write("x", 1) == 1 && filler.flush()) {
            }
            m_filler = filler.fileName();
        } else {
            m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &m_oldLimit), 0);
            struct rlimit tight = m_oldLimit;
            tight.rlim_cur = 256; // bytes: every file Pagora writes is longer
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
            m_limited = true;
        }
    }

    // Room again.
    void Drain()
    {
        if (!m_filler.isEmpty()) {
            QFile::remove(m_filler);
            m_filler.clear();
        }
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
            ::signal(SIGXFSZ, m_oldHandler);
            m_limited = false;
        }
    }

private:
    QTemporaryDir m_root;
    QString m_path;
    Kind m_kind;
    bool m_mounted = false;
    std::string m_unavailable;
    QString m_filler;
    bool m_limited = false;
    struct rlimit m_oldLimit {};
    sighandler_t m_oldHandler = SIG_DFL;
};

// Files outside the project that no operation may change: a folder beside
// it with a few files and a sub-folder, their bytes taken when made.
// Intact() compares them; tests check it at their end.
class CCanaries {
public:
    explicit CCanaries(const QString &folder)
        : m_folder(QDir::cleanPath(folder))
    {
        QDir().mkpath(m_folder + QStringLiteral("/sub"));
        QImage photo(16, 12, QImage::Format_RGB32);
        photo.fill(qRgb(200, 30, 30));
        EXPECT_TRUE(photo.save(m_folder + QStringLiteral("/canary.jpg"), "JPEG", 90));
        EXPECT_TRUE(photo.save(m_folder + QStringLiteral("/canary.png"), "PNG"));
        EXPECT_TRUE(WriteFile(m_folder + QStringLiteral("/canary.pag"), "not a page of anyone's"));
        EXPECT_TRUE(WriteFile(m_folder + QStringLiteral("/sub/canary.txt"), "keep me"));
        m_before = Snapshot(m_folder);
    }
    const QString &Folder() const { return m_folder; }
    QString File(const char *name) const { return m_folder + QLatin1Char('/') + QLatin1String(name); }
    bool Intact() const { return Snapshot(m_folder) == m_before; }

private:
    QString m_folder;
    QMap<QString, QByteArray> m_before;
};

// Runs call on a thread of its own and says whether it returned within
// limitMs. One that did not (a read blocked on a FIFO) is set free: each
// FIFO is opened for writing and closed again, which ends a blocked open
// or read with end-of-file, until the call returns; the test then fails
// instead of hanging.
template <typename Call>
bool FinishesPromptly(Call call, const QStringList &fifos, int limitMs = 5000)
{
    std::future<void> done = std::async(std::launch::async, std::move(call));
    if (done.wait_for(std::chrono::milliseconds(limitMs)) == std::future_status::ready) {
        done.get();
        return true;
    }
    for (int round = 0; round < 1000; ++round) {
        for (const QString &fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        if (done.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready)
            return false;
    }
    std::abort(); // still stuck: better a crash than a hang
}
