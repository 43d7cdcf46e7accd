#pragma once

// What a camera or a phone says about a photo in its EXIF block, read with
// exiv2: the orientation the pixels are stored in, when the photo was taken,
// and the small preview image cameras embed. Files are opened as regular
// files only, and only as much of a JPEG as its header needs is read.
//
// Safe on any thread.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

namespace PhotoMetadata {

struct CFacts {
    // EXIF orientation, 1 (stored upright) to 8; 1 when the photo has none.
    int orientation = 1;
    // EXIF DateTimeOriginal as local time; invalid when the photo has none.
    QDateTime taken;
    // The embedded preview (EXIF thumbnail), as stored; null when absent.
    QImage thumbnail;
};

// The facts of the photo at path; defaults for a file without EXIF or one
// that is not a photo exiv2 knows.
CFacts Read(const QString &path, bool withThumbnail = false);

// The facts of a photo held in memory.
CFacts ReadBytes(const QByteArray &bytes, bool withThumbnail = false);

// When the photo was taken: DateTimeOriginal, else the file's modification
// time (invalid only for a file that does not exist).
QDateTime CaptureTime(const QString &path);

// The JPEG bytes with the EXIF block of from (if any) in place of their
// own, its orientation set to 1 and its embedded thumbnail removed: for a
// copy whose pixels were turned upright. jpeg unchanged when from has no
// EXIF; empty when the bytes could not be rewritten.
QByteArray WithUprightExif(const QByteArray &jpeg, const QByteArray &from);

} // namespace PhotoMetadata
