#include "ui/canvas/CImageViewWnd.h"

#include <cmath>
#include <cstdlib>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QWheelEvent>

#include "page/CBitmapHolder.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/CWText.h"
#include "page/CWidget.h"
#include "page/PanelZoom.h"
#include "ui/canvas/CNoteEditor.h"
#include "ui/controls/SystemCursor.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPhotoImporter.h"
#include "ui/lists/DragFormats.h"

namespace {

using dragformat::ObjectKind;

bool PanelOnPage(const CPageItem &page, const CPhotoPanel *panel)
{
    for (const std::unique_ptr<CPhotoPanel> &slot : page.Layout().Panels()) {
        if (slot.get() == panel)
            return true;
    }
    return false;
}

// The widget a press at point goes to: the current one when the point is
// on it or its grips, else the topmost one there.
const CWidget *WidgetUnder(const CPageItem &page, const QPoint &point)
{
    const CWidgetCollection &widgets = page.Widgets();
    if (const CWidget *current = widgets.Current(); current && current->HitTest(point) != -1)
        return current;
    for (int i = widgets.Count() - 1; i >= 0; --i) {
        if (widgets.At(i)->HitTest(point) != -1)
            return widgets.At(i);
    }
    return nullptr;
}

bool NoteOnPage(const CPageItem &page, const CWidget *note)
{
    for (int i = 0; i < page.Widgets().Count(); ++i) {
        if (page.Widgets().At(i) == note)
            return true;
    }
    return false;
}

// The local files of a drag from the file manager (text/uri-list).
QStringList LocalFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// The name of the undo step a press at point starts.
QString PressStepName(const CPageItem &page, const QPoint &point)
{
    if (page.IsInsertionPending())
        return QStringLiteral("Add Text");
    if (const CWidget *widget = WidgetUnder(page, point))
        return widget->HitTest(point) == 0 ? QStringLiteral("Move Text") : QStringLiteral("Resize Text");
    return QStringLiteral("Pan Photo");
}

// The name of the step of a context-menu command or the Delete key.
QString CommandStepName(const CPageItem &page, int id)
{
    switch (id) {
    case CPageItem::kCommandDelete:
        return page.Widgets().Current() ? QStringLiteral("Delete Text") : QStringLiteral("Erase Photo");
    case CPageItem::kCommandBringToFront: return QStringLiteral("Bring to Front");
    case CPageItem::kCommandSendToBack: return QStringLiteral("Send to Back");
    case CPageItem::kCommandProperties: return QStringLiteral("Edit Text");
    default: return QString();
    }
}

} // namespace

CImageViewWnd::CImageViewWnd(QWidget *parent) : CScrollablePanel(parent)
{
    SetFrameWidth(1);
    SetFrameColor(kNoPageBorderColour);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::ArrowCursor);
    // Double-buffered through CScrollablePanel; the page fills it all.
    SetDrawParentBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Page"));
    m_noteEditor = new CNoteEditor(this);
    connect(m_noteEditor, &CNoteEditor::committed, this,
            [this](const QString &text) { EndNoteEdit(text, true); });
    connect(m_noteEditor, &CNoteEditor::cancelled, this, [this] { EndNoteEdit(QString(), false); });
}

CImageViewWnd::~CImageViewWnd()
{
    // The editor goes with the canvas's children, after this: an edit it
    // ends then has no canvas to go to.
    disconnect(m_noteEditor, nullptr, this, nullptr);
    RestoreSystemCursor();
}

void CImageViewWnd::SetCurrentPage(CPageItem *page)
{
    if (page == m_page) {
        update();
        return;
    }
    // An edit still open goes (the history may be going too): a click on
    // the page list has ended it already, as the editor lost the focus.
    if (m_noteEditor->IsEditing())
        m_noteEditor->Finish(false);
    m_page = page;
    m_swapPanel = nullptr;
    ClearOutlines();
    SetFrameColor(page ? 0 : kNoPageBorderColour);
    update();
}

void CImageViewWnd::SetPhotoList(CImageListBox *list)
{
    m_photoList = list;
}

QPoint CImageViewWnd::ToPagePoint(const QPoint &point, const QSize &canvas, const QSize &page)
{
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return QPoint(-1, -1);
    // 64-bit products: a large page times a far point stays exact.
    return QPoint(int(qint64(point.x()) * page.width() / canvas.width()),
                  int(qint64(point.y()) * page.height() / canvas.height()));
}

// ---------------------------------------------------------------------------
// IWidgetCanvas

double CImageViewWnd::LogicalDpiY() const
{
    return logicalDpiY();
}

