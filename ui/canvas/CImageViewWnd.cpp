#include "ui/canvas/CImageViewWnd.h"

#include <cstdlib>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/CWidget.h"
#include "ui/controls/SystemCursor.h"
#include "ui/lists/CImageListBox.h"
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
}

CImageViewWnd::~CImageViewWnd()
{
    RestoreSystemCursor();
}

void CImageViewWnd::SetCurrentPage(CPageItem *page)
{
    if (page == m_page) {
        update();
        return;
    }
    m_page = page;
    m_swapPanel = nullptr;
    ClearOutlines();
    SetFrameColor(page ? 0 : kNoPageBorderColour);
    update();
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

void CImageViewWnd::PaintContent(QPainter *dc)
{
    if (m_page)
        CPageRenderer::RenderToCanvas(*m_page, dc, rect());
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
    if (m_page && event->button() == Qt::LeftButton) {
        CAlbumHistory::Step step(m_history, QStringLiteral("Edit Text"), m_page->Path());
        m_page->DoubleClick(event->position().toPoint());
    }
}

void CImageViewWnd::keyPressEvent(QKeyEvent *event)
{
    if (!m_page) {
        CScrollablePanel::keyPressEvent(event);
        return;
    }
    m_page->KeyDown(event->key());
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
    if (m_page && !size().isEmpty())
        m_page->Widgets().RescaleAll(m_page->PageSize(), size());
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
    return false;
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
