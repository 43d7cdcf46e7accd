// CImageListBox: dragging entries out, and what may be dropped on the list.

#include "ui/lists/CImageListBox.h"

#include <algorithm>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

#include "page/CAlbumHistory.h"
#include "ui/lists/CPhotoImporter.h"
#include "ui/lists/DragFormats.h"

namespace {

// Auto-scroll band at the top and bottom while something is dragged over.
constexpr int kAutoScrollBand = 24;

} // namespace

// ---------------------------------------------------------------------------
// Drag and drop

QMimeData *CImageListBox::CreateDragData() const
{
    if (m_curSel < 0)
        return nullptr;
    auto *data = new QMimeData;
    // The payload names the list, not the entry: DropAt asks the source list for its current
    // selection when the drop arrives, so the selection must stay put during the drag.
    const QByteArray payload = m_token->Payload();
    data->setData(m_swapFormat, payload);
    if (m_offersDropObject)
        data->setData(dragformat::kDropObject, payload);
    return data;
}

void CImageListBox::StartDrag()
{
    QMimeData *data = CreateDragData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect thumb = ItemRect(m_curSel).adjusted(kInsetLeft, kInsetTop, -kInsetRight, -kInsetBottom);
    if (!thumb.isEmpty()) {
        // The dragged entry's thumbnail, a little smaller, under the pointer.
        QPixmap pixmap = viewport()->grab(thumb).scaledToWidth(
            std::max(1, thumb.width() * 2 / 3), Qt::SmoothTransformation);
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    }
    m_dragging = true;
    // Runs its own event loop and returns only when the drag has ended, so m_dragging is true for
    // all events handled meanwhile.
    drag->exec(Qt::CopyAction);
    m_dragging = false;
    // The drag loop took the release.
    m_pressed = false;
    UpdateHover(viewport()->mapFromGlobal(QCursor::pos()));
}

CImageListBox *CImageListBox::SourceOf(const QMimeData *data, const QString &format)
{
    return CDragObjectTable::Resolve<CImageListBox>(data, format, dragformat::ObjectKind::ListBox);
}

namespace {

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

} // namespace

bool CImageListBox::AcceptsDrag(const QMimeData *data) const
{
    if (!data)
        return false;
    // The move format decides alone: if its source list no longer resolves, the drag is refused
    // even when it also carries files.
    if (data->hasFormat(m_swapFormat))
        return SourceOf(data, m_swapFormat) != nullptr;
    return m_acceptsFiles && !LocalFiles(data).isEmpty();
}

bool CImageListBox::DropAt(const QMimeData *data, const QPoint &point)
{
    if (!data)
        return false;
    if (data->hasFormat(m_swapFormat)) {
        CImageListBox *source = SourceOf(data, m_swapFormat);
        if (!source)
            return false; // another process's drag, or a list that is gone
        const int from = source->GetCurSel();
        const int to = ItemFromPoint(point);
        if (from != -1 && to != -1) {
            CAlbumHistory::Step step(m_history, MoveStepName());
            MoveItem(from, to);
        }
        // Counts as handled even when nothing moved, for example on a drop where ItemFromPoint
        // gives -1.
        return true;
    }
    const QStringList files = m_acceptsFiles ? LocalFiles(data) : QStringList();
    if (files.isEmpty())
        return false;
    // No pointer is kept because the importer deletes itself when it has finished. The drop is
    // reported as accepted while photos may still be coming in.
    auto *importer = new CPhotoImporter(this, m_project, files);
    importer->Start(window());
    return true;
}

void CImageListBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (AcceptsDrag(event->mimeData())) {
        // StartDrag offers only the copy action, so moves within the list are accepted as copies
        // too; the reordering is done by DropAt, not by the action.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CImageListBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (!AcceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    const int y = event->position().toPoint().y();
    QScrollBar *bar = verticalScrollBar();
    // Each move event within the band scrolls by a third of a single step: with a step of 60, by
    // 20. In a viewport 300 high, the bands are y below 24 and y above 276. The scroll bar itself
    // clamps the value at both ends.
    if (y < kAutoScrollBand)
        bar->setValue(bar->value() - bar->singleStep() / 3);
    else if (y > viewport()->height() - kAutoScrollBand)
        bar->setValue(bar->value() + bar->singleStep() / 3);
    // Done after scrolling, since a different entry may now lie under the same point.
    UpdateHover(event->position().toPoint());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CImageListBox::dropEvent(QDropEvent *event)
{
    if (DropAt(event->mimeData(), event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
