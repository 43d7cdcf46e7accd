#pragma once

// The claim of one publish run on its output folder: an advisory lock
// (flock) on the folder itself, held while the run writes there and let go
// when the object goes (or the process ends, however it ends). A second run
// on the same folder, in this process or another, does not get it and is
// refused rather than made to wait: it would only replace what the first
// one is writing, and the window's publish runs on the interface thread,
// which must not block on a run it cannot show.
//
// The lock leaves nothing in the folder. On a file system without flock
// (some network shares) it is not taken and the run goes on as before.

#include <QString>

class COutputLock {
public:
    COutputLock() = default;
    ~COutputLock() { Unlock(); }
    COutputLock(const COutputLock &) = delete;
    COutputLock &operator=(const COutputLock &) = delete;

    // Takes the lock on folder without waiting. False only when another run
    // holds it, with the reason in ErrorString(); true also when the folder
    // cannot be opened or locked at all (the run's own writes then fail or
    // go through as they would).
    bool TryLock(const QString &folder);
    void Unlock();
    bool IsLocked() const { return m_fd >= 0; }
    QString ErrorString() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};
