#pragma once

// The photo list on the right of the main window (control 1008): one entry
// of 135 pixels per photo, each a framed thumbnail with the photo's title
// below it. The text of an entry is the photo's full path, which is also the
// key of its item in the photo collection, so the list order is the photo
// order the project saves (IPhotoList).
//
// A thumbnail is made once, when the photo is added, decoding only the
// pixels the thumbnail shows (CThumbnailPool). AddItem and InsertItem make it
// at once; QueueItem (used by IPhotoList::AddPhoto and by CPhotoImporter)
// shows the entry at once and decodes the thumbnail on the list's bounded
// thread pool, delivering it back to the user-interface thread.
//
// The project's own photos (IPhotoList::AddPhoto, AddPhotos) are never
// refused: one whose file is missing or cannot be decoded keeps its entry,
// drawn with the missing-photo placeholder, so the project saves it again
// and it shows once it is back (RelinkPhotos).
//
// The class's code is split by concern: CImageListBox.cpp (entries,
// selection, the photo-list interface, geometry, mouse and keys),
// ImageListBoxDrawing.cpp and ImageListBoxDragDrop.cpp.
//
// Selection: the current entry (GetCurSel) is the one last clicked or
// chosen with the keys, and is always selected. The photo list takes
// several selections (SetMultiSelection, on unless a derived list turns it
// off): Ctrl-click selects or drops one entry, Shift-click selects the range
// from the anchor (the entry last clicked without Shift; with Ctrl too the
// range is added), Shift with the arrow keys does the same, Ctrl+A selects
// every entry. A plain click, the plain keys and SetCurSel select only one
// entry. The page list keeps one selection.
//
// Photos already placed in the album carry a badge in the thumbnail's top
// right corner with the number of panels that show them (SetPanelUses, kept
// up to date by the window). While the list has the keyboard focus its
// current entry is drawn with a focus frame.
//
// Drag and drop: a press on an entry followed by a move of more than 10
// pixels drags the entry. The drag offers the list's swap format (a drop on
// another entry of this list moves the dragged entry there) and the
// drop-object format (a drop on the page canvas puts the photo into the panel
// there). Image files dropped from the desktop's file manager are imported
// into the project (CPhotoImporter). The page list (CPageListBox) derives
// from this class with its own swap format and items.
//
// User-interface thread only; IPhotoList::AddPhoto may be called from
// another thread (opening a project), and then runs on the user-interface
// thread while the caller waits.

#include <memory>

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QSet>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "app/IPhotoList.h"
#include "ui/lists/CThumbnailPool.h"

class CDragToken;
class CAlbumHistory;
class CKestrineProject;
class QMimeData;
class QPainter;

// One photo of the list.
struct CImageItem {
    QString path;
    QString title;
    // Box-sized, the photo fitted on the thumbnail grey; null while the
    // background decode has not delivered it.
    QImage thumbnail;
    // Tells a late background result from one for the current entry.
    quint64 serial = 0;
    bool pending = false;
    // A project photo that stays when it cannot be read ...
    bool kept = false;
    // ... and could not be, when last tried: drawn as the placeholder.
    bool missing = false;
};

// Draws image into rect with its aspect ratio kept: scaled to the rect's
// height and centred horizontally when that is the smaller scale, otherwise
// scaled to its width and centred vertically (offsets and size truncated).
// Nothing for a null image.
void DrawFitted(QPainter *dc, const QRect &rect, const QImage &image);
// The rectangle DrawFitted draws into.
QRect FittedRect(const QRect &rect, const QSize &image);