void CImageViewWnd::Invalidate(bool)
{
    update();
}

void CImageViewWnd::RedrawNow()
{
    if (isVisible() && !size().isEmpty()) {
        repaint();
        return;
    }
    // Not on the screen: render anyway, so the canvas cache, the snapshot
    // and the thumbnail follow the page as they do on the screen.
    if (!m_page || size().isEmpty())
        return;
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    QImage scratch(BufferSize(size(), ratio), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    QPainter painter(&scratch);
    CPageRenderer::RenderToCanvas(*m_page, &painter, rect());
}

void CImageViewWnd::SetCursor(Qt::CursorShape shape)
{
    ShowSystemCursor(this, shape);
}

void CImageViewWnd::XorOutline(const QRect &rect)
{
    ToggleOutline(rect);
}

void CImageViewWnd::RescaleNotes()
{
    if (CPageRenderer::PagesInUse()) {
        m_rescalePending = true;
        return;
    }
    m_rescalePending = false;
    if (m_page && !size().isEmpty())
        m_page->Widgets().RescaleAll(m_page->PageSize(), size());
}

void CImageViewWnd::PaintContent(QPainter *dc)
{
    if (m_rescalePending)
        RescaleNotes();
    if (m_page && CPageRenderer::PagesInUse()) {
        // Drawing the page would redo its cache and notes under the publish
        // workers: what was drawn last stands in, and the whole page is
        // drawn once the publish is over.
        const CBitmapHolder &cache = CPageRenderer::CanvasCache();
        if (cache.IsValid())
            dc->drawImage(rect(), cache.Image());
        m_rescalePending = true;
    } else if (m_page) {
        CPageRenderer::RenderToCanvas(*m_page, dc, rect());
    }
    if (hasFocus()) {
        // The keyboard is here: a frame in the highlight colour around the
        // part of the page in view (the page may be larger than the view).
        QRect shown = visibleRegion().boundingRect();
        if (shown.isEmpty())
            shown = rect();
        dc->save();
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kFocusFrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        dc->setPen(pen);
        dc->setBrush(Qt::NoBrush);
        const double inset = kFocusFrameWidth / 2.0;
        dc->drawRect(QRectF(shown).adjusted(inset, inset, -inset, -inset));
        dc->restore();
    }
}

void CImageViewWnd::focusInEvent(QFocusEvent *event)
{
    CScrollablePanel::focusInEvent(event);
    update();
}

void CImageViewWnd::focusOutEvent(QFocusEvent *event)
{
    CScrollablePanel::focusOutEvent(event);
    update();
}

// ---------------------------------------------------------------------------
// Mouse and keys

void CImageViewWnd::mousePressEvent(QMouseEvent *event)
{
    if (!m_page) {
        CScrollablePanel::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
    if (event->modifiers() & Qt::AltModifier) {
        // Alt + press: the photo of the panel here may be dragged onto
        // another panel.
        CPhotoPanel *panel = m_page->PanelAt(point, size());
        if (panel && panel->HasPhoto()) {
            m_swapPanel = panel;
            m_swapPressPoint = point;
        }
        return;
    }
    // A press without its release (the pointer grabbed elsewhere) ends
    // its step with the next one.
    m_pressStep.reset();
    ClearOutlines();
    m_pressStep = std::make_unique<CAlbumHistory::Step>(m_history, PressStepName(*m_page, point),
                                                        m_page->Path());
    m_page->MouseDown(size(), point, event->buttons(), event->modifiers());
}

void CImageViewWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_page) {
        CScrollablePanel::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (m_swapPanel) {
        const QPoint moved = point - m_swapPressPoint;
        if ((event->buttons() & Qt::LeftButton) &&
            (std::abs(moved.x()) > kSwapDragDistance || std::abs(moved.y()) > kSwapDragDistance))
            StartSwapDrag();
        return;
    }
    m_page->MouseMove(point);
}

void CImageViewWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_page) {
        CScrollablePanel::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (m_swapPanel) {
            // Released before the drag began: nothing happens.
            m_swapPanel = nullptr;
            return;
        }
        m_page->MouseUp(point);
        // The drag's outlines (where the note was and where it went) are
        // the gesture's own: they go with the release.
        ClearOutlines();
        m_pressStep.reset();
    } else if (event->button() == Qt::RightButton) {
        ShowContextMenu(point);
    }
}

void CImageViewWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_page || event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    if (auto *note = dynamic_cast<CWText *>(m_page->Widgets().WidgetAt(point))) {
        BeginNoteEdit(note);
        return;
    }
    if (m_page->Widgets().WidgetAt(point)) {
        // Another kind of widget: its properties, as before.
        CAlbumHistory::Step step(m_history, QStringLiteral("Edit Text"), m_page->Path());
        m_page->DoubleClick(point);
        return;
    }
    CAlbumHistory::Step step(m_history, QStringLiteral("Fit Photo"), m_page->Path());
    m_page->ResetPhotoZoomAt(size(), point);
}

void CImageViewWnd::BeginNoteEdit(CWText *note)
{
    if (!m_page || !note || !NoteOnPage(*m_page, note))
        return;
    m_editedNote = note;
    m_noteEditor->Begin(*note, NoteEditorRect(*note));
}

QRect CImageViewWnd::NoteEditorRect(const CWText &note) const
{
    // Over the note, at least a few letters wide and a line high, inside
    // the canvas.
    const QFontMetrics metrics(note.MakeFont(note.CanvasFontSize() > 0 ? note.CanvasFontSize() : 12.0));
    const QRect placed = note.GetRect().ToQRect();
    QRect box = placed;
    box.setWidth(std::max(box.width(), metrics.averageCharWidth() * 8));
    box.setHeight(std::max(box.height(), metrics.lineSpacing() + 8));
    box = box.intersected(rect());
    if (box.isEmpty())
        box = QRect(placed.topLeft(), QSize(120, metrics.lineSpacing() + 8)) & rect();
    return box;
}

void CImageViewWnd::EndNoteEdit(const QString &text, bool commit)
{
    CWText *note = m_editedNote;
    m_editedNote = nullptr;
    const bool here = m_page && note && NoteOnPage(*m_page, note);
    // An emptied note keeps its text: Delete removes a note.
    if (commit && here && !text.isEmpty() && text != note->Text()) {
        CAlbumHistory::Step step(m_history, QStringLiteral("Edit Text"), m_page->Path());
        CWTextProperties properties = note->GetProperties();
        properties.text = text;
        // The box grows to hold the text as after the Text sheet.
        note->ApplyProperties(properties);
        note->RedrawNow();
        m_page->PostPageChanged();
    }
    update();
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

bool CImageViewWnd::ZoomPhoto(double factor, const QPoint *point)
{
    if (!m_page)
        return false;
    CAlbumHistory::Step step(m_history, QStringLiteral("Zoom Photo"), m_page->Path());
    // The notches of one turn of the wheel (or a held key) are one step.
    step.MarkBurst();
    return point ? m_page->ZoomPhotoAt(size(), *point, factor) : m_page->ZoomSelectedPhoto(factor);
}

void CImageViewWnd::wheelEvent(QWheelEvent *event)
{
    // Ctrl + wheel zooms the canvas: the frame around it takes that, and a
    // wheel away from a photo scrolls it.
    const QPoint point = event->position().toPoint();
    const CPhotoPanel *panel =
        m_page && !(event->modifiers() & Qt::ControlModifier) ? m_page->PanelAt(point, size()) : nullptr;
    const int delta = event->angleDelta().y();
    if (!panel || !panel->HasPhoto() || delta == 0) {
        // Handed to the frame here rather than left to propagate, which Qt
        // does for the mouse's own events only.
        QWidget *frame = parentWidget();
        if (!frame) {
            event->ignore();
            return;
        }
        const QPointF at = event->position() + QPointF(pos());
        QWheelEvent forwarded(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                              event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                              event->source());
        QApplication::sendEvent(frame, &forwarded);
        event->setAccepted(forwarded.isAccepted());
        return;
    }
    // One step per notch (120); a fine wheel zooms by its fraction.
    ZoomPhoto(std::pow(panelzoom::kStep, delta / 120.0), &point);
    event->accept();
}

void CImageViewWnd::keyPressEvent(QKeyEvent *event)
{
    if (!m_page) {
        CScrollablePanel::keyPressEvent(event);
        return;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const int key = event->key();
    if (plain && (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus)) {
        // + and - zoom the selected panel's photo.
        if (m_page->SelectedPanel() && m_page->SelectedPanel()->HasPhoto()) {
            ZoomPhoto(key == Qt::Key_Minus ? 1.0 / panelzoom::kStep : panelzoom::kStep, nullptr);
            event->accept();
            return;
        }
    }
    m_page->KeyDown(key);
    event->accept();
}

void CImageViewWnd::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_page) {
        CScrollablePanel::keyReleaseEvent(event);
        return;
    }
    // A held key repeats its press only: one release ends it, so a held
    // Delete removes one note, not one per repeat.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    CAlbumHistory::Step step(m_history,
                             event->key() == Qt::Key_Delete
                                 ? CommandStepName(*m_page, CPageItem::kCommandDelete)
                                 : QString(),
                             m_page->Path());
    m_page->KeyUp(event->key());
    event->accept();
}

