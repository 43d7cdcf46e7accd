/*
 * Keeps a scrolling column of photo entries, each identified by its path, together with their
 * thumbnails and the user's selection. The order lives in m_keys, mirrored by m_keySet, while the
 * thumbnail data lives in m_items under the same path, so an entry can move without its item being
 * touched. Additions meet in AddWithThumbnail, which either makes the thumbnail on the spot or
 * hands it to the pool; the result comes back through OnThumbnail and is matched by a serial. The
 * current entry is an index that has to follow insertions and removals, whereas the other selected
 * entries and the range anchor are kept by path. Mouse and key handlers go through the selection
 * helpers and send selChange afterwards.
 */
#include "ui/lists/CImageListBox.h"

#include <algorithm>
#include <utility>

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QThread>
#include <QTimer>

#include "app/base/ThreadHandOff.h"
#include "publish/files/FileHelpers.h"
#include "ui/lists/DragFormats.h"
#include "ui/lumbric/CRenderEngine.h"

namespace {

// A list narrower than this has not been laid out yet; its thumbnails are
// made for a usual width and drawn fitted later.
constexpr int kMinimumThumbnailWidth = 16;
constexpr int kFallbackThumbnailWidth = 160;

} // namespace

CImageListBox::CImageListBox(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_swapFormat(dragformat::kSwapItemIndex)
    , m_token(std::make_unique<CDragToken>(this, dragformat::ObjectKind::ListBox))
    , m_thumbnails(std::make_unique<CThumbnailPool>())
{
    handoff::Prepare();

    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Move events are needed without a pressed button too, or the hover entry would not follow the
    // pointer.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a paint, so the painting code has to cover the whole
    // exposed area itself, including the space below the last entry.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One step is 135 / 3 = 45 pixels, so three steps move the list by one entry.
    verticalScrollBar()->setSingleStep(kItemHeight / 3);
    // A slim dark scroll bar that belongs to the grey list.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #5a5a5a; width: 10px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #8c8c8c; min-height: 24px; border-radius: 4px;"
        " margin: 1px; }"
        "QScrollBar::handle:vertical:hover { background: #a8a8a8; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

CImageListBox::~CImageListBox()
{
    // Queued decodes are dropped; running ones finish, and their results
    // (posted to this object) die with it.
    m_thumbnails.reset();
}

// ---------------------------------------------------------------------------
// Thumbnails

QString CImageListBox::TitleOf(const QString &path)
{
    // A backslash counts as the separator when the path has one; '/' is looked for only otherwise.
    int slash = path.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0)
        slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A separator at position 0 also gives no title, so "/a.jpg" yields an empty string, as does a
    // name without a dot after its folder.
    if (slash <= 0 || dot <= 0 || dot <= slash)
        return QString();
    // For "/photos/a.b.jpg" the slash is at 7 and the last dot at 11, so three characters from
    // position 8 are taken: "a.b".
    return path.mid(slash + 1, dot - slash - 1);
}

QRect CImageListBox::GetThumbnailRect() const
{
    int width = viewport()->width();
    // A viewport 200 wide gives a box of 190 by 110. Below 26 pixels less than the minimum of 16
    // is left between the insets, so a width of 170 is assumed and the box becomes 160 by 110.
    if (width - kInsetLeft - kInsetRight < kMinimumThumbnailWidth)
        width = kFallbackThumbnailWidth + kInsetLeft + kInsetRight;
    return LumbricRect(kInsetLeft, kInsetTop, width - kInsetRight, kItemHeight - kInsetBottom);
}

int CImageListBox::AddItem(const QString &key)
{
    return AddWithThumbnail(-1, key, AddMode::Now);
}

int CImageListBox::InsertItem(int index, const QString &key)
{
    return AddWithThumbnail(index, key, AddMode::Now);
}

int CImageListBox::QueueItem(const QString &key)
{
    return AddWithThumbnail(-1, key, AddMode::Queued);
}

// The item is prepared first, then stored, then its key is put into the list; a refusal at any of
// these points returns -1 and leaves the list as it was. The mode decides what happens to a file
// that cannot be read: Now and Queued refuse it, Kept stores it as missing.
int CImageListBox::AddWithThumbnail(int index, const QString &key, AddMode mode, bool quietly)
{
    // m_keySet is asked as well as m_items, because a derived list may enter keys through
    // InsertKey while holding its items elsewhere.
    if (key.isEmpty() || m_items.contains(key) || m_keySet.contains(key))
        return -1;
    if (index < -1 || index > GetCount())
        return -1;

    CImageItem item;
    item.kept = mode == AddMode::Kept;
    if (mode == AddMode::Now) {
        item.thumbnail = CThumbnailPool::MakeThumbnail(key, ThumbnailBox());
        if (item.thumbnail.isNull())
            return -1;
    } else if (item.kept && !QFileInfo(key).isFile()) {
        // A stat, nothing more: an album may name very many missing photos.
        item.missing = true;
    } else if (IsRegularFile(key) && QImageReader(key).canRead()) {
        // (A FIFO or a device is never read: it would block the window.)
        // Only the header now; the pixels come from the pool.
        item.pending = true;
    } else if (item.kept) {
        item.missing = true;
    } else {
        return -1;
    }
    item.path = key;
    item.title = TitleOf(key);
    item.serial = m_nextSerial++;
    // The item has to be in place before its key enters the list: a painted entry without an item
    // is scheduled for removal. InsertKey does not change m_items, so the iterator is still valid
    // when the decode is started below.
    auto stored = m_items.insert(key, item);

    if (!InsertKey(index, key)) {
        m_items.remove(key);
        return -1;
    }
    // The count already includes the new entry here, so an appended one sits at GetCount() - 1.
    const int at = index < 0 ? GetCount() - 1 : index;
    if (stored->pending)
        DecodeThumbnail(key, *stored);
    if (quietly)
        return at;

    // While an entry is being dragged it stays the selection: the drop
    // takes the selected entry as the dragged one.
    if (!m_dragging)
        SetCurSel(at);
    RefreshItem(at);
    return at;
}

// Starts a background decode and records its serial as the one awaited for this key. A newer call
// for the same key replaces that record, which makes the result of the older decode stale.
void CImageListBox::DecodeThumbnail(const QString &key, CImageItem &item)
{
    item.pending = true;
    // The first photo queued gets 1 when its item is built and 2 here. Removed and queued again it
    // gets 3 and then 4, so a late result carrying 2 no longer matches and is ignored.
    item.serial = m_nextSerial++;
    m_pendingSerials.insert(key, item.serial);
    const quint64 serial = item.serial;
    // Key and serial are captured by value: the caller's string and the item may both be gone when
    // the result arrives.
    m_thumbnails->Decode(this, key, ThumbnailBox(), [this, key, serial](const QImage &thumbnail) {
        OnThumbnail(key, serial, thumbnail);
    });
}

void CImageListBox::OnThumbnail(const QString &key, quint64 serial, const QImage &thumbnail)
{
    const auto pending = m_pendingSerials.constFind(key);
    if (pending == m_pendingSerials.cend() || pending.value() != serial)
        return; // the entry went away, or came back as another entry
    // Erased before any signal is sent, so a receiver of thumbnailReady that asks
    // PendingThumbnails no longer counts this photo.
    m_pendingSerials.erase(pending);
    const auto it = m_items.find(key);
    if (it == m_items.end())
        return;
    if (thumbnail.isNull() && it->kept) {
        // A project photo stays, shown as missing.
        it->pending = false;
        it->missing = true;
        it->thumbnail = QImage();
        RefreshItem(FindString(key));
        emit thumbnailReady(key, false);
        return;
    }
    if (thumbnail.isNull()) {
        const int index = FindString(key);
        // RemoveAt also repairs the selection. The removal from m_items after it covers an item
        // whose key is not in the list.
        if (index >= 0)
            RemoveAt(index);
        m_items.remove(key);
        emit thumbnailReady(key, false);
        return;
    }
    it->thumbnail = thumbnail;
    it->pending = false;
    it->missing = false;
    RefreshItem(FindString(key));
    emit thumbnailReady(key, true);
}

void CImageListBox::ForgetPending(const QString &key)
{
    m_pendingSerials.remove(key);
}

void CImageListBox::AddPhoto(const QString &path)
{
    AddPhotos(QStringList{path});
}

// Adds photos as kept entries and selects just the last one that was really added. Duplicates
// return -1 and do not count, so a call that adds nothing leaves the selection alone.
void CImageListBox::AddPhotos(const QStringList &paths)
{
    if (QThread::currentThread() != thread()) {
        // The thread that opens a project: the list changes on its own
        // thread, all photos in one go.
        handoff::RunBlocking([this, &paths] { AddPhotos(paths); });
        return;
    }
    int last = -1;
    for (const QString &path : paths) {
        const int at = AddWithThumbnail(-1, path, AddMode::Kept, true);
        if (at >= 0)
            last = at;
    }
    if (last >= 0 && !m_dragging)
        SetCurSel(last);
}

// Gives entries a new path in place and returns how many were changed, not counting entries
// dropped as duplicates. Each move is looked up by the entry's old path, so paths that are not in
// the list are ignored.
int CImageListBox::RelinkPhotos(const QHash<QString, QString> &moves)
{
    int relinked = 0;
    for (int index = 0; index < GetCount(); ++index) {
        const QString old = m_keys.at(index);
        const auto move = moves.constFind(old);
        if (move == moves.cend())
            continue;
        const QString &now = move.value();
        if (now != old && m_keySet.contains(now)) {
            // The step back balances the loop's increment, so the entry that slides into the gap
            // is looked at too. With a, b and the move a to b, a is removed at 0, the index goes
            // to -1 and then to 0, where b now is.
            RemoveAt(index--);
            continue;
        }
        // The item is moved rather than built anew so that its kept flag survives: a kept photo
        // whose new file cannot be decoded is then marked missing instead of leaving the list.
        CImageItem item = m_items.take(old);
        ForgetPending(old);
        item.path = now;
        item.title = TitleOf(now);
        item.missing = false;
        item.thumbnail = QImage();
        // The path is stored in the order, the key set, the selection and the anchor, and they
        // have to change together. The current entry is an index and stays right. Removing old
        // before inserting now matters when both are the same path: the reverse order would lose
        // the key.
        m_keys[index] = now;
        m_keySet.remove(old);
        m_keySet.insert(now);
        if (m_selected.remove(old))
            m_selected.insert(now);
        if (m_anchor == old)
            m_anchor = now;
        DecodeThumbnail(now, *m_items.insert(now, item));
        RefreshItem(index);
        ++relinked;
    }
    return relinked;
}

// Makes the list match paths in three steps: drop entries that are not named, queue the new ones,
// then put the order right. Entries that remain keep their items and so their thumbnails.
void CImageListBox::SetPhotos(const QStringList &paths)
{
    if (paths == m_keys)
        return;
    // Remembered by text, because removals and the new order change the indexes and QueueItem
    // selects what it adds.
    const QString selected = GetText(m_curSel);
    // Going backwards keeps the indexes still to be visited valid. RemoveKey is used instead of
    // RemoveAt, which would choose a new selection for each removed entry.
    for (int i = GetCount() - 1; i >= 0; --i) {
        const QString key = m_keys.at(i);
        if (!paths.contains(key)) {
            RemoveKey(i);
            m_items.remove(key);
            ForgetPending(key);
        }
    }
    for (const QString &path : paths) {
        if (FindString(path) < 0)
            QueueItem(path);
    }
    QStringList ordered;
    for (const QString &path : paths) {
        // Leaves out paths that QueueItem refused and repeated ones, so m_keys holds each key once
        // and agrees with m_keySet.
        if (m_keys.contains(path) && !ordered.contains(path))
            ordered.append(path);
    }
    m_keys = ordered;
    m_keySet = QSet<QString>(ordered.cbegin(), ordered.cend());
    // When the former current entry is gone, the first entry still in m_selected takes over;
    // without one the list ends up with no current entry.
    m_curSel = FindString(selected);
    m_selected.intersect(m_keySet);
    if (m_curSel < 0)
        m_curSel = NearestSelected(0);
    m_hoverIndex = -1;
    UpdateScrollBar();
    viewport()->update();
}

const CImageItem *CImageListBox::FindItem(const QString &key) const
{
    const auto it = m_items.constFind(key);
    return it == m_items.cend() ? nullptr : &it.value();
}

// ---------------------------------------------------------------------------
// Entries and selection

bool CImageListBox::InsertKey(int index, const QString &key)
{
    if (index < -1 || index > GetCount() || m_keySet.contains(key))
        return false;
    if (index == -1)
        index = GetCount();
    m_keys.insert(index, key);
    m_keySet.insert(key);
    // The current entry keeps its place in the user's eyes: with entry 2 current, an insertion at
    // 2 pushes it to 3. Without a selection the -1 is below any valid index and stays.
    if (m_curSel >= index)
        ++m_curSel;
    // Another entry now lies under the pointer; the next UpdateHover finds out which.
    if (m_hoverIndex >= index)
        m_hoverIndex = -1;
    UpdateScrollBar();
    viewport()->update();
    return true;
}

// Takes out the key and its selection mark but leaves m_items alone, which is what lets MoveItem
// put the same entry back with its thumbnail. If the current entry goes, m_curSel becomes -1 and
// the caller chooses a successor.
bool CImageListBox::RemoveKey(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    const QString key = m_keys.takeAt(index);
    m_keySet.remove(key);
    m_selected.remove(key);
    if (m_curSel == index)
        m_curSel = -1;
    else if (m_curSel > index)
        --m_curSel;
    m_hoverIndex = -1;
    UpdateScrollBar();
    viewport()->update();
    return true;
}

void CImageListBox::ClearKeys()
{
    m_keys.clear();
    m_keySet.clear();
    m_selected.clear();
    m_curSel = -1;
    m_hoverIndex = -1;
    UpdateScrollBar();
    viewport()->update();
}

void CImageListBox::RemoveAt(int index)
{
    // The key and both selection facts have to be read before RemoveKey, which shifts the indexes
    // and clears the marks they are based on.
    const QString key = GetText(index);
    const bool wasSelected = index == m_curSel;
    const bool several = HasOthersSelected();
    if (RemoveKey(index)) {
        m_items.remove(key);
        ForgetPending(key);
    }
    if (m_dragging && !wasSelected)
        return; // the dragged entry stays selected
    if (several) {
        // The rest of a multi-selection stays; when the current entry went,
        // the nearest selected one takes its place.
        if (m_curSel < 0) {
            // The index now refers to the shortened list. If 3 was removed while 2 and 4 were
            // selected, the old 4 is at 3 with distance 0 and wins over 2 with distance 1.
            m_curSel = NearestSelected(index);
            RefreshItem(m_curSel);
            EnsureVisible(m_curSel);
        }
        return;
    }
    // GetCount() is already the shortened count. Removing 3 of five entries selects 2; removing 0
    // selects the new entry 0; removing the only one asks for 0 in an empty list, which becomes
    // -1.
    SetCurSel(index > 0 && GetCount() >= index ? index - 1 : index);
}

void CImageListBox::RemoveAll()
{
    m_items.clear();
    m_pendingSerials.clear();
    ClearKeys();
}

// The common way to a single selection: it drops the other selected entries, moves the anchor
// along and scrolls, but sends no signal. An index outside the list means no selection.
int CImageListBox::SetSelectionQuietly(int index)
{
    const int old = m_curSel;
    m_curSel = (index >= 0 && index < GetCount()) ? index : -1;
    // Entries anywhere in view may lose their mark here, so the whole viewport is repainted;
    // otherwise the old and the new entry are enough.
    if (!m_selected.isEmpty()) {
        m_selected.clear();
        viewport()->update();
    } else if (old != m_curSel) {
        RefreshItem(old);
        RefreshItem(m_curSel);
    }
    m_anchor = GetText(m_curSel);
    EnsureVisible(m_curSel);
    return m_curSel;
}

int CImageListBox::SetCurSel(int index)
{
    return SetSelectionQuietly(index);
}

void CImageListBox::UserSelect(int index)
{
    // Choosing the entry that is already the only selected one is no change and sends no
    // selChange. With others selected it goes on, since they are about to be dropped.
    if (index < 0 || index >= GetCount() || (index == m_curSel && !HasOthersSelected()))
        return;
    SetSelectionQuietly(index);
    NotifySelChange();
}

void CImageListBox::NotifySelChange()
{
    OnSelChange();
    emit selChange();
}

// ---------------------------------------------------------------------------
// Several selections

void CImageListBox::SetMultiSelection(bool on)
{
    m_multiSelect = on;
    if (!on)
        CollapseSelection();
}

bool CImageListBox::IsSelected(int index) const
{
    if (index < 0 || index >= GetCount())
        return false;
    return index == m_curSel || m_selected.contains(m_keys.at(index));
}

QList<int> CImageListBox::SelectedIndexes() const
{
    QList<int> indexes;
    if (m_curSel < 0)
        return indexes;
    if (m_selected.isEmpty())
        return {m_curSel};
    for (int index = 0; index < GetCount(); ++index) {
        if (IsSelected(index))
            indexes.append(index);
    }
    return indexes;
}

QStringList CImageListBox::SelectedPhotos() const
{
    QStringList photos;
    for (int index : SelectedIndexes())
        photos.append(m_keys.at(index));
    return photos;
}

bool CImageListBox::HasOthersSelected() const
{
    if (m_selected.isEmpty())
        return false;
    if (m_curSel < 0)
        return true;
    // The current entry may itself be in m_selected and must not count as another. A set of one
    // holding it gives 1 > 1, false; a set of one holding a different entry gives 1 > 0, true.
    return m_selected.size() > (m_selected.contains(m_keys.at(m_curSel)) ? 1 : 0);
}

int CImageListBox::NearestSelected(int index) const
{
    // The entry of m_selected closest to index; the earlier of two as
    // close.
    int nearest = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (!m_selected.contains(m_keys.at(i)))
            continue;
        if (nearest < 0 || std::abs(i - index) < std::abs(nearest - index))
            nearest = i;
    }
    return nearest;
}

