#pragma once

// Page-list thumbnails drawn from a page's photos, kept with the project so
// that the next open shows them without decoding a photo again. They live in
// the pages folder's "Thumbnails" subfolder as PNGs named by their key: a
// digest of everything the thumbnail shows (the page's content as it is
// saved, the size and time of each photo file, the thumbnail box). A page
// that changes looks for another name; saving the album removes the entries
// no page of it has.
//
// Entries are written as new files inside the project's own pages folder
// only (never through a link, never into a linked folder); a cache that
// cannot be written costs the next open a redraw, nothing else.

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>

class CPageItem;

class CPageThumbnailCache {
public:
    // Where the page's entry lives and what it must say; both empty when the
    // page has no project, no snapshot name or no usable pages folder. On
    // the thread that owns the page.
    struct Entry {
        QString path;        // the PNG
        QString pagesFolder; // the folder it must stay in
        QByteArray key;
        QSize box;
        bool IsValid() const { return !path.isEmpty() && !key.isEmpty() && !box.isEmpty(); }
    };
    static Entry EntryFor(const CPageItem &page);

    // The thumbnail stored for entry, null when there is none with its key
    // and box. Safe on any thread.
    static QImage Read(const Entry &entry);
    // Stores thumbnail for entry, creating the Thumbnails folder in the
    // pages folder when needed; false when it cannot. Safe on any thread.
    static bool Write(const Entry &entry, const QImage &thumbnail);

    // Removes the entries of the pages folder's Thumbnails folder (files
    // named as this cache names them, nothing else) whose key is not in
    // keep. On the thread that owns the pages.
    static void Prune(const QString &pagesFolder, const QSet<QByteArray> &keep);

    // The folder name inside the pages folder.
    static QString FolderName() { return QStringLiteral("Thumbnails"); }
};
