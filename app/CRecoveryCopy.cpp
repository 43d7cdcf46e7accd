#include "app/CRecoveryCopy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "app/CProjectFileReader.h"

namespace {

// A copy larger than this is no copy of ours (project files are a few
// megabytes at most).
constexpr qint64 kLargestCopy = qint64(256) * 1024 * 1024;

QString SystemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

QDateTime ModificationTime(const struct stat &info)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000
                                          + info.st_mtim.tv_nsec / 1000000);
}

} // namespace

CRecoveryCopy::CRecoveryCopy(const QString &projectFile, const QString &folder)
{
    const QFileInfo project(projectFile);
    m_projectFile = QDir::cleanPath(project.absoluteFilePath());
    // The same project reached through a symlinked folder finds the same
    // copy; a project file that is gone keeps the key of its written path.
    QString key = project.canonicalFilePath();
    if (key.isEmpty())
        key = m_projectFile;
    const QString where = folder.isEmpty() ? DefaultFolder() : QDir::cleanPath(folder);
    if (!where.isEmpty() && !m_projectFile.isEmpty()) {
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
        m_path = where + QLatin1Char('/') + QString::fromLatin1(hash.toHex().left(32))
                 + QStringLiteral(".kst");
    }
}

QString CRecoveryCopy::DefaultFolder()
{
    const QString state = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return state.isEmpty() ? QString() : QDir::cleanPath(state + QStringLiteral("/Recovery"));
}

bool CRecoveryCopy::Write(const QByteArray &content)
{
    if (m_path.isEmpty()) {
        m_errorString = QStringLiteral("there is no folder for recovery copies");
        return false;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_errorString = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    // QSaveFile would write through a symlink at the path to its target;
    // a fresh file of our own (made exclusively, readable by the user only)
    // renamed over the path replaces whatever stands there instead.
    QTemporaryFile temporary(folder + QStringLiteral("/.writing-XXXXXX.tmp"));
    if (!temporary.open()) {
        m_errorString = QStringLiteral("cannot write in %1: %2").arg(folder, temporary.errorString());
        return false;
    }
    if (temporary.write(content) != content.size() || !temporary.flush()
        || ::fsync(temporary.handle()) != 0) {
        m_errorString = QStringLiteral("cannot write %1: %2").arg(m_path, temporary.errorString());
        return false;
    }
    temporary.close();
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(m_path).constData())
        != 0) {
        m_errorString = QStringLiteral("cannot write %1: %2").arg(m_path, SystemError(errno));
        return false;
    }
    temporary.setAutoRemove(false);
    m_errorString.clear();
    return true;
}

CRecoveryCopy::State CRecoveryCopy::Examine()
{
    m_time = QDateTime();
    m_content.clear();
    m_errorString.clear();
    if (m_path.isEmpty())
        return State::None;

    // Only a regular file of our own is read: a symlink at the path is a
    // damaged copy, never followed.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return State::None;
        m_errorString = error == ELOOP
                            ? QStringLiteral("%1 is a symbolic link").arg(m_path)
                            : QStringLiteral("cannot read %1: %2").arg(m_path, SystemError(error));
        return State::Damaged;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_errorString = QStringLiteral("cannot read %1").arg(m_path);
        return State::Damaged;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_errorString = QStringLiteral("%1 is not a file").arg(m_path);
        return State::Damaged;
    }
    m_time = ModificationTime(info);

    const QDateTime projectTime = QFileInfo(m_projectFile).lastModified();
    if (projectTime.isValid() && m_time <= projectTime)
        return State::Stale;

    if (info.st_size > kLargestCopy) {
        m_errorString = QStringLiteral("%1 is too large for a project").arg(m_path);
        return State::Damaged;
    }
    const QByteArray content = file.readAll();
    CProjectFileReader reader;
    if (!reader.ReadFrom(m_projectFile, content, m_path)) {
        m_errorString = reader.ErrorString();
        return State::Damaged;
    }
    m_content = content;
    return State::Newer;
}

bool CRecoveryCopy::Remove()
{
    if (m_path.isEmpty())
        return true;
    // unlink removes a symlink itself, never its target.
    if (::unlink(QFile::encodeName(m_path).constData()) == 0 || errno == ENOENT) {
        m_errorString.clear();
        return true;
    }
    m_errorString = QStringLiteral("cannot remove %1: %2").arg(m_path, SystemError(errno));
    return false;
}
