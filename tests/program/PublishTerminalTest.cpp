// `pagora publish` on a terminal: the one progress line that updates in
// place, and Ctrl+C typed while the pages render. The program runs on a
// pseudo-terminal of the test's own, as a shell would start it.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/support/CopyFolder.h"

namespace {

// Bounds a hang only; a run takes seconds.
constexpr int kHangMs = 120000;

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program on a pseudo-terminal: its stdin and stdout are the terminal,
// which is its controlling terminal, so a typed Ctrl+C reaches it as the
// terminal's interrupt; stderr goes to a file. Output processing and echo
// are off, so the output arrives byte for byte as written.
class CTerminalRun {
public:
    CTerminalRun(const QStringList &args, const QProcessEnvironment &env, const QString &errFile)
        : m_errFile(errFile)
    {
        // Everything the child needs is made before fork(): after it, only
        // async-signal-safe calls.
        std::vector<QByteArray> strings{QByteArray(PAGORA_EXE)};
        for (const QString &arg : args)
            strings.push_back(arg.toUtf8());
        std::vector<QByteArray> environment;
        for (const QString &entry : env.toStringList())
            environment.push_back(entry.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (QByteArray &s : environment)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        const QByteArray errPath = QFile::encodeName(errFile);

        int slave = -1;
        struct winsize size = {24, 80, 0, 0};
        if (openpty(&m_master, &slave, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            return;
        }
        struct termios mode = {};
        tcgetattr(slave, &mode);
        mode.c_oflag &= ~OPOST;
        mode.c_lflag &= ~(ECHO | ECHOCTL);
        tcsetattr(slave, TCSANOW, &mode);

        m_pid = fork();
        if (m_pid == 0) {
            ::close(m_master);
            const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (login_tty(slave) != 0 || err < 0 || dup2(err, STDERR_FILENO) < 0)
                _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        ::close(slave);
        if (m_pid < 0)
            ADD_FAILURE() << "fork: " << std::strerror(errno);
    }

    ~CTerminalRun()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Reap();
        }
        if (m_master >= 0)
            ::close(m_master);
    }

    // Reads the terminal until done(output) holds or the program closed it;
    // false when it did not hold.
    bool ReadUntil(const std::function<bool(const QByteArray &)> &done)
    {
        const QDeadlineTimer deadline(kHangMs);
        while (m_master >= 0 && !done(output)) {
            struct pollfd ready = {m_master, POLLIN, 0};
            const int n = ::poll(&ready, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ADD_FAILURE() << "no output for " << kHangMs << " ms; so far: " << output.constData();
                return false;
            }
            char buffer[4096];
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got > 0) {
                output.append(buffer, got);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                // EIO: every end of the terminal on the program's side is closed.
                ::close(m_master);
                m_master = -1;
            }
        }
        return done(output);
    }

    // Types text on the terminal's keyboard.
    void Type(const char *text) { ASSERT_EQ(::write(m_master, text, std::strlen(text)), ssize_t(std::strlen(text))); }

    // Reads to the end and waits for the program; its exit code, or -1
    // when a signal ended it.
    int Finish()
    {
        ReadUntil([](const QByteArray &) { return false; });
        if (m_pid <= 0)
            return -1;
        if (m_master >= 0)
            ::kill(m_pid, SIGKILL); // hung: the failure is recorded already
        const int status = Reap();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QString Errors() const { return QString::fromUtf8(ReadFile(m_errFile)); }

    QByteArray output;

private:
    int Reap()
    {
        int status = 0;
        if (m_pid <= 0)
            return status;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

    QString m_errFile;
    int m_master = -1;
    pid_t m_pid = -1;
};

// "pagora publish: ..." lines of stderr (Qt may warn about the environment
// on lines of its own).
QStringList OwnErrorLines(const QString &err)
{
    return err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^pagora publish: ")));
}

class PublishTerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid() && temp.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        out = work.path() + QStringLiteral("/out/");
    }

