#pragma once

// An album from a pile of photos: the photos of a folder in the order they
// were taken, and new pages laid out for a run of photos (app/LayoutPlanner)
// with each photo in its panel, cropped about its centre when the page is
// first drawn. The window and `pagora new` make their pages their own way
// and hand them in through makePage.

#include <functional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "app/LayoutPlanner.h"

class CLayout;
class CPageItem;

namespace AlbumFill {

// Whether path is a regular file Qt reads as an image (header only).
bool IsReadablePhoto(const QString &path);

// Every photo Pagora reads in folder and the folders below it (regular
// files only; linked folders are not followed), oldest capture time first
// (EXIF DateTimeOriginal, else the file's time; equal times by path).
// stopped (if given) is asked between files and ends the search early.
QStringList PhotosInFolder(const QString &folder, const std::function<bool()> &stopped = {});

// paths in capture order (as above).
QStringList InCaptureOrder(const QStringList &paths);

// Adds pages for photos (paths, in order): plans them with the
// configuration's layouts for pages laid out as placement says, asks
// makePage for a new page with each planned layout (null stops), and puts
// the photos into its panels. The pages made, in order.
QList<CPageItem *> AddPages(const QStringList &photos, const CPagePlacement &placement,
                            const std::function<CPageItem *(const CLayout &)> &makePage);

} // namespace AlbumFill
