#include "ui/main/CProjectLock.h"

#include <QFileInfo>
#include <QLockFile>

CProjectLock::CProjectLock() = default;

CProjectLock::~CProjectLock() = default;

QString CProjectLock::LockPathOf(const QString &projectFile)
{
    // One lock however the project is reached (a link, "..").
    const QFileInfo info(projectFile);
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical) + QStringLiteral(".lock");
}

bool CProjectLock::Holds(const QString &projectFile) const
{
    return m_lock && LockPathOf(projectFile) == LockPathOf(m_projectFile);
}

bool CProjectLock::Acquire(const QString &projectFile)
{
    m_holder.clear();
    if (Holds(projectFile))
        return true;
    auto lock = std::make_unique<QLockFile>(LockPathOf(projectFile));
    // Only a dead holder makes a lock stale, however old it is: an album
    // may stay open for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError) {
            // No lock can be made there (a read-only folder): open without.
            Release();
            m_projectFile = projectFile;
            return true;
        }
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock->getLockInfo(&pid, &host, &application))
            m_holder = QStringLiteral("process %1 on %2").arg(pid).arg(host);
        else
            m_holder = QStringLiteral("another program");
        return false;
    }
    Release();
    m_lock = std::move(lock);
    m_projectFile = projectFile;
    return true;
}

void CProjectLock::Release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_projectFile.clear();
}