bool CImageListBox::MakeCurrentKeepingOthers(int index)
{
    if (index < 0 || index >= GetCount() || index == m_curSel)
        return false;
    const int old = m_curSel;
    // The old current entry may have been selected by m_curSel alone, so it has to be entered in
    // m_selected before the index moves on, or it would drop out of the selection. The anchor is
    // left to the callers.
    if (old >= 0)
        m_selected.insert(m_keys.at(old));
    m_curSel = index;
    RefreshItem(old);
    RefreshItem(index);
    EnsureVisible(index);
    return true;
}

bool CImageListBox::ToggleSelected(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    // The anchor moves even when the entry is deselected or nothing changes, so a following
    // Shift-click starts its range here.
    m_anchor = m_keys.at(index);
    if (!IsSelected(index))
        return MakeCurrentKeepingOthers(index);
    // The only selected entry stays: the list always shows its current one.
    if (!HasOthersSelected())
        return false;
    m_selected.remove(m_keys.at(index));
    if (index == m_curSel) {
        // HasOthersSelected has just shown that another selected entry remains, so there is one to
        // take over.
        m_curSel = NearestSelected(index);
        RefreshItem(m_curSel);
    }
    RefreshItem(index);
    return true;
}

// Selects from the anchor to index, in either direction, and makes index current. The anchor does
// not move, so a range can grow and shrink: from anchor 2, choosing 6 gives 2 to 6, and then
// choosing 4 gives 2 to 4.
bool CImageListBox::SelectRange(int index, bool addToSelection)
{
    if (index < 0 || index >= GetCount())
        return false;
    int anchor = FindString(m_anchor);
    // The anchor's entry may have been removed, as it is remembered by text. The current entry
    // then replaces it, or index itself when there is none.
    if (anchor < 0) {
        anchor = m_curSel >= 0 ? m_curSel : index;
        m_anchor = m_keys.at(anchor);
    }
    const QList<int> before = SelectedIndexes();
    const int oldCurrent = m_curSel;
    QSet<QString> chosen;
    if (addToSelection) {
        for (int i : before)
            chosen.insert(m_keys.at(i));
    }
    for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
        chosen.insert(m_keys.at(i));
    m_selected = chosen;
    m_curSel = index;
    viewport()->update();
    EnsureVisible(index);
    // The result is compared with the state before, so that repeating the same range does not send
    // selChange again.
    return oldCurrent != m_curSel || before != SelectedIndexes();
}

