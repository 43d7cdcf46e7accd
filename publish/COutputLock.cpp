/*
 * Claims a folder by keeping a flocked descriptor in m_fd; closing that descriptor is what gives
 * the claim up.
 */
#include "publish/COutputLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>

bool COutputLock::TryLock(const QString &folder)
{
    // flock treats each open separately, so our own earlier lock on the same folder would refuse
    // this one.
    Unlock();
    m_error.clear();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        return true;
    }
    // Saved first because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK)
        return true;
    m_error = QStringLiteral("another publish is writing to %1; publish again when it has finished")
                  .arg(folder);
    return false;
}

void COutputLock::Unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
