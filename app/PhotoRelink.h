#pragma once

// Photos a project names that are no longer where it says: the moved or
// renamed folder of an album. They are never dropped from the project; the
// window lists them once after opening and offers to look for them in a
// folder the user picks. These are the parts of that without a window.
//
// Free of threads: MissingPhotos runs on the worker that opens a project,
// the search on the user-interface thread; both only read the disk.

#include <QHash>
#include <QString>
#include <QStringList>

class CKestrineProject;

namespace photorelink {

// The paths of paths that name no regular file (one stat each, no reading),
// each once, in the order of first appearance. Empty paths are skipped.
QStringList MissingPhotos(const QStringList &paths);

// Looks for the missing photos in folder and its subfolders by file name.
// Symbolic links are neither followed into folders nor taken as photos.
// Where several files carry one name, the first found in a folder with the
// name of the missing photo's folder wins, otherwise the first in path
// order. The walk stops once every missing photo has a file in a folder of
// its own folder's name. Returns missing path -> found path for those found.
QHash<QString, QString> FindByFileName(const QStringList &missing, const QString &folder);

// How many missing photos the message names before "and N more".
inline constexpr int kListedMissingPhotos = 20;

// The message listing missing photos: the count, the first few by folder and
// file name, and how many more there are.
QString MissingPhotosText(const QStringList &missing, int listed = kListedMissingPhotos);

// Puts the photo found for a missing one back into the project; returns the
// path the project now knows the photo by, or empty when found is no
// regular file. A photo that lived under the project's Photos/ folder is
// copied back to its place there, so the album keeps its own copy and its
// path is unchanged; a photo kept outside the album, or one whose place
// cannot be written safely (it would land outside the project folder as
// resolved on disk, or something is in the way), takes the found path.
// Marks the project modified when the photo is relinked.
QString Relink(CKestrineProject &project, const QString &missing, const QString &found);

} // namespace photorelink