void CImageListBox::SelectAll()
{
    if (!m_multiSelect || GetCount() == 0)
        return;
    m_selected = m_keySet;
    if (m_curSel < 0) {
        m_curSel = 0;
        m_anchor = m_keys.at(0);
    }
    viewport()->update();
}

bool CImageListBox::CollapseSelection()
{
    // Has to be asked before the set is cleared; it is also the answer to whether the selection
    // changed.
    const bool others = HasOthersSelected();
    m_selected.clear();
    if (others)
        viewport()->update();
    return others;
}

void CImageListBox::MoveItem(int from, int to)
{
    const int count = GetCount();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    const QString key = m_keys.at(from);
    // The selected entries stay selected wherever they end up.
    const QStringList kept = SelectedPhotos();
    RemoveKey(from);
    // The target counts in the list without the moved entry: in A, B, C, D, moving 0 to 2 leaves
    // B, C, D and then gives B, C, A, D.
    InsertKey(to, key);
    SetCurSel(to);
    if (m_multiSelect && kept.size() > 1) {
        m_selected = QSet<QString>(kept.cbegin(), kept.cend());
        viewport()->update();
    }
}

void CImageListBox::ScheduleRemoval(const QString &key)
{
    // Not while painting: the entry goes once the paint is over.
    QTimer::singleShot(0, this, [this, key] {
        // The list may have changed before the timer fires, so the entry is found again by its key
        // and its item is checked once more. With this object as the timer's context, nothing runs
        // after the list is destroyed.
        const int index = FindString(key);
        if (index >= 0 && !HasItemFor(key))
            RemoveAt(index);
    });
}

