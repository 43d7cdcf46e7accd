/*
 * Finds the readable photos below a folder, sorts them by capture time and turns a list of photos
 * into filled pages. PhotosInFolder tests each file with IsReadablePhoto and hands the survivors
 * to InCaptureOrder. AddPages takes paths in the order given, passes their stored sizes to the
 * planner and uses the indexes it gets back to set each panel's photo.
 */
#include "page/AlbumFill.h"

#include <algorithm>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "photos/PhotoMetadata.h"
#include "publish/files/FileHelpers.h"

namespace AlbumFill {

namespace {

// The size the panels see: as stored.
QSize StoredSize(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return QSize();
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    return reader.size();
}

} // namespace

bool IsReadablePhoto(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return false;
    QImageReader reader(&file);
    return reader.canRead();
}

QStringList InCaptureOrder(const QStringList &paths)
{
    struct Dated {
        QDateTime taken;
        QString path;
    };
    std::vector<Dated> dated;
    // Each capture time is looked up once here, not on every comparison during the sort.
    dated.reserve(size_t(paths.size()));
    for (const QString &path : paths)
        dated.push_back({PhotoMetadata::CaptureTime(path), path});
    std::stable_sort(dated.begin(), dated.end(), [](const Dated &a, const Dated &b) {
        if (a.taken != b.taken)
            return a.taken < b.taken;
        return a.path < b.path;
    });
    QStringList ordered;
    for (const Dated &entry : dated)
        ordered.append(entry.path);
    return ordered;
}

QStringList PhotosInFolder(const QString &folder, const std::function<bool()> &stopped)
{
    QStringList photos;
    // Files and folders that are links are left alone: a link back up the
    // tree would never end, one elsewhere is not the folder's.
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Stopping only ends the walk: the photos found so far are still sorted and returned.
        if (stopped && stopped())
            break;
        const QString path = it.next();
        if (IsReadablePhoto(path))
            photos.append(path);
    }
    return InCaptureOrder(photos);
}

QList<CPageItem *> AddPages(const QStringList &photos, const CPagePlacement &placement,
                            const std::function<CPageItem *(const CLayout &)> &makePage)
{
    // Must stay parallel to photos, one entry each even when a size can't be read, because the
    // plan refers to photos by index.
    QList<QSize> sizes;
    sizes.reserve(photos.size());
    for (const QString &photo : photos)
        sizes.append(StoredSize(photo));
    QList<CPageItem *> made;
    for (const CPlannedPage &planned : LayoutPlanner::Plan(LayoutPlanner::ConfiguredLayouts(), sizes, placement)) {
        CPageItem *page = makePage(*planned.layout);
        if (!page)
            break;
        const auto &panels = page->Layout().Panels();
        // Stops at the shorter of the two lists. A negative index leaves its panel without a
        // photo: {4, -1} puts photos[4] in panel 0 and nothing in panel 1.
        for (int k = 0; k < int(panels.size()) && k < planned.photos.size(); ++k) {
            if (planned.photos[k] >= 0)
                panels[size_t(k)]->SetPhoto(photos[planned.photos[k]]);
        }
        page->SetUseCanvasDirectly(false);
        made.append(page);
    }
    return made;
}

} // namespace AlbumFill