class CImageListBox : public QAbstractScrollArea, public IPhotoList {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 135;
    static constexpr quint32 kBackgroundColour = 0xFF646464;
    static constexpr quint32 kCaptionColour = 0xFFFFFFFF;
    static constexpr quint32 kThumbnailBackgroundColour = CThumbnailPool::kBackgroundColour;
    // The placeholder of a missing photo: light grey with a dark grey note.
    static constexpr quint32 kMissingThumbnailColour = 0xFFC8C8C8;
    static constexpr quint32 kHoverFrameColour = 0x0FFFFF00;
    static constexpr quint32 kNormalFrameColour = 0xFFD3DAED;
    static constexpr quint32 kSelectedFrameColour = 0x0FFFFF00;
    static constexpr quint32 kSelectedWashColour = 0x20BDCFED;
    // The badge of a photo placed in the album, and the focus frame.
    static constexpr quint32 kBadgeColour = 0xFF1E7F4F;
    static constexpr quint32 kBadgeTextColour = 0xFFFFFFFF;
    static constexpr int kBadgeSize = 20;
    static constexpr quint32 kFocusFrameColour = 0xFFFFFFFF;
    // Thumbnail inset inside an entry; the bottom 20 pixels hold the title.
    static constexpr int kInsetLeft = 5, kInsetTop = 5, kInsetRight = 5, kInsetBottom = 20;
    // A press has to move this far (either way) before a drag starts.
    static constexpr int kDragDistance = 10;

    // What the drawing operations get for one entry.
    struct ItemState {
        bool focused = false;
        bool selected = false;
        bool hot = false;
        QRect rect;
        int index = -1;
    };

    explicit CImageListBox(QWidget *parent = nullptr);
    ~CImageListBox() override;

