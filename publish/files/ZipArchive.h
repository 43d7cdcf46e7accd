#pragma once

// Packing a folder into a zip archive (the payload of the EXE output).
//
// Entry names are relative paths in UTF-8 with '\' as separator, starting
// with the packed folder's own name; folder entries end with '\' and carry
// no data. Every folder gets exactly one entry, written before its contents,
// which follow in name order. Entries are deflated at level 9 with the zip64
// switch on and carry the source's last-write time in local DOS form.
//
// Every failed step is shown through ShowMessage with the caption "Error"
// and the failing step's name followed by the path, as the packer always
// did; the caller closes the archive and decides what to do with it.

#include <QDateTime>
#include <QString>

#include "publish/files/ZipHolder.h"

// Creates a new archive at path, replacing any file there. Null on failure
// (after the message "zipOpen64" + path).
ZipHandle OpenZip(const QString &path);

// Adds one entry named name with the content of path on disk (a folder gives
// an entry without data). Content is copied through a 4,096-byte buffer.
bool AddToZip(ZipHandle archive, const QString &name, const QString &path);

// Adds folder with everything below it; the entries start with the folder's
// own name.
bool AddFolderToZip(ZipHandle archive, const QString &folder);

// The recursive worker of AddFolderToZip: adds folder as prefix, then its
// entries matching pattern below prefix.
bool AddFolderContentsToZip(ZipHandle archive, const QString &prefix, const QString &folder,
                            const QString &pattern);

// A time in the packed DOS form (date in the high word, time in seconds / 2
// in the low word), taken as local time. Times before 1980 give 1980-01-01
// 00:00, times after 2107 the last representable second.
quint32 ToDosDateTime(const QDateTime &time);

// The caption of the archive messages.
inline const QString kZipMessageCaption = QStringLiteral("Error");
