#pragma once

// One page of the album: its own copy of a layout with the photo panels, its
// own copy of the project's page settings, its text widgets, a thumbnail for
// the page list, and the editing states the page canvas works with. Its key
// is the full path of its snapshot file, a BMP (despite the ".pag" name) of
// the page's last rendering on the canvas without widgets, so that a page can
// be shown again without decoding its photos.
//
// Pages live in a CPageCollection owned by the page list (IPageOwner), reach
// the canvas through the list, and are written into the project file as
// "Page" elements:
//
//   <Page File=".." Activate=".." UseCanvasDirectly=".." PageWidth=".."
//         PageHeight=".." FrameColor=".." FrameSize=".." BackgroundColor=".."
//         PannelMargin="..">
//     <Layout ID=".."> <Panel .../> ... </Layout>    (only with panels)
//     <Widgets> <Widget .../> ... </Widgets>        (only with widgets)
//   </Page>
//
// User-interface thread, except that the publish worker renders pages while
// the window waits.

#include <memory>

#include <QImage>
#include <Qt>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

#include "app/CLayout.h"
#include "page/CPageLayout.h"
#include "app/CXMLSerializable.h"
#include "page/CWidgetCollection.h"

class CBitmapHolder;
class CKestrineProject;
class CPhotoPanel;
class IPageOwner;
class IWidgetCanvas;

class CPageItem : public CXMLSerializable {
public:
    // Kinds of widget the next click may insert.
    static constexpr int kInsertText = 1;

    // The canvas's context-menu commands.
    enum MenuCommand {
        kCommandDelete = 32795,
        kCommandBringToFront = 32796,
        kCommandSendToBack = 32797,
        kCommandInsertText = 32798,
        kCommandProperties = 32799,
    };
    // Which context-menu items are enabled ("Text" always is).
    struct ContextMenuState {
        bool deleteItem = false;
        bool bringToFront = false;
        bool sendToBack = false;
        bool insertText = true;
        bool properties = false;
    };

    // An empty page: no panels, no widgets, no path, every number zero,
    // settings changed set. owner and project are not owned; the project
    // turns paths into their stored form and supplies fresh snapshot paths.
    CPageItem(IPageOwner *owner, CKestrineProject *project);
    // An active page takes the canvas cache with it: the rendering in it
    // belongs to no page any more.
    ~CPageItem() override;
    CPageItem(const CPageItem &) = delete;
    CPageItem &operator=(const CPageItem &) = delete;

    struct Settings {
        QSize pageSize;
        int frameSize = 0;
        int margin = 0;
        quint32 frameColor = 0;
        quint32 backgroundColor = 0;
    };

    // A new page from a layout, or none when there is no layout, owner or
    // path, when frame + 3 x margin does not leave room on the page, when
    // the snapshot file cannot be created, or when the placeholder thumbnail
    // cannot be drawn.
    static std::unique_ptr<CPageItem> Create(const CLayout *layout, IPageOwner *owner,
                                             CKestrineProject *project, const QString &path,
                                             const QSize &thumbnailSize, const Settings &settings);

    // CXMLSerializable: the "Page" element (see the class comment).
    void Save(pugi::xml_node element) const override;
    // Reads a "Page" element. A snapshot file that is missing, lies outside
    // the project folder or is already another page's is replaced by a fresh
    // path, and the page is then rendered instead of reused.
    void Load(pugi::xml_node element) override;
    // Takes the content of a "Page" element that Save wrote (undo and
    // redo): settings, panels and widgets; the key and the activation stay,
    // and the page is drawn anew instead of shown from its snapshot.
    void Restore(pugi::xml_node element);
    // A page with key made from such an element, or none without a project
    // or key.
    static std::unique_ptr<CPageItem> FromState(IPageOwner *owner, CKestrineProject *project,
                                                const QString &key, pugi::xml_node element);

    // Replaces the panels by copies of the layout's and shows the new
    // arrangement. The page's photos move into the new panels with their
    // source parts, turns and adjustments (AssignPhotosToPanels says which
    // goes where); returns how many found no panel and left the page.
    int ApplyLayout(const CLayout &layout);
    // Takes over the project's page settings where they differ; a new page
    // or frame size makes every photo fit anew, and a changed page is
    // selected in the list and redrawn.
    void ApplyProjectSettings(const CKestrineProject &project);
    // Activation: the snapshot file goes into the canvas cache when it is
    // up to date. Deactivation: the canvas cache goes into the snapshot file
    // and is released, and the image cache is emptied.
    void SetActive(bool active);

