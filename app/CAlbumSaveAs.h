#pragma once

// Save As: the open album as it is now (unsaved changes included) written
// into a new folder, with its own copies of the photos and page snapshots
// it uses, so that the window can go on there. The album it comes from is
// not written to.
//
// Where it goes: the user names a project file; the album's folder is the
// folder of that file when it is an empty folder of the album's name (one
// the user just made for it), otherwise a new folder of that name beside
// the file, as the New Project dialog makes it. The folder must not lie
// inside the open album and must be new or empty.
//
// What is copied: every file the project file names inside the album's
// folder ("$(ProjectDirectory)..." values: the photos of the photo list and
// of the panels, turned copies, page snapshots), each to the same place in
// the new folder. Only regular files inside the album are copied: a link
// (or a path that leads out of the album through one) is left behind and
// named in NotCopied(), so a link planted in an album never makes its
// target part of the copy. Photos the album names outside its folder stay
// where they are and are named as they are. The new project file is
// written last; pages are marked to be drawn anew from their photos, so a
// page snapshot that was behind the canvas costs nothing.
//
// A failure removes what the copy made and leaves ErrorString(). Runs on
// the user-interface thread (the lists are read).

#include <functional>

#include <QString>
#include <QStringList>

class CKestrineProject;
class IPageList;
class IPhotoList;

class CAlbumSaveAs {
public:
    explicit CAlbumSaveAs(const CKestrineProject &project);

    // The project file the user named (".kst" added when missing). False,
    // with ErrorString() for the user, when the album cannot go there.
    bool SetTarget(const QString &projectFile);
    // Where the album goes, once SetTarget took it.
    const QString &Folder() const { return m_folder; }
    const QString &Name() const { return m_name; }
    const QString &ProjectFile() const { return m_projectFile; }

    // Called before each file with the files done and the files in all;
    // returning false cancels the copy (ErrorString() empty then).
    using Progress = std::function<bool(int done, int total)>;
    // Writes the album from the lists. False, with nothing of it left,
    // when it fails or is cancelled.
    bool Write(const IPhotoList &photos, IPageList &pages, const Progress &progress = {});

    // Files of the album that were not copied (links, files that are
    // gone), as the album named them.
    const QStringList &NotCopied() const { return m_notCopied; }
    const QString &ErrorString() const { return m_errorString; }

private:
    bool Fail(const QString &reason);
    void RemoveWhatWasMade();

    const CKestrineProject &m_project;
    QString m_folder; // ends with '/'
    QString m_name;
    QString m_projectFile;
    bool m_folderExisted = false;
    QStringList m_notCopied;
    QString m_errorString;
};
