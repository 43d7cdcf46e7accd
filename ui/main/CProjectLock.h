#pragma once

// Keeps two windows from editing one album: while a window has a project
// open it holds "<project file>.lock" beside it (the process id, host name
// and program name, as QLockFile writes them). A second window that opens
// the same project finds the lock and refuses with the holder named; a lock
// whose process is gone (a crash, kill -9) is stale and taken over.
//
// A project folder that takes no lock file (read-only media) is opened
// without one: nothing can be saved there anyway.

#include <memory>

#include <QString>

class QLockFile;

class CProjectLock {
public:
    CProjectLock();
    ~CProjectLock();
    CProjectLock(const CProjectLock &) = delete;
    CProjectLock &operator=(const CProjectLock &) = delete;

    // Takes the lock of projectFile. False when another live process holds
    // it; Holder() then says who.
    bool Acquire(const QString &projectFile);
    // Gives the lock up (nothing when none is held).
    void Release();
    bool Holds(const QString &projectFile) const;
    // "process <pid> on <host>" of the lock that stood in the way.
    const QString &Holder() const { return m_holder; }

    static QString LockPathOf(const QString &projectFile);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_projectFile;
    QString m_holder;
};