    // The first panel whose rectangle in an area of the given size contains
    // the point, or none.
    CPhotoPanel *PanelAt(const QPointF &point, const QSize &area) const;
    // Selects a panel (or none) on the canvas, redrawing when it changes.
    void SelectPanel(CPhotoPanel *panel);
    // Puts a photo into the panel at a point in page pixels; the panel's
    // index, or -1 when no panel is there.
    int DropPhoto(const QPoint &pagePoint, const QString &photo);
    // Exchanges the photos of two different panels; crops and adjustments
    // stay with the panels.
    void SwapPhotos(CPhotoPanel *target, CPhotoPanel *source);
    // Asks, then empties the panel.
    void ErasePanel(CPhotoPanel *panel);
    // Takes the photo out of every panel.
    void ClearPhotos();
    // A missing photo found again, now at now (which may be its old path):
    // the panels that show old show now with their source parts, turns and
    // adjustments, and the page is drawn anew instead of from its snapshot.
    // How many panels show it.
    int RelinkPhoto(const QString &old, const QString &now);
    // Before the page is deleted from the project: releases the canvas
    // cache, the photos and the image cache and deletes the snapshot file.
    void RemoveFiles();
    // Writes bitmap as this page's snapshot file (BMP), only where the
    // project allows a snapshot (CKestrineProject::IsUsablePagePath); a
    // failed write leaves the earlier file as it was. Says whether written.
    bool WriteSnapshot(const CBitmapHolder &bitmap) const;
    // Gives the page a fresh snapshot path from the project; the page is
    // then drawn anew instead of shown from the old snapshot.
    void TakeFreshPath();
    // Repaints the canvas at once with panel shown as the selected one, then
    // restores the selection (a photo turned in a panel that is not selected).
    void RedrawNowWithSelection(CPhotoPanel *panel);