void CImageViewWnd::resizeEvent(QResizeEvent *event)
{
    CScrollablePanel::resizeEvent(event);
    update();
    RescaleNotes();
    // A note being edited while the canvas zooms: the editor follows it.
    if (m_noteEditor->IsEditing() && m_page && m_editedNote && NoteOnPage(*m_page, m_editedNote))
        m_noteEditor->Place(NoteEditorRect(*m_editedNote));
}

// ---------------------------------------------------------------------------
// Context menu

QMenu *CImageViewWnd::CreateContextMenu(const CPageItem::ContextMenuState &state, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const auto add = [](QMenu *to, const QString &text, int id, bool enabled) {
        QAction *action = to->addAction(text);
        action->setData(id);
        action->setEnabled(enabled);
    };
    add(menu, QStringLiteral("Delete"), CPageItem::kCommandDelete, state.deleteItem);
    add(menu, QStringLiteral("Bring To Front"), CPageItem::kCommandBringToFront, state.bringToFront);
    add(menu, QStringLiteral("Send To Back"), CPageItem::kCommandSendToBack, state.sendToBack);
    menu->addSeparator();
    QMenu *insert = menu->addMenu(QStringLiteral("Insert Widget"));
    add(insert, QStringLiteral("Text"), CPageItem::kCommandInsertText, state.insertText);
    menu->addSeparator();
    add(menu, QStringLiteral("Properties"), CPageItem::kCommandProperties, state.properties);
    return menu;
}

void CImageViewWnd::ShowContextMenu(const QPoint &point)
{
    if (!m_page)
        return;
    const CPageItem::ContextMenuState state = m_page->PrepareContextMenu(size(), point);
    QPointer<QMenu> menu = CreateContextMenu(state, this);
    emit contextMenuAboutToShow(menu);
    QAction *chosen = menu->exec(mapToGlobal(point));
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu.data();
    // The page may have gone while the menu was open.
    if (id != 0 && m_page)
        OnCommand(id);
}

void CImageViewWnd::OnCommand(int id)
{
    if (!m_page)
        return;
    CAlbumHistory::Step step(m_history, CommandStepName(*m_page, id), m_page->Path());
    m_page->Command(id);
}

// ---------------------------------------------------------------------------
// Drag and drop

QMimeData *CImageViewWnd::CreateSwapData(CPhotoPanel *panel, std::unique_ptr<CDragToken> &token) const
{
    token = std::make_unique<CDragToken>(panel, ObjectKind::PhotoPanel);
    auto *data = new QMimeData;
    data->setData(dragformat::kSwapImage, token->Payload());
    return data;
}