// ---------------------------------------------------------------------------
// Geometry

QRect CImageListBox::ItemRect(int index) const
{
    if (index < 0 || index >= GetCount())
        return QRect();
    // The rectangle may lie outside the viewport. Entry 3 in a list scrolled by 100 starts at 3 *
    // 135 - 100 = 305.
    return QRect(0, index * kItemHeight - verticalScrollBar()->value(), viewport()->width(),
                 kItemHeight);
}

int CImageListBox::ItemFromPoint(const QPoint &point) const
{
    // Points above the viewport are refused here, as adding the scroll position could turn them
    // into a hidden entry, and a small negative sum would divide to 0.
    if (point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0)
        return -1;
    const int y = point.y() + verticalScrollBar()->value();
    // At y 300 with the list scrolled by 100, 400 / 135 gives entry 2, which covers 270 to 404.
    const int index = y / kItemHeight;
    return index < GetCount() ? index : -1;
}

void CImageListBox::RefreshItem(int index)
{
    const QRect rect = ItemRect(index);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

void CImageListBox::UpdateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int content = GetCount() * kItemHeight;
    bar->setPageStep(viewport()->height());
    // Ten entries take 1350 pixels, so a viewport 600 high scrolls from 0 to 750. A list that fits
    // gets the range 0 to 0, which hides the bar.
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

// Scrolls as little as needed. In a viewport 600 high at position 0, entry 4 ends at 675, so the
// position becomes 75. The scroll range must already fit the current count, because the bar limits
// the value to it; InsertKey and RemoveKey update it before a selection follows.
void CImageListBox::EnsureVisible(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int top = index * kItemHeight;
    const int height = viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + kItemHeight > bar->value() + height)
        bar->setValue(top + kItemHeight - height);
}

void CImageListBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void CImageListBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

// ---------------------------------------------------------------------------
// Mouse and keys

void CImageListBox::UpdateHover(const QPoint &point)
{
    const int index = ItemFromPoint(point);
    if (index == m_hoverIndex)
        return;
    const int old = m_hoverIndex;
    m_hoverIndex = index;
    RefreshItem(old);
    RefreshItem(index);
}

void CImageListBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int index = ItemFromPoint(point);
    const Qt::KeyboardModifiers keys =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    m_collapseOnRelease = false;
    m_pressDropped = false;
    if (m_multiSelect && keys != Qt::NoModifier) {
        // Ctrl and Shift change the selection around the entry; beside the
        // entries they change nothing.
        const bool changed = keys.testFlag(Qt::ShiftModifier)
                                 ? SelectRange(index, keys.testFlag(Qt::ControlModifier))
                                 : ToggleSelected(index);
        if (changed)
            NotifySelChange();
        // Also set for a press beside the entries, where index is -1. Either way mouseMoveEvent
        // starts no drag, which would otherwise take the current entry instead of the pressed one.
        m_pressDropped = !IsSelected(index);
    } else if (m_multiSelect && IsSelected(index) && HasOthersSelected()) {
        // The entry may be dragged away: the others stay selected until a
        // release without a drag.
        if (MakeCurrentKeepingOthers(index))
            NotifySelChange();
        m_anchor = GetText(index);
        m_collapseOnRelease = true;
    } else {
        const int remembered = m_curSel;
        // The list's own handling: a press on an entry selects it.
        UserSelect(index);
        // UserSelect ignores -1, so a press beside the entries clears the selection here. For an
        // entry it has just selected this repeats the choice through the virtual SetCurSel, which
        // a derived list may override.
        if (index != remembered)
            SetCurSel(index);
    }
    m_pressed = true;
    m_pressPoint = point;
    event->accept();
}

void CImageListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click counts as another press.
    mousePressEvent(event);
}

void CImageListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    UpdateHover(point);
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        // The flag is cleared whether or not anything collapses. The press already made its entry
        // current, so that entry is the one left selected.
        if (std::exchange(m_collapseOnRelease, false) && CollapseSelection())
            NotifySelChange();
    } else if (event->button() == Qt::RightButton) {
        OnContextMenu(point, viewport()->mapToGlobal(point));
    }
}

void CImageListBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && m_pressed && m_curSel != -1 && !m_pressDropped) {
        const QPoint moved = point - m_pressPoint;
        // Each direction is measured on its own and has to exceed 10: a move of 11 to the side
        // starts a drag, one of 8 across and 8 down does not.
        if (std::abs(moved.x()) > kDragDistance || std::abs(moved.y()) > kDragDistance) {
            // Once a drag begins, the release must no longer reduce the selection to one entry.
            m_collapseOnRelease = false;
            StartDrag(); // updates the hover entry from where the drag ended
            return;
        }
    }
    UpdateHover(point);
}

void CImageListBox::wheelEvent(QWheelEvent *event)
{
    QAbstractScrollArea::wheelEvent(event);
    // The wheel moves entries under a pointer that stands still, so no move event would update the
    // hover entry.
    UpdateHover(event->position().toPoint());
}

