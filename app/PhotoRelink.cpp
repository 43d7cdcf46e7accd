#include "app/PhotoRelink.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include "app/CKestrineProject.h"
#include "publish/files/FileHelpers.h"

namespace photorelink {

namespace {

QString FileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The name of the folder holding path; empty for a path without one.
QString FolderName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QString();
    const qsizetype before = path.lastIndexOf(QLatin1Char('/'), slash - 1);
    return path.mid(before + 1, slash - before - 1);
}

// target may be written as a new file: nothing is there (not even a
// dangling link), and the nearest folder of it that exists lies inside the
// project folder once links are resolved.
bool IsSafeNewFileInProject(const QString &target, const QString &projectFolder)
{
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink())
        return false;
    const QString root = QFileInfo(projectFolder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    QString folder = info.absolutePath();
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return false;
        folder = parent;
    }
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    return resolved == root || resolved.startsWith(root + QLatin1Char('/'));
}

} // namespace

QStringList MissingPhotos(const QStringList &paths)
{
    QStringList missing;
    QSet<QString> seen;
    seen.reserve(paths.size());
    for (const QString &path : paths) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        if (!QFileInfo(path).isFile())
            missing.append(path);
    }
    return missing;
}

QHash<QString, QString> FindByFileName(const QStringList &missing, const QString &folder)
{
    // Each wanted file name with the missing photos that carry it.
    QHash<QString, QStringList> wanted;
    for (const QString &path : missing) {
        const QString name = FileName(path);
        if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."))
            wanted[name].append(path);
    }
    // Per missing photo: the best file so far, and whether its folder name
    // matches (nothing found later can then beat it).
    struct Best {
        QString path;
        bool folderMatches = false;
    };
    QHash<QString, Best> best;
    qsizetype settled = 0;
    qsizetype wantedCount = 0;
    for (const QStringList &paths : wanted)
        wantedCount += paths.size();

    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (settled < wantedCount && it.hasNext()) {
        const QString found = it.next();
        const auto names = wanted.constFind(it.fileName());
        if (names == wanted.cend())
            continue;
        const QString foundFolder = FolderName(found);
        for (const QString &path : *names) {
            Best &b = best[path];
            if (b.folderMatches)
                continue;
            const bool matches = FolderName(path) == foundFolder;
            // Among equals the earlier path wins: the walk's order is the
            // file system's, not the name order.
            if (b.path.isEmpty() || matches || found < b.path) {
                b.path = found;
                b.folderMatches = matches;
                if (matches)
                    ++settled;
            }
        }
    }

    QHash<QString, QString> result;
    for (auto b = best.cbegin(); b != best.cend(); ++b)
        result.insert(b.key(), b->path);
    return result;
}

QString MissingPhotosText(const QStringList &missing, int listed)
{
    const qsizetype count = missing.size();
    QString text = count == 1 ? QStringLiteral("1 photo of this album is missing:")
                              : QStringLiteral("%1 photos of this album are missing:").arg(count);
    const qsizetype shown = std::min<qsizetype>(count, std::max(0, listed));
    for (qsizetype i = 0; i < shown; ++i) {
        const QString &path = missing.at(i);
        const QString folder = FolderName(path);
        text += QLatin1Char('\n') + (folder.isEmpty() ? FileName(path) : folder + QLatin1Char('/') + FileName(path));
    }
    if (count > shown)
        text += QStringLiteral("\nand %1 more").arg(count - shown);
    text += QStringLiteral("\n\nThey keep their places in the album. Choose Locate... to look for them "
                           "in a folder.");
    return text;
}

QString Relink(CKestrineProject &project, const QString &missing, const QString &found)
{
    const QFileInfo source(found);
    if (!source.isFile() || source.isSymLink())
        return QString();
    QString now = source.absoluteFilePath();
    const QString place = QDir::cleanPath(missing);
    const QString photos = project.PhotosFolder();
    if (!photos.isEmpty() && place.startsWith(photos) && place.size() > photos.size()
        && IsSafeNewFileInProject(place, project.ProjectFolder())
        && CopyFileTo(place, now, false))
        now = place;
    project.SetModified();
    return now;
}

} // namespace photorelink
