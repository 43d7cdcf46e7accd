#pragma once

// Keeps the recovery copy (CRecoveryCopy) of the open project up to date
// while it has unsaved changes: a change is written once changes have
// stopped for a moment (QuietMs), and never later than LatestMs after the
// first change not yet written, so a crash loses at most the last few
// seconds. It looks at the project's Revision() every PollMs; all of it
// runs on the user-interface thread.
//
// The window removes the copy on a successful save and a normal exit
// (Discard); a project that is no longer modified (an undo back to where
// it was saved) loses its copy too.

#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class CKestrineProject;
class IPageList;
class IPhotoList;

class CRecoveryKeeper final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 500;
    static constexpr int kQuietMs = 2000;
    // With the poll, a change is on disk within 10 seconds.
    static constexpr int kLatestMs = 9000;

    // The lists are those the project is saved from; mayWrite says whether
    // the lists and the project may be read now (not while a project is
    // being opened on a worker). Starts watching at once.
    CRecoveryKeeper(CKestrineProject &project, const IPhotoList &photos, IPageList &pages,
                    std::function<bool()> mayWrite, QObject *parent = nullptr);

    // Writes the copy now when the project has unwritten changes; true
    // when the copy is up to date afterwards.
    bool WriteNow();
    // Removes the copy of the open project (after a save, on exit, or when
    // the user declined it) and forgets unwritten changes up to now.
    void Discard();
    // Stops watching (the window is closing).
    void Stop();

    // The copy's path for the open project; empty when none is open.
    QString CopyPath() const;
    // Changes the timing (tests shorten it).
    void SetTiming(int pollMs, int quietMs, int latestMs);

signals:
    // A copy was written for projectFile.
    void copyWritten(const QString &projectFile);

private:
    void Poll();

    CKestrineProject &m_project;
    const IPhotoList &m_photos;
    IPageList &m_pages;
    std::function<bool()> m_mayWrite;
    QTimer m_timer;
    int m_quietMs = kQuietMs;
    int m_latestMs = kLatestMs;

    quint64 m_seenRevision = 0;    // the revision at the last poll
    quint64 m_writtenRevision = 0; // the revision the copy holds
    QString m_writtenFor;          // the project file of the copy on disk
    bool m_pending = false;        // changes since the copy was written
    QElapsedTimer m_sinceFirstChange;
    QElapsedTimer m_sinceLastChange;
};
