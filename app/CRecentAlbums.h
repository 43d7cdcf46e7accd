#pragma once

// The albums opened or saved most recently, newest first, at most
// kMaxAlbums of them, kept across runs in the user's settings folder
// (QStandardPaths::AppConfigLocation, ~/.config/Pagora/ unless
// XDG_CONFIG_HOME says otherwise) as a small XML file:
//
//   <RecentAlbums>
//     <Album Path="/home/ana/Albums/Trip/Trip.kst"/>
//   </RecentAlbums>
//
// The file is read as anything outside the program is: a regular file of
// bounded size, only absolute paths taken, repeats dropped; a damaged file
// reads as an empty list. Every change reads the file again first, so two
// windows add to one list, and writes it as a new file renamed over the
// old one.
//
// No widgets: the window builds its File > Recent menu from Albums().
// User-interface thread only.

#include <QString>
#include <QStringList>

class CRecentAlbums {
public:
    static constexpr int kMaxAlbums = 8;

    // The list kept in file (empty: DefaultFile()); Load() reads it.
    explicit CRecentAlbums(const QString &file = QString());

    // The user's settings folder + "/RecentAlbums.xml"; empty when there
    // is no such folder.
    static QString DefaultFile();
    const QString &File() const { return m_file; }

    // Reads the file. A missing file is an empty list; a damaged one too,
    // with false and ErrorString() saying why.
    bool Load();
    // The albums' project files, newest first.
    const QStringList &Albums() const { return m_albums; }

    // projectFile goes to the top (once), the oldest beyond kMaxAlbums
    // leave; written at once. False (ErrorString()) when the file cannot
    // be written; the list in memory has the change all the same.
    bool Add(const QString &projectFile);
    // Takes projectFile off the list and writes it.
    bool Remove(const QString &projectFile);

    const QString &ErrorString() const { return m_errorString; }

    // How a path is kept: absolute, "." and ".." folded.
    static QString Normalised(const QString &path);

private:
    bool Save();

    QString m_file;
    QStringList m_albums;
    QString m_errorString;
};
