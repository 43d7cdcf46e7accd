/*
 * Keeps two stores in step: the base list's keys, which give the page order, and the collection
 * that owns the pages, looked up by the same keys. SetCurSel activates a page, moves the list's
 * selection, hands the page to the canvas and then signals. Thumbnails are filled in lazily:
 * painting an entry whose thumbnail is incomplete starts a read on a pool, and the answer finds
 * its page again by key, since pages can go in between. Page-owner calls that may come from
 * another thread are passed to the list's own.
 */
#include "ui/lists/CPageListBox.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QHash>
#include <QThread>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "page/CAlbumHistory.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPageThumbnailCache.h"
#include "page/CPhotoPanel.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/DragFormats.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"
#include "app/base/ThreadHandOff.h"
#include "ui/menus/CLayoutMenu.h"

namespace {

// Runs f on object's thread: at once there, otherwise through the event
// loop while the calling thread (the one opening a project) waits.
template <typename F>
auto OnObjectThread(const QObject *object, F f) -> decltype(f())
{
    if (QThread::currentThread() == object->thread())
        return f();
    using Result = decltype(f());
    if constexpr (std::is_void_v<Result>) {
        handoff::RunBlocking(f);
    } else {
        // f fills this local by reference, which works because this frame stays alive while
        // RunBlocking waits. Result therefore has to be default-constructible and assignable.
        Result result{};
        handoff::RunBlocking([&result, &f] { result = f(); });
        return result;
    }
}

} // namespace

CPageListBox::CPageListBox(QWidget *parent) : CImageListBox(parent)
{
    // Pages move only within the page list and never go onto the canvas.
    SetSwapFormat(dragformat::kSwapItemIndexForPageList);
    SetOffersDropObject(false);
    SetAcceptsFiles(false);
    // One page at a time: the selected page is the one on the canvas.
    SetMultiSelection(false);
}

CPageListBox::~CPageListBox()
{
    // This runs before the members are destroyed, m_pages among them, so the canvas has let go of
    // its page by the time the pages go.
    if (m_canvas)
        m_canvas->SetCurrentPage(nullptr);
}

void CPageListBox::SetCanvas(CImageViewWnd *canvas)
{
    m_canvas = canvas;
}

CImageViewWnd *CPageListBox::GetCanvas() const
{
    return m_canvas.data();
}

// ---------------------------------------------------------------------------
// Pages

int CPageListBox::AddItem(const QString &key)
{
    CKestrineProject *project = Project();
    // A key known to either store is refused, so one key stands for one page and one entry.
    if (!project || !project->IsOpen() || key.isEmpty() || m_pages.Find(key) || FindString(key) >= 0)
        return -1;
    CPageItem::Settings settings;
    settings.pageSize = QSize(project->PageWidth(), project->PageHeight());
    settings.frameSize = project->FrameSize();
    settings.margin = project->PanelMargin();
    settings.frameColor = project->FrameColor();
    settings.backgroundColor = project->BackgroundColor();
    std::unique_ptr<CPageItem> page =
        CPageItem::Create(LastSpecifiedLayout(), this, project, key, ThumbnailBox(), settings);
    // The page goes in before its key, because DrawItem schedules the removal of an entry that has
    // no page.
    if (!page || !m_pages.Insert(std::move(page)))
        return -1;
    // -1 appends. If the list refuses the key, the page is taken out again, so the collection
    // keeps no page without an entry.
    if (!InsertKey(-1, key)) {
        m_pages.RemovePage(key);
        return -1;
    }
    const int index = GetCount() - 1;
    SetCurSel(index);
    RefreshItem(index);
    return index;
}

int CPageListBox::InsertItem(int, const QString &key)
{
    // Pages are always appended: the position is the page number.
    return AddItem(key);
}

void CPageListBox::RemoveAt(int index)
{
    // Read first: once the entry is gone, index stands for the page that followed it.
    const QString key = GetText(index);
    if (RemoveKey(index)) {
        // The canvas gives the page up before the collection destroys it; another page on the
        // canvas stays there.
        ForgetOnCanvas(m_pages.Find(key));
        m_pages.RemovePage(key);
    }
    // Removing entry 2 of five leaves four and selects 1; removing entry 0 selects 0 again, now
    // the page that moved up. In an emptied list 0 is out of range, so SetCurSel returns -1 and
    // sends no signal.
    SetCurSel(index > 0 && GetCount() >= index ? index - 1 : index);
}