    // Canvas input, forwarded by the canvas window with its client size;
    // the page decides what it means (widgets first, then panels).
    // A press places a pending text note, goes to the widget under the
    // point, or selects the panel there and, for a plain left press on a
    // photo, starts panning it.
    void MouseDown(const QSize &canvasSize, const QPoint &point, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Moves or resizes the current widget, or pans the selected photo.
    void MouseMove(const QPoint &point);
    // Ends a widget drag or a pan and redraws.
    void MouseUp(const QPoint &point);
    // Opens the properties of the widget under the point.
    void DoubleClick(const QPoint &point);
    // Zooms the photo of the panel under a canvas point by factor around
    // that point (the wheel), selecting the panel; true when it changed.
    bool ZoomPhotoAt(const QSize &canvasSize, const QPoint &point, double factor);
    // Zooms the selected panel's photo around its middle (the + and - keys).
    bool ZoomSelectedPhoto(double factor);
    // The photo of the panel under a canvas point back at its fill.
    bool ResetPhotoZoomAt(const QSize &canvasSize, const QPoint &point);
    // Delete arms the erasing of the selected photo's panel.
    void KeyDown(int key);
    // Delete removes the current widget, or erases the armed panel (asking
    // first).
    void KeyUp(int key);
    // Picks the widget (or else the panel) under the point for the context
    // menu and says which items apply.
    ContextMenuState PrepareContextMenu(const QSize &canvasSize, const QPoint &point);
    // A context-menu command (MenuCommand).
    void Command(int id);

    // The page's position in the owner's list, or -1.
    int ListIndex() const;
    // Redraws the page's item in the list.
    void RefreshListItem() const;
    // Invalidates the canvas (when there is one).
    void InvalidateCanvas(bool erase = true) const;
    // Repaints the canvas at once (when there is one).
    void RedrawCanvasNow() const;
    // The page-changed notification, sent only from the user-interface thread.
    void PostPageChanged() const;

    CPageLayout &Layout() { return m_layout; }
    const CPageLayout &Layout() const { return m_layout; }
    CWidgetCollection &Widgets() { return m_widgets; }
    const CWidgetCollection &Widgets() const { return m_widgets; }
    // The photo paths of the panels in layout order (empty for empty panels).
    QStringList PhotoPaths() const;

    const QString &Path() const { return m_path; }
    QSize PageSize() const { return QSize(m_pageWidth, m_pageHeight); }
    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    quint32 FrameColor() const { return m_frameColor; }
    quint32 BackgroundColor() const { return m_backgroundColor; }
    int FrameSize() const { return m_frameSize; }
    int PannelMargin() const { return m_pannelMargin; }
    QSize ThumbnailSize() const { return QSize(m_thumbnailWidth, m_thumbnailHeight); }

    // The thumbnail of the page list; null until one was made.
    const QImage &Thumbnail() const { return m_thumbnail; }
    void SetThumbnail(const QImage &thumbnail)
    {
        m_thumbnail = thumbnail;
        m_thumbnailPending = false;
        m_thumbnailIsPlaceholder = false;
    }
    // An opened page whose thumbnail is still to come from its snapshot
    // file: the list reads it (SnapshotThumbnail, on a thread of its own)
    // when the page's entry is first drawn and hands it to
    // TakeSnapshotThumbnail, so that opening a long album reads no page's
    // pixels.
    bool ThumbnailPending() const { return m_thumbnailPending; }
    // The thumbnail shows the page's layout only (a page never shown on the
    // canvas, or one drawn anew) although panels hold photos: the list then
    // has it drawn from its photos (CPageRenderer::RenderPhotoThumbnail).
    bool ThumbnailLacksPhotos() const;
    // A panel of the page holds a photo.
    bool HasPhotos() const;
    // The thumbnail of the snapshot file at path for box; null when the
    // file is not a readable image. Safe on any thread.
    static QImage SnapshotThumbnail(const QString &path, const QSize &box);
    // Takes the thumbnail read for a pending page; a null one (the snapshot
    // could not be read after all) makes the page drawn anew and shows its
    // layout meanwhile. Ignored once the page has a thumbnail of its own.
    void TakeSnapshotThumbnail(const QImage &thumbnail);

    IPageOwner *Owner() const { return m_owner; }
    IWidgetCanvas *Canvas() const;
    CKestrineProject *Project() const { return m_project; }

    bool IsActive() const { return m_activate; }
    bool ContentChanged() const { return m_contentChanged; }
    void SetContentChanged(bool changed) { m_contentChanged = changed; }
    bool LayoutChanged() const { return m_layoutChanged; }
    void SetLayoutChanged(bool changed) { m_layoutChanged = changed; }
    bool SettingsChanged() const { return m_settingsChanged; }
    void SetSettingsChanged(bool changed) { m_settingsChanged = changed; }
    bool UseCanvasDirectly() const { return m_useCanvasDirectly; }
    void SetUseCanvasDirectly(bool use) { m_useCanvasDirectly = use; }

    QPoint LastMousePoint() const { return m_lastMouse; }
    void SetLastMousePoint(const QPoint &point) { m_lastMouse = point; }
    bool IsPanning() const { return m_panning; }
    void SetPanning(bool panning) { m_panning = panning; }
    bool IsEraseArmed() const { return m_eraseArmed; }
    void SetEraseArmed(bool armed) { m_eraseArmed = armed; }
    bool IsDropping() const { return m_dropping; }
    CPhotoPanel *SelectedPanel() const { return m_selectedPanel; }
    bool IsInsertionPending() const { return m_insertionPending; }
    int InsertionType() const { return m_insertionType; }
    void SetInsertion(bool pending, int type = kInsertText)
    {
        m_insertionPending = pending;
        m_insertionType = pending ? type : 0;
    }

private:
    void CopyLayout(const CLayout &layout);
    // The parts of a "Page" element Load and Restore share.
    void ReadContent(pugi::xml_node element);
    void ReadWidgets(pugi::xml_node element);
    // Zooms (or with factor 0 resets) the photo of one of the panels, the
    // anchor given as fractions of the panel, and redraws it.
    bool ZoomPanelPhoto(CPhotoPanel *panel, double factor, const QPointF &anchor);
    // Renderer hand-offs.
    bool RenderPlaceholderThumbnail();
    void RefreshThumbnailFromCanvasCache();
    bool ThumbnailFromSnapshot();

    CPageLayout m_layout;
    CWidgetCollection m_widgets;
    QString m_path;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    quint32 m_frameColor = 0;
    quint32 m_backgroundColor = 0;
    int m_frameSize = 0;
    int m_pannelMargin = 0;
    int m_thumbnailWidth = 0;
    int m_thumbnailHeight = 0;
    QImage m_thumbnail;
    bool m_thumbnailPending = false;
    bool m_thumbnailIsPlaceholder = false;
    bool m_contentChanged = false;
    bool m_layoutChanged = false;
    bool m_activate = false;
    bool m_settingsChanged = true;
    bool m_useCanvasDirectly = false;
    IPageOwner *m_owner = nullptr;           // not owned
    CKestrineProject *m_project = nullptr;   // not owned
    QPoint m_lastMouse{-1, -1};
    bool m_panning = false;
    bool m_eraseArmed = false;
    bool m_dropping = false;
    CPhotoPanel *m_selectedPanel = nullptr;  // one of the layout's panels, or none
    bool m_insertionPending = false;
    int m_insertionType = 0;
};
