// Sessions of the window program on a copy of the sample album, as the user
// lives them: an edit, the process killed outright, a new start that
// recovers the edit and saves it on exit; and the session ending (SIGTERM,
// SIGHUP), which saves as a normal exit does. The sessions are the window
// program's start-up and run driven from inside (recovery_session_child);
// the album is read back with `pagora info`.

#include <csignal>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/support/CopyFolder.h"

#if defined(PAGORA_RECOVERY_CHILD) && defined(PAGORA_SAMPLE_ALBUM)

namespace {

// Bounds a hang only; a loaded two-core machine starts a window in seconds.
constexpr int kHangMs = 90000;

class Session {
public:
    Session(const QString &mode, const QString &album, const QString &stateFolder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), stateFolder);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(PAGORA_RECOVERY_CHILD), {mode, album});
    }
    ~Session()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The rest of the first line of stdout starting with prefix; empty when
    // the session ended or hung first.
    QString WaitForLine(const QString &prefix)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines.append(line);
                if (line.startsWith(prefix))
                    return line.mid(prefix.size());
            }
            if (m_process.state() == QProcess::NotRunning || clock.elapsed() > kHangMs)
                return QString();
            m_process.waitForReadyRead(1000);
        }
    }
    // Waits for the end; true when the session exited (was not killed by a
    // signal) with code 0.
    bool ExitedCleanly()
    {
        if (!m_process.waitForFinished(kHangMs))
            return false;
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void Signal(int signal) { ::kill(pid_t(m_process.processId()), signal); }
    // Everything said so far, for failure messages.
    std::string Said() { return (m_lines.join(u'\n') + QString::fromUtf8(m_process.readAllStandardError())).toStdString(); }
    const QStringList &Lines() const { return m_lines; }

private:
    QProcess m_process;
    QStringList m_lines;
};

// The album's pages as the program reads them; -1 when it cannot.
int SavedPages(const QString &album)
{
    QProcess info;
    info.start(QStringLiteral(PAGORA_BIN_DIR "/pagora"), {QStringLiteral("info"), album});
    if (!info.waitForFinished(kHangMs) || info.exitCode() != 0)
        return -1;
    return int(QJsonDocument::fromJson(info.readAllStandardOutput())
                   .object()
                   .value(QStringLiteral("pages"))
                   .toArray()
                   .size());
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RecoverySession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        const QString source = QFileInfo(QStringLiteral(PAGORA_SAMPLE_ALBUM)).absolutePath();
        ASSERT_NO_FATAL_FAILURE(CopyAlbum(source, temp.path() + QStringLiteral("/Holiday")));
        album = temp.path() + QStringLiteral("/Holiday/Holiday.kst");
        state = temp.path() + QStringLiteral("/state");
        ASSERT_EQ(SavedPages(album), 4);
    }

    QTemporaryDir temp;
    QString album;
    QString state;
};

TEST_F(RecoverySession, EditSurvivesAKillAndIsSavedAfterTheNextStartRecoversIt)
{
    const QByteArray saved = ReadFile(album);
    QString copy;
    {
        Session editing(QStringLiteral("edit"), album, state);
        copy = editing.WaitForLine(QStringLiteral("copy "));
        ASSERT_FALSE(copy.isEmpty()) << editing.Said();
        editing.Signal(SIGKILL);
        EXPECT_FALSE(editing.ExitedCleanly());
    }
    EXPECT_TRUE(copy.startsWith(state + QLatin1Char('/'))) << copy.toStdString();
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(ReadFile(album), saved) << "the album itself was never written";

    Session recovering(QStringLiteral("recover"), album, state);
    ASSERT_TRUE(recovering.ExitedCleanly()) << recovering.Said();
    const QStringList prompts = recovering.Lines().filter(QRegularExpression(QStringLiteral("^prompt ")));
    ASSERT_EQ(prompts.size(), 1) << recovering.Said();
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("prompt Recover the unsaved changes of Holiday from ")))
        << recovering.Said();
    EXPECT_TRUE(recovering.Lines().contains(QStringLiteral("pages 5 modified 1"))) << recovering.Said();
    EXPECT_EQ(SavedPages(album), 5);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(RecoverySession, EndOfSessionSavesAsANormalExitDoes)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const int before = SavedPages(album);
        Session editing(QStringLiteral("edit"), album, state);
        const QString copy = editing.WaitForLine(QStringLiteral("copy "));
        ASSERT_FALSE(copy.isEmpty()) << editing.Said();
        editing.Signal(signal);
        EXPECT_TRUE(editing.ExitedCleanly()) << editing.Said();
        EXPECT_EQ(SavedPages(album), before + 1);
        EXPECT_FALSE(QFileInfo::exists(copy));
    }
}

} // namespace

#endif
