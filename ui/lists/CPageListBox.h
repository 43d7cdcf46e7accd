#pragma once

// The page list on the left of the main window (control 1009): the pages of
// the open project in page order, each as its thumbnail with the caption
// "Page <position>". The entries are the pages' keys (their snapshot paths);
// the list owns the page collection, so the list order is the page order.
//
// Selecting an entry makes its page the active page and shows it on the
// canvas; dragging an entry onto another moves it there; a right click opens
// the layout menu to give the page another layout. New pages are made from
// the project's settings and the last specified layout.
//
// The list is the pages' IPageOwner: they reach the canvas through it and
// tell the main window that they changed through pageChanged().
//
// User-interface thread only; the IPageOwner operations may be called from
// the thread that opens a project, and then run on the user-interface thread
// while the caller waits.

#include <memory>

#include <QPointer>
#include <QSet>

#include "page/CPageCollection.h"
#include "page/CPageThumbnailCache.h"
#include "page/IPageOwner.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/CImageListBox.h"

class CPageItem;

class CPageListBox : public CImageListBox, public IPageOwner {
    Q_OBJECT
public:
    // The layout menu's command ids.
    static constexpr int kFirstLayoutCommand = 0xEF00;
    static constexpr int kLastLayoutCommand = 0xEFFF;

    explicit CPageListBox(QWidget *parent = nullptr);
    ~CPageListBox() override;

    // The canvas the pages are shown on (set by the main window).
    void SetCanvas(CImageViewWnd *canvas);
    CImageViewWnd *GetCanvas() const;
    CPageCollection &Pages() { return m_pages; }

    // Makes a page with key as its snapshot path and appends it (index is
    // not used), then selects it. -1 without an open project, for an empty
    // or known key, or when the page cannot be made.
    int AddItem(const QString &key) override;
    int InsertItem(int index, const QString &key) override;
    // Removes the entry and destroys its page (deleting its files).
    void RemoveAt(int index) override;
    // Destroys every page (deleting their snapshot files when asked) and
    // empties the list.
    void RemoveAllPages(bool deleteFiles);
    void RemoveAll() override { RemoveAllPages(false); }
    // Selects index, makes its page the active page shown on the canvas and
    // sends selChange. -1 for an index outside the list.
    int SetCurSel(int index) override;

    CPageItem *GetPageAt(int index) const;
    CPageItem *GetSelectedPage() const;
    int IndexOfPage(const CPageItem *page) const;
    void RefreshPage(const CPageItem *page);
    // Thumbnails drawn from photos are being written to the project's
    // thumbnail cache (CPageThumbnailCache).
    bool IsKeepingThumbnails() const { return m_thumbnailsBeingKept > 0; }

    // A layout menu command (0xEF00..0xEFFF): the layout becomes the last
    // specified layout and is applied to the selected page, whose photos
    // move into its panels; photosLeftOut() tells of those that found none.
    void OnLayoutCommand(int id);

    // IPageOwner.
    IWidgetCanvas *Canvas() const override;
    QSize ThumbnailSize() const override;
    QStringList Keys() const override;
    int IndexOfKey(const QString &key) const override;
    void AppendKey(const QString &key) override;
    void SetKeys(const QStringList &keys) override;
    void RefreshPage(const QString &key) override;
    void SelectPage(const QString &key) override;
    void PostPageChanged() override;

signals:
    // A page changed (the pages' notification 0x8067, kPageChangedMessage),
    // delivered through the event loop.
    void pageChanged();
    // A new layout had panels for all but count of the page's photos (they
    // stay in the photo list).
    void photosLeftOut(int count);

protected:
    QString MoveStepName() const override { return QStringLiteral("Move Page"); }
    void DrawItem(QPainter *dc, int index, const QRect &rect) override;
    void DrawCaption(QPainter *dc, const ItemState &state, const QString &text) override;
    void OnSelChange() override;
    void OnContextMenu(const QPoint &point, const QPoint &globalPoint) override;
    bool HasItemFor(const QString &key) const override;


private:
    void ShowPageOnCanvas();
    void ForgetOnCanvas(const CPageItem *page);

    // Notes that page key's thumbnail is being read (the pool made if
    // needed); false when it already is.
    bool StartThumbnailRead(const QString &key);
    // Starts reading a pending page's thumbnail from its snapshot, once.
    void RequestSnapshotThumbnail(const CPageItem &page);
    // Starts decoding the photos of a page whose thumbnail shows its layout
    // only, once; the thumbnail is drawn from them when they are in.
    void RequestPhotoThumbnail(const CPageItem &page);
    // Keeps a thumbnail drawn from photos with the project under entry,
    // written on the pool, once a session for each key.
    void KeepThumbnail(const CPageThumbnailCache::Entry &entry, const QImage &thumbnail);

    CPageCollection m_pages{this};
    QPointer<CImageViewWnd> m_canvas; // not owned; may go first at shut-down
    // Reads opened pages' thumbnails from their snapshots off this thread;
    // made when the first is asked for.
    std::unique_ptr<CThumbnailPool> m_snapshotReader;
    QSet<QString> m_snapshotsRead; // keys of pages being read
    QSet<QByteArray> m_keptThumbnails; // kept or being kept, by entry key
    int m_thumbnailsBeingKept = 0;
};
