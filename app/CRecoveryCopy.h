#pragma once

// The recovery copy of a project with unsaved changes: the project file as
// it would be saved now (CKestrineProject::ToXml with XmlFor::Recovery),
// kept where a crash cannot take it, so that the next open of the project
// can offer the changes back.
//
// Where the copies live: one folder of the program's own, the user's state
// folder (QStandardPaths::AppLocalDataLocation) + "/Recovery", one file per
// project named by a hash of the project file's canonical path. Not a
// hidden folder inside the album: an album on a read-only medium or in a
// folder the user may not write to still gets its copy, a copied or zipped
// album does not carry a stale copy along, and a project reached through a
// symlinked folder finds the same copy as through its real path. The copy
// stores paths inside the album as "$(ProjectDirectory)..." like the
// project file, and is read as if it were the project file, so it needs no
// place beside the album. Pages are written to be drawn anew from their
// photos, so a copy needs no snapshot files of its own.
//
// The copy is written to a fresh temporary file in the folder and renamed
// over the old one: a file or symlink that someone placed at the copy's
// path is replaced, never written through.
//
// Used on the user-interface thread; holds no shared state.

#include <QByteArray>
#include <QDateTime>
#include <QString>

class CRecoveryCopy {
public:
    // The copy of the project file at projectFile, in folder (empty: the
    // default folder).
    explicit CRecoveryCopy(const QString &projectFile, const QString &folder = QString());

    // The user's state folder + "/Recovery"; empty when there is none.
    static QString DefaultFolder();

    // Where the copy is; empty when there is no folder for copies.
    const QString &Path() const { return m_path; }
    const QString &ProjectFile() const { return m_projectFile; }

    // Writes content as the copy, atomically. False (ErrorString() says
    // why) with the previous copy, if any, left as it was.
    bool Write(const QByteArray &content);

    enum class State {
        None,    // there is no copy
        Stale,   // the project file was written after the copy
        Newer,   // a readable copy newer than the project file
        Damaged, // a copy that is no project (ErrorString() says why)
    };
    // Looks at the copy: its time (Time()), its content (Content(), for
    // Newer) and whether it reads as a project.
    State Examine();
    QDateTime Time() const { return m_time; }
    const QByteArray &Content() const { return m_content; }

    // Removes the copy; true when none is left.
    bool Remove();

    const QString &ErrorString() const { return m_errorString; }

private:
    QString m_projectFile;
    QString m_path;
    QDateTime m_time;
    QByteArray m_content;
    QString m_errorString;
};