void CPageListBox::RemoveAllPages(bool deleteFiles)
{
    if (m_canvas && m_canvas->CurrentPage())
        m_canvas->SetCurrentPage(nullptr);
    m_pages.DeleteAll(deleteFiles);
    ClearKeys();
    // The next album's pages are another project's.
    m_keptThumbnails.clear();
}

int CPageListBox::SetCurSel(int index)
{
    // An index outside the list, such as the -1 SelectPage passes for an unknown key, leaves
    // selection, active page and canvas as they are.
    if (index < 0 || index >= GetCount())
        return -1;
    m_pages.ActivatePage(GetText(index));
    // The selection moves before ShowPageOnCanvas, which reads it back through GetSelectedPage.
    // selChange comes last, so its receivers find the canvas already on the new page.
    const int selected = SetSelectionQuietly(index);
    ShowPageOnCanvas();
    if (selected >= 0)
        emit selChange();
    return selected;
}

void CPageListBox::OnSelChange()
{
    // The user picked another page: every other active page keeps its
    // rendering as its snapshot and lets the canvas cache go.
    CPageItem *selected = GetSelectedPage();
    for (CPageItem *page : m_pages.PagesInListOrder()) {
        if (page != selected && page->IsActive())
            page->SetActive(false);
    }
    // With nothing selected the loop has deactivated every active page, and the canvas is given
    // null below.
    if (selected)
        selected->SetActive(true);
    ShowPageOnCanvas();
}

void CPageListBox::ShowPageOnCanvas()
{
    if (m_canvas)
        m_canvas->SetCurrentPage(GetSelectedPage());
}

void CPageListBox::ForgetOnCanvas(const CPageItem *page)
{
    if (m_canvas && page && m_canvas->CurrentPage() == page)
        m_canvas->SetCurrentPage(nullptr);
}

CPageItem *CPageListBox::GetPageAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_pages.Find(GetText(index));
}

CPageItem *CPageListBox::GetSelectedPage() const
{
    // Without a selection the index fails GetPageAt's range check, so callers get null.
    return GetPageAt(GetCurSel());
}

int CPageListBox::IndexOfPage(const CPageItem *page) const
{
    return page ? FindString(page->Path()) : -1;
}

void CPageListBox::RefreshPage(const CPageItem *page)
{
    RefreshItem(IndexOfPage(page));
}

bool CPageListBox::HasItemFor(const QString &key) const
{
    return m_pages.Find(key) != nullptr;
}

// ---------------------------------------------------------------------------
// Layout menu

void CPageListBox::OnContextMenu(const QPoint &point, const QPoint &globalPoint)
{
    const int index = ItemFromPoint(point);
    if (index < 0)
        return;
    // OnLayoutCommand works on the selected page, so the entry under the pointer has to be
    // selected before the menu opens.
    SetCurSel(index);
    const CPageItem *page = GetSelectedPage();
    const int id = ShowLayoutMenu(page ? &page->Layout() : nullptr, globalPoint, this);
    if (id != 0)
        OnLayoutCommand(id);
}