    // The two-page test album, with pageCount pages of the given size (each
    // page the first page of the original).
    QString Album(int pageCount, const QSize &pageSize)
    {
        const QString from = QStringLiteral(PAGORA_TEST_DATA "/publish/two_page_album/");
        const QString album = work.path() + QStringLiteral("/Album/");
        for (const char *sub : {"Photos/Trip", "Pages", "Publish"})
            QDir().mkpath(album + QLatin1String(sub));
        for (const char *photo : {"a.jpg", "b.jpg"})
            EXPECT_TRUE(QFile::copy(from + QStringLiteral("Photos/Trip/") + QLatin1String(photo),
                                    album + QStringLiteral("Photos/Trip/") + QLatin1String(photo)));
        QString xml = QString::fromUtf8(ReadFile(from + QStringLiteral("Album.kst")));
        xml.replace(QStringLiteral("PageWidth=\"400\" PageHeight=\"300\""),
                    QStringLiteral("PageWidth=\"%1\" PageHeight=\"%2\"")
                        .arg(pageSize.width())
                        .arg(pageSize.height()));
        const qsizetype first = xml.indexOf(QStringLiteral("<Page "));
        const qsizetype end = xml.indexOf(QStringLiteral("</Pages>"));
        const QString page = xml.mid(first, xml.indexOf(QStringLiteral("</Page>")) + 7 - first);
        QString pages;
        for (int i = 1; i <= pageCount; ++i)
            pages += QString(page).replace(QStringLiteral("Pages\\1.pag"), QStringLiteral("Pages\\%1.pag").arg(i))
                     + QLatin1Char('\n');
        xml.replace(first, end - first, pages);
        QFile file(album + QStringLiteral("Album.kst"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(xml.toUtf8()) > 0);
        return file.fileName();
    }

    QTemporaryDir work;
    QTemporaryDir temp;
    QProcessEnvironment env;
    QString out;
};

TEST_F(PublishTerminalTest, ProgressIsOneUpdatingLineOnATerminalAndALineEachOtherwise)
{
    const QStringList args{QStringLiteral("publish"), Album(6, QSize(800, 600)), QStringLiteral("--type"),
                           QStringLiteral("plain"), QStringLiteral("--out"), out};
    const QString product = QStringLiteral("Published: ") + out + QStringLiteral("Plain/Images/\n");

    {
        SCOPED_TRACE("terminal");
        CTerminalRun run(args, env, work.path() + QStringLiteral("/err.txt"));
        ASSERT_EQ(run.Finish(), 0) << qPrintable(run.Errors());
        // Every update returns to the start of the line and rewrites it; the
        // line ends once, at 100 %, before the result is named.
        const QList<QByteArray> lines = run.output.split('\n');
        ASSERT_EQ(lines.size(), 3) << run.output.constData();
        EXPECT_EQ(lines[1] + '\n', product.toUtf8());
        EXPECT_TRUE(lines[2].isEmpty());
        const QByteArray progress = lines[0];
        ASSERT_TRUE(progress.startsWith("\rPublishing 6 pages:   0%")) << progress.constData();
        EXPECT_TRUE(progress.endsWith("\rPublishing 6 pages: 100%")) << progress.constData();
        const QRegularExpression update(QStringLiteral("^Publishing 6 pages: ([ \\d]{2}\\d)%$"));
        int last = -1;
        for (const QByteArray &shown : progress.mid(1).split('\r')) {
            const QRegularExpressionMatch match = update.match(QString::fromUtf8(shown));
            ASSERT_TRUE(match.hasMatch()) << shown.constData();
            EXPECT_GE(match.captured(1).trimmed().toInt(), last);
            last = match.captured(1).trimmed().toInt();
        }
    }
    {
        SCOPED_TRACE("pipe");
        QDir(out).removeRecursively();
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PAGORA_EXE), args);
        ASSERT_TRUE(process.waitForFinished(kHangMs));
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QByteArray output = process.readAllStandardOutput();
        EXPECT_FALSE(output.contains('\r'));
        EXPECT_TRUE(output.startsWith("Publishing 6 pages: 0%\n")) << output.constData();
        EXPECT_TRUE(output.endsWith("Publishing 6 pages: 100%\n" + product.toUtf8())) << output.constData();
    }
}

TEST_F(PublishTerminalTest, CtrlCWhileThePagesRenderStopsAndRemovesTheTemporaryFiles)
{
    // Enough large pages that the rendering is still going when Ctrl+C
    // arrives, on any number of cores (one page per core at a time).
    const int pageCount = 20 * qMax(2, QThread::idealThreadCount());
    const QString project = Album(pageCount, QSize(2000, 1500));
    const QRegularExpression percent(QStringLiteral("pages: +(\\d+)%"));

    for (const char *type : {"html", "exe"}) {
        SCOPED_TRACE(type);
        QDir(out).removeRecursively();
        CTerminalRun run({QStringLiteral("publish"), project, QStringLiteral("--type"), QLatin1String(type),
                          QStringLiteral("--out"), out},
                         env, work.path() + QStringLiteral("/err.txt"));
        // Interrupted once some pages are done.
        int shown = 0;
        ASSERT_TRUE(run.ReadUntil([&](const QByteArray &output) {
            QRegularExpressionMatchIterator it = percent.globalMatch(QString::fromUtf8(output));
            while (it.hasNext())
                shown = it.next().captured(1).toInt();
            return shown > 0;
        }));
        ASSERT_LT(shown, 100) << "the album rendered before it could be interrupted";
        run.Type("\x03");
        const int status = run.Finish();

        EXPECT_EQ(status, 1) << "exit code, or -1 for the signal ending the program; "
                             << qPrintable(run.Errors());
        EXPECT_EQ(OwnErrorLines(run.Errors()), QStringList{QStringLiteral("pagora publish: publishing was cancelled")})
            << qPrintable(run.Errors());
        EXPECT_FALSE(run.output.contains("Published"));
        EXPECT_EQ(FilesBelow(temp.path()), QStringList()) << "temporary files were left";

        // Only finished page images are left: the pages written when Ctrl+C
        // came, and none of the viewer's files or the program.
        const QStringList files = FilesBelow(out);
        if (QLatin1String(type) == QLatin1String("exe")) {
            EXPECT_EQ(files, QStringList());
            continue;
        }
        // Each page's image, with its strip thumbnail and larger copy.
        const QRegularExpression pageImage(QStringLiteral("^HTML/Images/((thumbs|2x)/)?(\\d+)\\.jpg$"));
        int pages = 0;
        for (const QString &file : files) {
            SCOPED_TRACE(qPrintable(file));
            const QRegularExpressionMatch match = pageImage.match(file);
            ASSERT_TRUE(match.hasMatch());
            EXPECT_LE(match.captured(3).toInt(), pageCount);
            pages += match.captured(1).isEmpty() ? 1 : 0;
            const QByteArray jpeg = ReadFile(out + file);
            EXPECT_TRUE(jpeg.startsWith("\xFF\xD8") && jpeg.endsWith("\xFF\xD9")) << "a page cut short";
        }
        EXPECT_GE(pages, shown * pageCount / 100);
        EXPECT_LT(pages, pageCount);
    }
}

} // namespace