void CImageListBox::keyPressEvent(QKeyEvent *event)
{
    const int count = GetCount();
    if (m_multiSelect && event->matches(QKeySequence::SelectAll)) {
        const QList<int> before = SelectedIndexes();
        const int oldCurrent = m_curSel;
        SelectAll();
        if (oldCurrent != m_curSel || before != SelectedIndexes())
            NotifySelChange();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && m_curSel >= 0) {
        // The list only reports the key; removing the entries is left to whoever receives the
        // signal.
        emit deleteKeyPressed();
        event->accept();
        return;
    }
    // A viewport 600 high pages by 4 entries. The minimum of 1 keeps the page keys working when
    // less than one entry fits.
    const int perPage = std::max(1, viewport()->height() / kItemHeight);
    // -2 means that the key is not one of ours. -1 would not do, since End in an empty list
    // computes it.
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Up: target = m_curSel <= 0 ? 0 : m_curSel - 1; break;
    case Qt::Key_Down: target = m_curSel < 0 ? 0 : m_curSel + 1; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count - 1; break;
    case Qt::Key_PageUp: target = std::max(0, m_curSel - perPage); break;
    case Qt::Key_PageDown: target = m_curSel + perPage; break;
    default: break;
    }
    if (target == -2 || count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Down on the last entry comes back to that entry, which UserSelect treats as no change. The
    // empty list was turned away above, because std::clamp needs its lower bound not to exceed the
    // upper one.
    target = std::clamp(target, 0, count - 1);
    if (m_multiSelect && event->modifiers().testFlag(Qt::ShiftModifier)) {
        if (SelectRange(target, false))
            NotifySelChange();
    } else {
        UserSelect(target);
    }
    // Selecting may have scrolled the list, so the entry under the resting pointer is worked out
    // again.
    UpdateHover(viewport()->mapFromGlobal(QCursor::pos()));
    event->accept();
}

