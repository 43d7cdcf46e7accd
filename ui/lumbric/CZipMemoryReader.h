#pragma once

// Reads the entries of a ZIP archive held in memory with minizip, through a
// bounds-checked in-memory stream. Used by the image store for the skin
// archive; internal to liblumbric.

#include <functional>

#include <QByteArray>
#include <QString>

class CZipMemoryReader {
public:
    // Largest entry read; larger entries are skipped so a forged size in an
    // archive cannot make us allocate without limit.
    static constexpr qint64 kMaxEntrySize = 256ll * 1024 * 1024;

    // Calls wanted for every file entry (not folders, not encrypted); for
    // each it accepts, reads the entry and calls take with its name and
    // content. Entries whose data or checksum is bad are skipped. Returns
    // false when the archive itself cannot be opened.
    static bool ForEachEntry(const char *data, qint64 size,
                             const std::function<bool(const QString &name)> &wanted,
                             const std::function<void(const QString &name, const QByteArray &content)> &take);
};