    int GetControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }
    // The project dropped files are imported into, handed down by the window;
    // without one dropped files are refused. Not owned.
    void SetProject(CKestrineProject *project) { m_project = project; }
    // The album's undo history (not owned; none records nothing).
    void SetHistory(CAlbumHistory *history) { m_history = history; }
    CAlbumHistory *History() const { return m_history; }
    CKestrineProject *Project() const { return m_project; }

    // Adds the photo at key with its thumbnail made now; the new entry is
    // selected (unless an entry is being dragged). -1 when key is in the
    // list already or is not a readable image.
    virtual int AddItem(const QString &key);
    // The same at index (-1 appends; beyond the end fails).
    virtual int InsertItem(int index, const QString &key);
    // The same, with the thumbnail decoded in the background. Only the
    // file's header is read now; a photo whose decode fails later leaves the
    // list again (thumbnailReady reports it).
    int QueueItem(const QString &key);

    // Removes the entry and selects the one before it (or the new entry at
    // index when it was the first). While several entries are selected the
    // others stay selected instead, and when the current entry goes the
    // nearest of them becomes current.
    virtual void RemoveAt(int index);
    virtual void RemoveAll();
    // Selects index (-1: no selection); the selection's index or -1.
    virtual int SetCurSel(int index);
    int GetCurSel() const { return m_curSel; }

    // Whether the user may select several entries (see above). Turning it
    // off keeps only the current entry selected.
    void SetMultiSelection(bool on);
    bool MultiSelection() const { return m_multiSelect; }
    // The selected entries in list order: the current entry and any others
    // the user added; empty without a current entry.
    QList<int> SelectedIndexes() const;
    // The texts (photo paths) of the selected entries, in list order.
    QStringList SelectedPhotos() const;
    bool IsSelected(int index) const;
    // Selects every entry, keeping the current one (the first when there is
    // none). Nothing unless the list takes several selections.
    void SelectAll();
    int GetCount() const { return int(m_keys.size()); }
    QString GetText(int index) const { return m_keys.value(index); }
    QStringList GetTexts() const { return m_keys; }
    int FindString(const QString &key) const { return int(m_keys.indexOf(key)); }
    const CImageItem *FindItem(const QString &key) const;

    // How many panels of the album show each photo (photo path -> count);
    // a photo with a count above 0 is drawn with its badge. Entries whose
    // count changed are redrawn.
    void SetPanelUses(const QHash<QString, int> &uses);
    // The count of a photo; 0 when no panel shows it.
    int PanelUses(const QString &key) const { return m_panelUses.value(key, 0); }
    // Where the badge of an entry whose thumbnail lies at thumbnail is drawn.
    static QRect BadgeRect(const QRect &thumbnail);
    // The tooltip of an entry: what its badge counts; empty without one.
    QString ToolTipOf(int index) const;

    // Moves the entry at from to to (in the shortened list) and makes it
    // the current entry (other selected entries stay selected); nothing when
    // from equals to or either is outside the list.
    void MoveItem(int from, int to);

    // Redraws one entry (nothing for an invalid index).
    void RefreshItem(int index);
    // The thumbnail rectangle of an entry at the top of the list:
    // (5, 5, client width - 5, 115), so thumbnails are (width - 10) x 110.
    QRect GetThumbnailRect() const;
    QSize ThumbnailBox() const { return GetThumbnailRect().size(); }
    // An entry's rectangle in the viewport's coordinates.
    QRect ItemRect(int index) const;
    // The entry at a viewport point, or -1.
    int ItemFromPoint(const QPoint &point) const;
    int HoverIndex() const { return m_hoverIndex; }
    bool IsPressed() const { return m_pressed; }
    // Thumbnails still being decoded.
    int PendingThumbnails() const { return int(m_pendingSerials.size()); }

    // Drag and drop, apart from Qt's drag loop so they can be driven
    // directly. The data a drag of the selected entry offers (none without a
    // selection).
    QMimeData *CreateDragData() const;
    // The swap format this list offers and accepts.
    const QString &SwapFormat() const { return m_swapFormat; }
    // Whether a drag with data may be dropped here (the list's own swap
    // format from a live list of this process, or files when the list takes
    // them).
    bool AcceptsDrag(const QMimeData *data) const;
    // A drop at a viewport point: moves the source list's selected entry to
    // the entry under the point, or imports dropped files. True when the
    // data was for this list (even if nothing moved).
    virtual bool DropAt(const QMimeData *data, const QPoint &point);
    // The source list box a payload of format names, when alive.
    static CImageListBox *SourceOf(const QMimeData *data, const QString &format);

    // IPhotoList. Project photos are kept even when unreadable (see above);
    // AddPhotos takes a whole project's at once, selecting only the last.
    int PhotoCount() const override { return GetCount(); }
    QString PhotoAt(int index) const override { return GetText(index); }
    void AddPhoto(const QString &path) override;
    // Entries that stay keep their thumbnails; new ones are queued.
    void SetPhotos(const QStringList &paths) override;
    void AddPhotos(const QStringList &paths) override;

    // Missing photos found again (old path -> new path, which may be the
    // same): each entry keeps its place under its new path and its thumbnail
    // is made anew. An entry whose new path is in the list already goes, as
    // the two are one photo now. How many entries were relinked.
    int RelinkPhotos(const QHash<QString, QString> &moves);

    // A thumbnail decoded on the pool arrives (user-interface thread);
    // serial tells a late one for an entry removed and added again.
    void OnThumbnail(const QString &key, quint64 serial, const QImage &thumbnail);
    // The title of a photo: the file name between the last '/' and the
    // last '.', when both come after the first character; empty otherwise.
    static QString TitleOf(const QString &path);

    // Paints entry index into dc as the list shows it (tests and the
    // screenshot use it); rect is the entry's rectangle in dc.
    void PaintEntry(QPainter *dc, int index, const QRect &rect);

signals:
    // The selection changed (the list's LBN_SELCHANGE): sent when the user
    // changes it and, for the page list, also by SetCurSel.
    void selChange();
    // A background thumbnail arrived (ok) or its photo could not be decoded
    // and the entry was removed (not ok).
    void thumbnailReady(const QString &path, bool ok);
    // The Delete key was pressed with entries selected.
    void deleteKeyPressed();