void CImageListBox::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focus frame comes and goes with the focus.
    RefreshItem(m_curSel);
}

void CImageListBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    RefreshItem(m_curSel);
}

QString CImageListBox::ToolTipOf(int index) const
{
    const int uses = PanelUses(GetText(index));
    if (uses <= 0)
        return QString();
    return uses == 1 ? QStringLiteral("On 1 panel of the album")
                     : QStringLiteral("On %1 panels of the album").arg(uses);
}

bool CImageListBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = ToolTipOf(ItemFromPoint(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CImageListBox::SetPanelUses(const QHash<QString, int> &uses)
{
    if (uses == m_panelUses)
        return;
    QSet<QString> changed;
    // Two passes are needed: this one finds new and altered counts, the next finds photos that are
    // no longer named. Going from a:1, b:2 to b:3, the first adds b and the second adds a.
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        if (m_panelUses.value(it.key(), 0) != it.value())
            changed.insert(it.key());
    }
    for (auto it = m_panelUses.cbegin(); it != m_panelUses.cend(); ++it) {
        if (!uses.contains(it.key()))
            changed.insert(it.key());
    }
    m_panelUses = uses;
    // A counted photo need not be in the list; FindString then gives -1, which RefreshItem
    // ignores.
    for (const QString &key : changed)
        RefreshItem(FindString(key));
}

void CImageListBox::contextMenuEvent(QContextMenuEvent *event)
{
    // The mouse opens the menu on the right button's release; this is the
    // keyboard's menu key, which opens it over the selected entry.
    if (event->reason() == QContextMenuEvent::Keyboard && m_curSel >= 0) {
        const QPoint point = ItemRect(m_curSel).center();
        OnContextMenu(point, viewport()->mapToGlobal(point));
    }
    event->accept();
}

void CImageListBox::OnContextMenu(const QPoint &, const QPoint &) {}

void CImageListBox::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
    const int old = m_hoverIndex;
    m_hoverIndex = -1;
    RefreshItem(old);
}