void CImageViewWnd::StartSwapDrag()
{
    CPhotoPanel *panel = m_swapPanel;
    m_swapPanel = nullptr;
    if (!m_page || !PanelOnPage(*m_page, panel) || !panel->HasPhoto())
        return;
    std::unique_ptr<CDragToken> token;
    auto *drag = new QDrag(this);
    drag->setMimeData(CreateSwapData(panel, token));
    const FloatRect r = panel->PanelRect(m_page->FrameSize(), m_page->PannelMargin(), width(), height());
    const QRect area = r.ToRectF().toAlignedRect().intersected(rect());
    if (!area.isEmpty()) {
        // A small copy of the dragged photo follows the pointer.
        QPixmap pixmap = grab(area).scaled(QSize(96, 96), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    }
    drag->exec(Qt::CopyAction);
    // The token dies here: a late payload of this drag names nothing.
}

Qt::DropAction CImageViewWnd::DragEnterAt(const QMimeData *data, const QPoint &point) const
{
    if (!m_page || !data)
        return Qt::IgnoreAction;
    if (data->hasFormat(dragformat::kDropObject))
        return CImageListBox::SourceOf(data, dragformat::kDropObject) ? Qt::CopyAction : Qt::IgnoreAction;
    if (data->hasFormat(dragformat::kSwapImage)) {
        if (!CDragObjectTable::ResolveData(data, dragformat::kSwapImage, ObjectKind::PhotoPanel))
            return Qt::IgnoreAction;
        const CPhotoPanel *panel = m_page->PanelAt(point, size());
        return panel && panel->HasPhoto() ? Qt::CopyAction : Qt::IgnoreAction;
    }
    // Files are taken in wherever they enter: the moves that follow say
    // where they can land.
    if (m_photoList && !LocalFiles(data).isEmpty())
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

Qt::DropAction CImageViewWnd::DragOverAt(const QMimeData *data, const QPoint &point) const
{
    if (!m_page || !data)
        return Qt::IgnoreAction;
    if (data->hasFormat(dragformat::kDropObject))
        return CImageListBox::SourceOf(data, dragformat::kDropObject) ? Qt::CopyAction : Qt::IgnoreAction;
    if (data->hasFormat(dragformat::kSwapImage)) {
        if (!CDragObjectTable::ResolveData(data, dragformat::kSwapImage, ObjectKind::PhotoPanel))
            return Qt::IgnoreAction;
        return m_page->PanelAt(point, size()) ? Qt::CopyAction : Qt::IgnoreAction;
    }
    if (m_photoList && !LocalFiles(data).isEmpty()) {
        // Files from the file manager land in a panel only.
        return m_page->PanelAt(point, size()) ? Qt::CopyAction : Qt::IgnoreAction;
    }
    return Qt::IgnoreAction;
}

bool CImageViewWnd::DropAt(const QMimeData *data, const QPoint &point)
{
    if (!m_page || !data)
        return false;
    if (data->hasFormat(dragformat::kDropObject)) {
        CImageListBox *list = CImageListBox::SourceOf(data, dragformat::kDropObject);
        if (!list)
            return false; // another process's drag, or a list that is gone
        const int selected = list->GetCurSel();
        if (selected < 0)
            return true;
        const QString photo = list->GetText(selected);
        const QPoint pagePoint = ToPagePoint(point, size(), m_page->PageSize());
        CAlbumHistory::Step step(m_history, QStringLiteral("Place Photo"), m_page->Path());
        if (m_page->DropPhoto(pagePoint, photo) >= 0) {
            update();
            m_page->RefreshListItem();
            setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    if (data->hasFormat(dragformat::kSwapImage)) {
        auto *source = CDragObjectTable::Resolve<CPhotoPanel>(data, dragformat::kSwapImage,
                                                              ObjectKind::PhotoPanel);
        if (!source)
            return false;
        CPhotoPanel *target = m_page->PanelAt(point, size());
        if (target && target != source && PanelOnPage(*m_page, source)) {
            CAlbumHistory::Step step(m_history, QStringLiteral("Swap Photos"), m_page->Path());
            update();
            m_page->SelectPanel(target);
            m_page->SwapPhotos(target, source);
        }
        return true;
    }
    const QStringList files = m_photoList ? LocalFiles(data) : QStringList();
    if (files.isEmpty() || !m_page->PanelAt(point, size()))
        return false;
    ImportIntoPanel(files, ToPagePoint(point, size(), m_page->PageSize()));
    return true;
}

void CImageViewWnd::ImportIntoPanel(const QStringList &files, const QPoint &pagePoint)
{
    // The photos come in as the photo list takes dropped files (the same
    // checks, the same messages for files it refuses) and the first of them
    // goes into the panel: one step, open while they come in.
    CAlbumHistory *history = m_photoList->History();
    if (history)
        history->Begin();
    auto *importer = new CPhotoImporter(m_photoList, m_photoList->Project(), files);
    importer->SetRecordsStep(false);
    const QString key = m_page->Path();
    connect(importer, &CPhotoImporter::finished, this, [this, importer, history, key, pagePoint] {
        const QStringList photos = importer->InAlbumInOrder();
        // Only where the page is still the one shown.
        if (!photos.isEmpty() && m_page && m_page->Path() == key) {
            if (m_page->DropPhoto(pagePoint, photos.first()) >= 0) {
                update();
                m_page->RefreshListItem();
            }
        }
        if (history)
            history->End(QStringLiteral("Place Photo"));
    });
    importer->Start(window());
}

void CImageViewWnd::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QPoint point = event->position().toPoint();
    const Qt::DropAction action = DragEnterAt(data, point);
    // A live swap drag is followed even where it cannot land yet: the move
    // events that follow decide where it can.
    const bool follow = m_page && data && data->hasFormat(dragformat::kSwapImage) &&
                        !data->hasFormat(dragformat::kDropObject) &&
                        CDragObjectTable::ResolveData(data, dragformat::kSwapImage, ObjectKind::PhotoPanel);
    if (action == Qt::CopyAction || follow) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

void CImageViewWnd::dragMoveEvent(QDragMoveEvent *event)
{
    if (DragOverAt(event->mimeData(), event->position().toPoint()) == Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CImageViewWnd::dropEvent(QDropEvent *event)
{
    if (DropAt(event->mimeData(), event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