void CPageListBox::OnLayoutCommand(int id)
{
    if (id < kFirstLayoutCommand || id > kLastLayoutCommand)
        return;
    CLayout *layout = LayoutFromMenuId(id);
    if (!layout)
        return;
    // Remembered even when no page is selected: AddItem makes the next page with it.
    SetLastSpecifiedLayout(layout);
    if (CPageItem *page = GetSelectedPage()) {
        // The step lives to the end of this block, so the whole layout change falls inside one
        // history step.
        CAlbumHistory::Step step(History(), QStringLiteral("Change Layout"));
        if (const int leftOut = page->ApplyLayout(*layout); leftOut > 0)
            emit photosLeftOut(leftOut);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void CPageListBox::DrawItem(QPainter *dc, int index, const QRect &rect)
{
    const QString key = GetText(index);
    const CPageItem *page = m_pages.Find(key);
    if (!page) {
        // The entry is only scheduled for removal, so the list does not change while it is being
        // painted.
        ScheduleRemoval(key);
        return;
    }
    // Either request returns at once, and the entry is drawn below with whatever thumbnail the
    // page has now.
    if (page->ThumbnailPending())
        RequestSnapshotThumbnail(*page);
    else if (page->ThumbnailLacksPhotos())
        RequestPhotoThumbnail(*page);
    DrawEntry(dc, index, rect, page->Thumbnail(), QString());
}

bool CPageListBox::StartThumbnailRead(const QString &key)
{
    // An entry may be repainted many times before its read is done. Both kinds of read share this
    // set, so a page has at most one under way.
    if (m_snapshotsRead.contains(key))
        return false;
    if (!m_snapshotReader)
        m_snapshotReader = std::make_unique<CThumbnailPool>();
    m_snapshotsRead.insert(key);
    return true;
}

void CPageListBox::RequestPhotoThumbnail(const CPageItem &page)
{
    const QString key = page.Path();
    if (!StartThumbnailRead(key))
        return;
    // Each photo at the size its panel has in the thumbnail.
    const QSize box = page.ThumbnailSize();
    // A 2400 x 1200 page in a 150 x 150 box fits as 150 x 75, a scale of 0.0625. A 500 x 300 panel
    // then asks for 32 x 19, rounded up from 31.25 x 18.75. A page without width gives scale 0,
    // and each panel asks for 1 x 1.
    const QSize fitted = page.PageSize().scaled(box, Qt::KeepAspectRatio);
    const double scale = page.PageWidth() > 0 ? double(fitted.width()) / page.PageWidth() : 0.0;
    QList<std::pair<QString, QSize>> wanted;
    for (const std::unique_ptr<CPhotoPanel> &panel : page.Layout().Panels()) {
        if (!panel || panel->PhotoPath().isEmpty())
            continue;
        const FloatRect r =
            panel->PanelRect(page.FrameSize(), page.PannelMargin(), page.PageWidth(), page.PageHeight());
        wanted.append({panel->PhotoPath(), QSize(std::max(1, int(std::ceil(r.width * scale))),
                                                 std::max(1, int(std::ceil(r.height * scale))))});
    }
    // The thumbnail kept with the project when it still shows the page as
    // it is; else the photos, and the drawn thumbnail is kept for next time.
    const CPageThumbnailCache::Entry entry = CPageThumbnailCache::EntryFor(page);
    // The outer function does the file work and uses only captured copies. Whatever touches the
    // list or its pages is left to the function it returns.
    m_snapshotReader->Run(this, [this, key, wanted, entry]() -> std::function<void()> {
        const QImage kept = CPageThumbnailCache::Read(entry);
        auto photos = std::make_shared<QHash<QString, PanelPhoto>>();
        if (kept.isNull()) {
            for (const auto &[path, cover] : wanted) {
                PanelPhoto photo;
                photo.image = CThumbnailPool::ReducedPhoto(path, cover, &photo.scale);
                photos->insert(path, photo);
            }
        }
        return [this, key, photos, kept, entry] {
            // Cleared before any return below, so a later repaint can ask again if the thumbnail
            // still lacks its photos.
            m_snapshotsRead.remove(key);
            // Drawn on the canvas meanwhile, or gone: nothing to do.
            CPageItem *page = m_pages.Find(key);
            if (!page || !page->ThumbnailLacksPhotos())
                return;
            if (!kept.isNull()) {
                // Noted as kept, so KeepThumbnail will not write the same entry again.
                m_keptThumbnails.insert(entry.key);
                page->SetThumbnail(kept);
                page->RefreshListItem();
                return;
            }
            if (!CPageRenderer::RenderPhotoThumbnail(*page, [photos](CPhotoPanel &panel, const FloatRect &) {
                    return photos->value(panel.PhotoPath());
                }))
                return;
            // Kept under the page as it was opened and as it is now: drawing
            // works out the crops of panels that had none, which the page
            // saves from then on.
            KeepThumbnail(entry, page->Thumbnail());
            // If the page's entry key did not change while drawing, KeepThumbnail finds it in
            // m_keptThumbnails and this second call does nothing.
            KeepThumbnail(CPageThumbnailCache::EntryFor(*page), page->Thumbnail());
        };
    });
}

void CPageListBox::KeepThumbnail(const CPageThumbnailCache::Entry &entry, const QImage &thumbnail)
{
    // The pool is used below without a check: this is called only when a photo read has finished,
    // and StartThumbnailRead made the pool for that read.
    if (!entry.IsValid() || m_keptThumbnails.contains(entry.key))
        return;
    m_keptThumbnails.insert(entry.key);
    // Raised before the write is queued and lowered by the function returned after it, so
    // IsKeepingThumbnails() covers the whole time between.
    ++m_thumbnailsBeingKept;
    m_snapshotReader->Run(this, [this, entry, thumbnail]() -> std::function<void()> {
        CPageThumbnailCache::Write(entry, thumbnail);
        return [this] { --m_thumbnailsBeingKept; };
    });
}

void CPageListBox::RequestSnapshotThumbnail(const CPageItem &page)
{
    const QString key = page.Path();
    if (!StartThumbnailRead(key))
        return;
    const QSize box = page.ThumbnailSize();
    // The pool gets copies of the key and the box, not the page, which may be destroyed before the
    // read ends.
    m_snapshotReader->Run(
        this, [key, box] { return CPageItem::SnapshotThumbnail(key, box); },
        [this, key](const QImage &thumbnail) {
            m_snapshotsRead.remove(key);
            // The page may have gone or been drawn on the canvas meanwhile.
            if (CPageItem *page = m_pages.Find(key))
                page->TakeSnapshotThumbnail(thumbnail);
        });
}

void CPageListBox::DrawCaption(QPainter *dc, const ItemState &state, const QString &)
{
    // Numbered from the entry's position, so index 0 reads "Page 1" and captions follow when pages
    // are reordered.
    CRenderEngine::DrawTextW(dc, &thePaintManager, state.rect,
                             QStringLiteral("Page %1").arg(state.index + 1), kCaptionColour, -1,
                             DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---------------------------------------------------------------------------
// IPageOwner

IWidgetCanvas *CPageListBox::Canvas() const
{
    return m_canvas.data();
}

QSize CPageListBox::ThumbnailSize() const
{
    return OnObjectThread(this, [this] { return ThumbnailBox(); });
}

QStringList CPageListBox::Keys() const
{
    return OnObjectThread(this, [this] { return GetTexts(); });
}

int CPageListBox::IndexOfKey(const QString &key) const
{
    return OnObjectThread(this, [this, &key] { return FindString(key); });
}

void CPageListBox::AppendKey(const QString &key)
{
    // Adds the entry alone, without making or selecting a page as AddItem does. Its page has to be
    // in the collection by the time the entry is drawn, or DrawItem schedules its removal.
    OnObjectThread(this, [this, &key] { InsertKey(-1, key); });
}

void CPageListBox::SetKeys(const QStringList &keys)
{
    // Remembered by key because positions may change: with B selected in A, B, C, the new order C,
    // B selects index 1.
    const QString selected = GetText(GetCurSel());
    if (m_canvas && m_canvas->CurrentPage() && !keys.contains(m_canvas->CurrentPage()->Path()))
        m_canvas->SetCurrentPage(nullptr);
    ClearKeys();
    for (const QString &key : keys) {
        // Keys without a page are skipped. Only entries are rebuilt here; no page is made for a
        // key.
        if (m_pages.Find(key))
            InsertKey(-1, key);
    }
    // selChange is not emitted here, unlike in SetCurSel. If the selected key was left out,
    // FindString finds no entry for it.
    SetSelectionQuietly(FindString(selected));
    ShowPageOnCanvas();
}

void CPageListBox::RefreshPage(const QString &key)
{
    if (QThread::currentThread() != thread()) {
        // Posted without waiting, as the caller needs no result. The key is copied, and its index
        // is looked up only when the call runs, since the list may have changed by then.
        handoff::Post(this, [this, key] { RefreshItem(FindString(key)); });
        return;
    }
    RefreshItem(FindString(key));
}

void CPageListBox::SelectPage(const QString &key)
{
    OnObjectThread(this, [this, &key] { SetCurSel(FindString(key)); });
}

void CPageListBox::PostPageChanged()
{
    // Posted: the main window looks at the page once the current input has
    // been handled.
    QMetaObject::invokeMethod(this, &CPageListBox::pageChanged, Qt::QueuedConnection);
}