protected:
    // Drawing operations, in the order an entry is drawn.
    virtual void DrawItem(QPainter *dc, int index, const QRect &rect);
    virtual void DrawItemBackground(QPainter *dc, const ItemState &state);
    virtual void DrawThumbnail(QPainter *dc, const ItemState &state, const QImage &thumbnail);
    virtual void DrawCaption(QPainter *dc, const ItemState &state, const QString &text);
    virtual void DrawItemOverlay(QPainter *dc, const ItemState &state);

    // The name of the undo step of moving an entry by dragging it.
    virtual QString MoveStepName() const { return QStringLiteral("Move Photo"); }
    // The user changed the selection (before selChange is sent).
    virtual void OnSelChange() {}
    // Right button released over the list at a viewport point.
    virtual void OnContextMenu(const QPoint &point, const QPoint &globalPoint);

    // Entry bookkeeping for derived lists, which keep their own items.
    // InsertKey: -1 appends; false beyond the end or for a known key.
    bool InsertKey(int index, const QString &key);
    bool RemoveKey(int index);
    void ClearKeys();
    // Selects only index (or nothing) without telling anyone; the
    // selection.
    int SetSelectionQuietly(int index);
    // Whether key still has its item; an entry without one is removed
    // after the paint that found it.
    virtual bool HasItemFor(const QString &key) const { return m_items.contains(key); }
    void ScheduleRemoval(const QString &key);
    // Draws one entry: background, fitted thumbnail with its frames,
    // overlay, caption.
    void DrawEntry(QPainter *dc, int index, const QRect &rect, const QImage &thumbnail,
                   const QString &caption);

    // The data drags of this list carry.
    void SetSwapFormat(const QString &format) { m_swapFormat = format; }
    void SetOffersDropObject(bool offers) { m_offersDropObject = offers; }
    void SetAcceptsFiles(bool accepts) { m_acceptsFiles = accepts; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class AddMode {
        Now,    // thumbnail made at once; refused when unreadable
        Queued, // thumbnail decoded on the pool; leaves when undecodable
        Kept,   // as Queued, but stays with the placeholder when unreadable
    };
    // quietly: neither selects nor scrolls to the new entry.
    int AddWithThumbnail(int index, const QString &key, AddMode mode, bool quietly = false);
    void DecodeThumbnail(const QString &key, CImageItem &item);
    // The placeholder drawn for a missing photo, at the thumbnail box size.
    const QImage &MissingThumbnail();
    void UserSelect(int index);
    // Several selections, from the mouse and keys. Each tells whether the
    // selection changed.
    bool ToggleSelected(int index);
    bool SelectRange(int index, bool addToSelection);
    bool MakeCurrentKeepingOthers(int index);
    // Drops every selected entry but the current one.
    bool CollapseSelection();
    bool HasOthersSelected() const;
    int NearestSelected(int index) const;
    void NotifySelChange();
    void ForgetPending(const QString &key);
    void UpdateHover(const QPoint &viewportPoint);
    void UpdateScrollBar();
    void EnsureVisible(int index);
    void StartDrag();

    QStringList m_keys;                 // entry texts, in list order
    QSet<QString> m_keySet;             // the same, for quick look-ups
    QImage m_missingThumbnail;
    QHash<QString, CImageItem> m_items; // the photo collection
    int m_curSel = -1;
    // Entries selected besides the current one (which may be among them);
    // kept by text, so they follow their entries when others come and go.
    QSet<QString> m_selected;
    QString m_anchor; // where a Shift-click's range starts
    QHash<QString, int> m_panelUses; // photo path -> panels showing it
    bool m_multiSelect = true;
    int m_hoverIndex = -1;
    bool m_pressed = false;
    bool m_dragging = false; // a drag of the selected entry is running
    QPoint m_pressPoint;
    bool m_pressDropped = false; // a Ctrl-press took its entry out of the selection: no drag
    // A press on an entry of a multi-selection keeps the others until the
    // release: a drag may follow. A release without one selects just it.
    bool m_collapseOnRelease = false;
    int m_controlId = 0;
    QHash<QString, quint64> m_pendingSerials; // entries waiting for a thumbnail
    quint64 m_nextSerial = 1;
    QString m_swapFormat;
    bool m_offersDropObject = true;
    bool m_acceptsFiles = true;
    CKestrineProject *m_project = nullptr;
    CAlbumHistory *m_history = nullptr;
    std::unique_ptr<CDragToken> m_token;
    std::unique_ptr<CThumbnailPool> m_thumbnails;
};
