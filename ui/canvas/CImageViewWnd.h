#pragma once

// The page canvas in the middle of the main window. It shows the current
// page scaled to its client size and turns mouse, keyboard, menu and
// drag-and-drop input into operations of that page (CPageItem decides what
// they mean; the canvas only forwards them):
//
//   left press / move / release   MouseDown / MouseMove / MouseUp
//   left press with Alt held      drags the photo of the panel there; a drop
//                                 on another panel swaps the two photos
//   double click                  on a text note: edits its text in place
//                                 (CNoteEditor; Enter ends, Esc cancels);
//                                 on a photo: back to the panel's fill
//   wheel over a photo            zooms the photo in its panel around the
//                                 pointer; + and - zoom the selected one
//   Ctrl + wheel                  left to the frame (zooms the canvas)
//   right release                 the widget context menu (Delete, Bring To
//                                 Front, Send To Back, Insert Widget > Text,
//                                 Properties), then Command
//   Delete pressed / released     KeyDown / KeyUp (delete a note, or erase
//                                 the selected panel after asking)
//   a photo dragged from the      the photo goes into the panel under the
//   photo list                    drop point (converted to page pixels)
//   image files dropped from      imported as the photo list imports them,
//   the file manager on a panel   then placed in that panel
//
// It is the pages' IWidgetCanvas: widgets repaint it, set its cursor and
// toggle their drag outline on it.
//
// User-interface thread only.

#include <memory>

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include "page/CAlbumHistory.h"
#include "page/CPageItem.h"
#include "page/IWidgetCanvas.h"
#include "ui/canvas/CScrollablePanel.h"

class CAlbumHistory;
class CDragToken;
class CImageListBox;
class CNoteEditor;
class CWText;
class CPhotoPanel;
class QMenu;
class QMimeData;

class CImageViewWnd : public CScrollablePanel, public IWidgetCanvas {
    Q_OBJECT
public:
    // A swap drag starts once the pointer leaves a 20 x 20 square centred
    // on the press.
    static constexpr int kSwapDragDistance = 10;
    static constexpr quint32 kNoPageBorderColour = 0xFF000000;
    // The focus frame drawn while the canvas has the keyboard.
    static constexpr int kFocusFrameWidth = 2;

    explicit CImageViewWnd(QWidget *parent = nullptr);
    ~CImageViewWnd() override;

    // The page shown and edited; none shows the empty canvas. Not owned:
    // the page list tells the canvas before it destroys the page shown.
    void SetCurrentPage(CPageItem *page);
    CPageItem *CurrentPage() const { return m_page; }
    // The album's undo history (not owned): a press until its release, a
    // drop, a key or a context-menu command is one step.
    void SetHistory(CAlbumHistory *history) { m_history = history; }
    // The photo list files dropped on a panel are imported into (not
    // owned); without one the canvas takes no files.
    void SetPhotoList(CImageListBox *list);

    // Edits the note's text in place (as a double click on it does); the
    // note must be on the current page.
    void BeginNoteEdit(CWText *note);
    // The in-place editor (hidden while no note is edited).
    CNoteEditor *NoteEditor() const { return m_noteEditor; }

    // A canvas point in page pixels: x * page width / canvas width and
    // y * page height / canvas height, truncated.
    static QPoint ToPagePoint(const QPoint &point, const QSize &canvas, const QSize &page);

    // Drag and drop, apart from Qt's drag loop so they can be driven
    // directly. The effect a drag of data would have at point when it
    // enters the canvas, or moves over it.
    Qt::DropAction DragEnterAt(const QMimeData *data, const QPoint &point) const;
    Qt::DropAction DragOverAt(const QMimeData *data, const QPoint &point) const;
    // Drops data at point: a photo from the photo list, or a panel's photo
    // to swap. True when the drop was accepted.
    bool DropAt(const QMimeData *data, const QPoint &point);
    // The data a swap drag of panel offers (registered until the returned
    // token is destroyed).
    QMimeData *CreateSwapData(CPhotoPanel *panel, std::unique_ptr<CDragToken> &token) const;

    // The widget context menu for the point's state (commands 32795-32799
    // as the actions' data); the caller owns it.
    static QMenu *CreateContextMenu(const CPageItem::ContextMenuState &state, QWidget *parent);
    // Prepares the page for a context menu at point, shows it there and
    // runs the chosen command.
    void ShowContextMenu(const QPoint &point);
    // A context-menu command for the current page.
    void OnCommand(int id);

    // IWidgetCanvas.
    QSize ClientSize() const override { return size(); }
    double LogicalDpiY() const override;
    void Invalidate(bool erase = true) override;
    void RedrawNow() override;
    void SetCursor(Qt::CursorShape shape) override;
    void XorOutline(const QRect &rect) override;

signals:
    // Sent before a context menu opens (tests close it through this).
    void contextMenuAboutToShow(QMenu *menu);

protected:
    void PaintContent(QPainter *dc) override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void StartSwapDrag();
    // The page's notes follow the canvas size, unless a publish is reading
    // the pages (CPageRenderer::PagesInUse): then at the next paint after.
    void RescaleNotes();
    // Files of a drop imported through the photo list, the first of them
    // placed in the panel at pagePoint of the page with key; one step.
    void ImportIntoPanel(const QStringList &files, const QPoint &pagePoint);
    void EndNoteEdit(const QString &text, bool commit);
    // Where the editor of note goes on the canvas.
    QRect NoteEditorRect(const CWText &note) const;
    // Zooms the photo at point (or the selected one without a point) as
    // one step.
    bool ZoomPhoto(double factor, const QPoint *point);

    CPageItem *m_page = nullptr; // not owned
    CAlbumHistory *m_history = nullptr; // not owned
    // The step of a press, ended by its release.
    std::unique_ptr<CAlbumHistory::Step> m_pressStep;
    CPhotoPanel *m_swapPanel = nullptr; // armed by an Alt press, until the drag
    QPoint m_swapPressPoint;
    QPointer<CImageListBox> m_photoList;
    CNoteEditor *m_noteEditor = nullptr; // child
    CWText *m_editedNote = nullptr;      // while the editor is open
    // Resized while a publish read the pages: the notes follow at the next
    // paint after it.
    bool m_rescalePending = false;
};
