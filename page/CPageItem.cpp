/*
 * Holds one album page: its panels, widgets, sizes and colours, its snapshot file and its list
 * thumbnail. Input handlers and commands change a panel or widget, then redraw the canvas, and
 * several of them go on to scale the thumbnail from the shared bitmap CPageRenderer::CanvasCache()
 * and refresh the list item. Deactivation writes that bitmap to the snapshot file, and
 * m_useCanvasDirectly records whether the file may stand in for a new drawing at the next
 * activation. m_selectedPanel points into m_layout without owning the panel, so it must be cleared
 * before the panels are replaced.
 */
#include "page/CPageItem.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QThread>

#include "app/CKestrineProject.h"
#include "app/ProjectLimits.h"
#include "app/base/IUserPrompt.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/CWText.h"
#include "page/IPageOwner.h"
#include "page/IWidgetCanvas.h"
#include "page/PhotoPlacement.h"
#include "publish/files/FileHelpers.h"

namespace {

const char *const kEraseQuestion =
    "Are your sure to erase the panel, the photo in this panel will be cleared";

bool OnUserInterfaceThread()
{
    // Without an application object there is no thread to compare with, and the caller counts as
    // the user-interface thread.
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

CPageItem::CPageItem(IPageOwner *owner, CKestrineProject *project)
    : m_owner(owner)
    , m_project(project)
{
}


std::unique_ptr<CPageItem> CPageItem::Create(const CLayout *layout, IPageOwner *owner,
                                             CKestrineProject *project, const QString &path,
                                             const QSize &thumbnailSize, const Settings &settings)
{
    if (!layout || !owner || path.isEmpty())
        return nullptr;
    // Frame and three margins must leave room on both sides of the page: frame size 20 and margin
    // 10 need 50, so a side of 50 is refused and 51 accepted.
    const int needed = settings.frameSize + 3 * settings.margin;
    if (needed >= settings.pageSize.width() || needed >= settings.pageSize.height())
        return nullptr;

    auto page = std::make_unique<CPageItem>(owner, project);
    page->CopyLayout(*layout);
    page->m_thumbnailWidth = thumbnailSize.width();
    page->m_thumbnailHeight = thumbnailSize.height();
    page->m_path = path;
    page->m_pageWidth = settings.pageSize.width();
    page->m_pageHeight = settings.pageSize.height();
    page->m_backgroundColor = settings.backgroundColor;
    page->m_frameSize = settings.frameSize;
    page->m_pannelMargin = settings.margin;
    page->m_frameColor = settings.frameColor;

    // Remembers whether this call made the file, so that a failed thumbnail removes a file created
    // here but never one that existed before.
    bool madeFile = false;
    if (!IsExistingFile(path)) {
        if (!CreateEmptyFile(path))
            return nullptr;
        madeFile = true;
    }
    if (!page->RenderPlaceholderThumbnail()) {
        if (madeFile)
            QFile::remove(path);
        return nullptr;
    }
    return page;
}

void CPageItem::CopyLayout(const CLayout &layout)
{
    m_layout.ClearPanels();
    m_layout = CPageLayout(layout);
}

void CPageItem::Save(pugi::xml_node element) const
{
    if (QLatin1String(element.name()) != QLatin1String("Page"))
        return;
    using XmlValue::Append;
    Append(element, "File", m_project ? m_project->ToStoredPath(m_path) : m_path);
    Append(element, "Activate", m_activate);
    Append(element, "UseCanvasDirectly", m_useCanvasDirectly);
    Append(element, "PageWidth", m_pageWidth);
    Append(element, "PageHeight", m_pageHeight);
    Append(element, "FrameColor", m_frameColor);
    Append(element, "FrameSize", m_frameSize);
    Append(element, "BackgroundColor", m_backgroundColor);
    Append(element, "PannelMargin", m_pannelMargin);

    if (m_layout.PanelCount() > 0) {
        pugi::xml_node layout = element.append_child("Layout");
        Append(layout, "ID", m_layout.Id());
        for (const std::unique_ptr<CPhotoPanel> &panel : m_layout.Panels()) {
            if (!panel)
                continue;
            // A panel is written through the project, so without one the Layout element carries
            // its ID but no panels.
            if (m_project)
                panel->Save(layout.append_child("Panel"), *m_project);
        }
    }
    if (!m_widgets.IsEmpty()) {
        pugi::xml_node widgets = element.append_child("Widgets");
        // Written in collection order; ReadWidgets appends in the same order, so the order set by
        // BringToFront and SendToBack survives a save.
        for (const std::unique_ptr<CWidget> &widget : m_widgets)
            widget->Save(widgets.append_child("Widget"));
    }
}

void CPageItem::Load(pugi::xml_node element)
{
    if (QLatin1String(element.name()) != QLatin1String("Page") || !m_project)
        return;
    using namespace XmlValue;
    m_activate = ToBool(element.attribute("Activate"));
    m_useCanvasDirectly = ToBool(element.attribute("UseCanvasDirectly"));

    // The snapshot file is written on every deactivation and deleted with
    // the page, so it must be this page's own file inside the project: a
    // stored path that is gone, points elsewhere, or is already another
    // page's key gets a fresh name and the page is drawn anew.
    // The path is checked on disk, links resolved (IsUsablePagePath), and
    // taken in its resolved form, so that two names of one file are seen
    // as one.
    const QString stored = m_project->FromStoredPath(ToString(element.attribute("File")));
    const QString own = IsExistingFile(stored) ? m_project->OwnPagePath(stored) : QString();
    // This page is not in the list yet, as LoadAll appends its key after Load, so a key found here
    // belongs to another page.
    if (!own.isEmpty() && (!m_owner || m_owner->IndexOfKey(own) < 0)) {
        m_path = own;
    } else {
        m_path = m_project->NewPagePath();
        m_useCanvasDirectly = false;
    }

    ReadContent(element);
    // ReadContent has clamped the sizes, so the raw values are read again to notice it: a stored
    // width of kMaxPageSide + 1 gives m_pageWidth kMaxPageSide, the two differ and the project
    // gets a note.
    const int width = ToLength(element.attribute("PageWidth"));
    const int height = ToLength(element.attribute("PageHeight"));
    if (width != m_pageWidth || height != m_pageHeight)
        m_project->AddOpenNote(CKestrineProject::PageSizeNote(width, height));
    // This has to follow ReadContent, which takes the thumbnail size from the list. With a
    // thumbnail size and a readable header the pixels are not decoded here: the thumbnail is
    // marked pending and arrives through TakeSnapshotThumbnail. Otherwise ThumbnailFromSnapshot
    // decides whether the snapshot can be used at all.
    if (m_useCanvasDirectly) {
        m_contentChanged = false;
        m_layoutChanged = false;
        m_settingsChanged = false;
        if (!ThumbnailSize().isEmpty() && CBitmapHolder::HasImageHeader(m_path))
            m_thumbnailPending = true;
        else if (!ThumbnailFromSnapshot())
            m_useCanvasDirectly = false;
    }
    // A second test rather than an else, because the block above may just have given up on the
    // snapshot.
    if (!m_useCanvasDirectly) {
        // The list draws a page with photos from them once its entry is
        // drawn (ThumbnailLacksPhotos); until then there is nothing to draw.
        if (!ThumbnailSize().isEmpty() && HasPhotos())
            m_thumbnailIsPlaceholder = true;
        else
            RenderPlaceholderThumbnail();
    }
    ReadWidgets(element);
}

// Puts an earlier state back into a living page. Unlike Load it leaves the path and the active
// flag alone, and an element that is not a "Page" changes nothing.
void CPageItem::Restore(pugi::xml_node element)
{
    if (QLatin1String(element.name()) != QLatin1String("Page") || !m_project)
        return;
    ReadContent(element);
    ReadWidgets(element);
    // The snapshot file shows the state being replaced, so it may not stand in for a new drawing.
    m_useCanvasDirectly = false;
    m_contentChanged = true;
    m_layoutChanged = true;
    m_settingsChanged = true;
    // A drag or an armed erase was begun on the old panels and must not carry on with the new
    // ones.
    m_panning = false;
    m_eraseArmed = false;
    SetInsertion(false);
    if (IWidgetCanvas *canvas = Canvas())
        m_widgets.RescaleAll(PageSize(), canvas->ClientSize());
    // The placeholder serves a page that is not on the canvas; for the active page the real
    // drawing replaces it just below.
    RenderPlaceholderThumbnail();
    if (m_activate) {
        RedrawCanvasNow();
        RefreshThumbnailFromCanvasCache();
    }
    RefreshListItem();
}

std::unique_ptr<CPageItem> CPageItem::FromState(IPageOwner *owner, CKestrineProject *project,
                                                const QString &key, pugi::xml_node element)
{
    if (!project || key.isEmpty())
        return nullptr;
    auto page = std::make_unique<CPageItem>(owner, project);
    // Set before Restore, which refreshes the list item by this path. A page is returned even if
    // Restore rejects the element, and then it has the path but no content.
    page->m_path = key;
    page->Restore(element);
    return page;
}

// Reads what Load and Restore have in common. m_project must be set, since the panels are loaded
// through it; both callers check that first.
void CPageItem::ReadContent(pugi::xml_node element)
{
    using namespace XmlValue;
    // Held to the sizes the New Project dialog allows, as the album's are.
    m_pageWidth = std::clamp(ToLength(element.attribute("PageWidth")), kMinPageSide, kMaxPageSide);
    m_pageHeight = std::clamp(ToLength(element.attribute("PageHeight")), kMinPageSide, kMaxPageSide);
    m_frameColor = ToUInt(element.attribute("FrameColor"));
    m_frameSize = ToLength(element.attribute("FrameSize"));
    m_backgroundColor = ToUInt(element.attribute("BackgroundColor"));
    m_pannelMargin = ToLength(element.attribute("PannelMargin"));

    // Cleared together with the panels, as it would otherwise point to a destroyed one. An element
    // without a Layout child leaves the page without panels.
    m_selectedPanel = nullptr;
    m_layout.ClearPanels();
    if (pugi::xml_node layout = element.child("Layout")) {
        m_layout.SetId(ToUInt(layout.attribute("ID")));
        for (pugi::xml_node node : layout.children("Panel")) {
            auto panel = std::make_unique<CPhotoPanel>();
            panel->Load(node, *m_project);
            m_layout.AppendPanel(std::move(panel));
        }
    }

    // The thumbnail size comes from the list and not from the file; without an owner it is an
    // invalid size, which isEmpty() reports as empty.
    const QSize box = m_owner ? m_owner->ThumbnailSize() : QSize();
    m_thumbnailWidth = box.width();
    m_thumbnailHeight = box.height();
}

void CPageItem::ReadWidgets(pugi::xml_node element)
{
    using namespace XmlValue;
    // The old widgets go even if the element has no Widgets child, so restoring a state without
    // widgets leaves none behind.
    m_widgets.DeleteAll();
    if (pugi::xml_node widgets = element.child("Widgets")) {
        for (pugi::xml_node node : widgets.children("Widget")) {
            // Text is the one widget type built here; an element of another type is passed over.
            if (ToString(node.attribute("Type")) != QLatin1String("WidgetText"))
                continue;
            auto text = std::make_unique<CWText>();
            text->SetCanvas(Canvas());
            text->Load(node);
            m_widgets.Append(std::move(text));
        }
    }
}

// Moves the photos of the old panels into the panels of layout and returns how many found no
// place. With three photos, two new panels and placed = {1, -1, 0}, the first photo goes to panel
// 1, the third to panel 0, and the result is 1.
int CPageItem::ApplyLayout(const CLayout &layout)
{
    // The selected panel is about to move into old, which is destroyed when this method returns.
    m_selectedPanel = nullptr;
    // The old panels live until their photos have moved, so that no photo
    // loses its last user on the way.
    const CPageLayout old = std::move(m_layout);
    m_layout = CPageLayout(layout);

    std::vector<const CPhotoPanel *> filled;
    std::vector<QSizeF> photoSizes;
    for (const auto &panel : old.Panels()) {
        if (!panel->HasPhoto())
            continue;
        filled.push_back(panel.get());
        QSizeF size(panel->PhotoWidth(), panel->PhotoHeight());
        // A photo whose size the panel does not know yet is measured from its file's header,
        // without decoding it. If the path is no regular file the size stays invalid, but the
        // photo still takes part, so that filled and photoSizes keep the same indexes.
        if (size.isEmpty())
            size = IsRegularFile(panel->PhotoPath()) ? QImageReader(panel->PhotoPath()).size() : QSize();
        photoSizes.push_back(size);
    }
    std::vector<FloatRect> rects;
    std::vector<QSizeF> panelSizes;
    // Panel sizes are taken in page pixels with the page's own frame and margin, and rects keeps
    // the index of the panel for the loop below.
    for (const auto &panel : m_layout.Panels()) {
        rects.push_back(panel->PanelRect(m_frameSize, m_pannelMargin, m_pageWidth, m_pageHeight));
        panelSizes.emplace_back(rects.back().width, rects.back().height);
    }
    const std::vector<int> placed = AssignPhotosToPanels(photoSizes, panelSizes);
    int leftOver = 0;
    for (size_t i = 0; i < filled.size(); ++i) {
        const int target = placed[i];
        if (target < 0) {
            ++leftOver;
            continue;
        }
        m_layout.PanelAt(target)->TakePhotoOf(*filled[i], rects[size_t(target)].width,
                                              rects[size_t(target)].height);
    }

    m_layoutChanged = true;
    RenderPlaceholderThumbnail();
    InvalidateCanvas();
    RefreshListItem();
    return leftOver;
}

void CPageItem::ApplyProjectSettings(const CKestrineProject &project)
{
    bool changed = false;
    bool refit = false;
    // Copies a setting if it differs, notes that in changed and returns whether it did, so an
    // unchanged project costs no redraw.
    const auto take = [&changed](auto &field, auto value) {
        if (field != value) {
            field = value;
            changed = true;
            return true;
        }
        return false;
    };
    // The |= evaluates its right side even when refit is already true; with || a changed width
    // would leave the new height and frame size uncopied.
    refit |= take(m_pageWidth, project.PageWidth());
    refit |= take(m_pageHeight, project.PageHeight());
    refit |= take(m_frameSize, project.FrameSize());
    // Margin and colours do not count towards refit: a new frame colour alone redraws the page but
    // leaves the SourceCalced flags as they were.
    take(m_pannelMargin, project.PanelMargin());
    take(m_backgroundColor, project.BackgroundColor());
    take(m_frameColor, project.FrameColor());

    if (changed) {
        m_useCanvasDirectly = false;
        m_settingsChanged = true;
        if (refit) {
            for (const std::unique_ptr<CPhotoPanel> &panel : m_layout.Panels())
                panel->SetSourceCalced(false);
        }
        if (m_owner)
            m_owner->SelectPage(m_path);
        RedrawCanvasNow();
        RefreshListItem();
    }
    PostPageChanged();
}

// Point and area must be in the same units: mouse handlers pass canvas coordinates with the canvas
// size, DropPhoto page coordinates with PageSize(). The first panel in layout order that contains
// the point wins.
CPhotoPanel *CPageItem::PanelAt(const QPointF &point, const QSize &area) const
{
    const float px = float(point.x());
    const float py = float(point.y());
    for (const std::unique_ptr<CPhotoPanel> &panel : m_layout.Panels()) {
        if (panel &&
            panel->PanelRect(m_frameSize, m_pannelMargin, area.width(), area.height()).Contains(px, py))
            return panel.get();
    }
    return nullptr;
}

// A null panel clears the selection. The canvas is redrawn only on a change, while the page change
// is posted either way.
void CPageItem::SelectPanel(CPhotoPanel *panel)
{
    if (panel != m_selectedPanel) {
        m_selectedPanel = panel;
        RedrawCanvasNow();
    }
    PostPageChanged();
}

// Returns the index of the panel that took the photo, or -1 if the point is in none.
int CPageItem::DropPhoto(const QPoint &pagePoint, const QString &photo)
{
    CPhotoPanel *panel = PanelAt(pagePoint, PageSize());
    if (!panel)
        return -1;
    // Must come before SetPhoto: ErasePanel uses the same Reset to clear a panel.
    panel->Reset();
    panel->SetPhoto(photo);

    // Raised just for this redraw, which then draws the selected panel alone; hence the selection
    // is set first. The thumbnail follows the redraw because it is scaled from the canvas bitmap.
    m_dropping = true;
    m_selectedPanel = panel;
    RedrawCanvasNow();
    RefreshThumbnailFromCanvasCache();
    RefreshListItem();
    m_dropping = false;
    PostPageChanged();

    for (int i = 0; i < m_layout.PanelCount(); ++i) {
        if (m_layout.PanelAt(i) == panel)
            return i;
    }
    return -1;
}

void CPageItem::SwapPhotos(CPhotoPanel *target, CPhotoPanel *source)
{
    if (!target || !source || target == source)
        return;
    // Only panels of this page: a panel from elsewhere may be gone already.
    bool targetHere = false, sourceHere = false;
    for (const std::unique_ptr<CPhotoPanel> &panel : m_layout.Panels()) {
        targetHere = targetHere || panel.get() == target;
        sourceHere = sourceHere || panel.get() == source;
    }
    if (!targetHere || !sourceHere)
        return;

    // Both paths are read before either panel changes, since the first SetPhoto overwrites the
    // target's.
    const QString targetPhoto = target->PhotoPath();
    const QString sourcePhoto = source->PhotoPath();
    target->SetPhoto(sourcePhoto);
    source->SetPhoto(targetPhoto);
    // The paths alone change places, so each panel has to work out anew which part of its new
    // photo it shows.
    target->SetSourceCalced(false);
    source->SetSourceCalced(false);
    m_useCanvasDirectly = false;
    m_settingsChanged = true;
    RedrawCanvasNow();
    RefreshThumbnailFromCanvasCache();
    RefreshListItem();
    PostPageChanged();
}

void CPageItem::ErasePanel(CPhotoPanel *panel)
{
    if (!panel)
        return;
    // Any answer but Yes leaves the panel as it is.
    if (ShowMessage(QString::fromLatin1(kEraseQuestion), PromptButtons::YesNo,
                    PromptIcon::Question) != PromptAnswer::Yes)
        return;
    panel->Reset();
    m_contentChanged = true;
    RedrawCanvasNow();
    RefreshThumbnailFromCanvasCache();
    RefreshListItem();
    // Goes through SelectPanel so that the canvas is drawn once more without the selection.
    if (panel == m_selectedPanel)
        SelectPanel(nullptr);
    PostPageChanged();
}

void CPageItem::ClearPhotos()
{
    for (const std::unique_ptr<CPhotoPanel> &panel : m_layout.Panels())
        panel->SetPhoto(QString());
    PostPageChanged();
}

// Points the panels that show exactly the path old to now and returns how many there were.
int CPageItem::RelinkPhoto(const QString &old, const QString &now)
{
    int showing = 0;
    for (const std::unique_ptr<CPhotoPanel> &panel : m_layout.Panels()) {
        if (panel->PhotoPath() == old) {
            panel->SetPhoto(now);
            ++showing;
        }
    }
    if (showing > 0) {
        // The snapshot was drawn with the old path. An inactive page is not on the canvas, so it
        // needs no redraw until it is activated.
        m_useCanvasDirectly = false;
        if (m_activate)
            InvalidateCanvas();
    }
    return showing;
}

// One entry per panel in layout order, with an empty string for a panel without a photo and
// repeats where a photo is used twice.
QStringList CPageItem::PhotoPaths() const
{
    QStringList paths;
    for (const std::unique_ptr<CPhotoPanel> &panel : m_layout.Panels())
        paths.append(panel->PhotoPath());
    return paths;
}

void CPageItem::MouseDown(const QSize &canvasSize, const QPoint &point, Qt::MouseButtons buttons,
                          Qt::KeyboardModifiers modifiers)
{
    // A pending text insertion takes the click whatever lies under it, and ends with it.
    if (m_insertionPending && m_insertionType == kInsertText) {
        m_widgets.Append(CWText::CreateAt(point, Canvas(), PageSize(), canvasSize));
        SetInsertion(false);
        return;
    }
    // The current widget is asked before the others, so it keeps the click even where another
    // widget covers the point.
    CWidget *current = m_widgets.Current();
    if (current && current->HitTest(point) != -1) {
        current->MouseDown(point);
        return;
    }
    if (CWidget *hit = m_widgets.WidgetAt(point)) {
        hit->MouseDown(point);
        return;
    }
    // A left click outside the panels passes null and so clears the selection.
    if (buttons & Qt::LeftButton)
        SelectPanel(PanelAt(point, canvasSize));
    // Panning needs the left button alone and neither Shift nor Ctrl; the == also rules out a
    // second button held down.
    const bool plainLeft =
        buttons == Qt::LeftButton && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
    if (plainLeft && m_selectedPanel && m_selectedPanel->HasPhoto()) {
        m_panning = true;
        m_lastMouse = point;
    }
}

void CPageItem::MouseMove(const QPoint &point)
{
    IWidgetCanvas *canvas = Canvas();
    const auto setCursor = [canvas](Qt::CursorShape shape) {
        if (canvas)
            canvas->SetCursor(shape);
    };
    CWidget *current = m_widgets.Current();
    if (m_insertionPending) {
        setCursor(m_insertionType == kInsertText ? Qt::IBeamCursor : Qt::ArrowCursor);
    } else if (current &&
               (current->HitTest(point) != -1 || current->IsMoving() || current->IsResizing())) {
        // A widget being moved or resized keeps receiving moves after the pointer has left it, so
        // a fast drag is not dropped.
        current->MouseMove(point);
    } else if (m_panning && m_selectedPanel) {
        // Pans by the step since the last event: from (100, 50) to (104, 50) is Pan(4, 0).
        const QPoint delta = point - m_lastMouse;
        if (m_selectedPanel->Pan(delta.x(), delta.y())) {
            setCursor(m_selectedPanel->DragFlag() ? Qt::SizeHorCursor : Qt::SizeVerCursor);
            RedrawCanvasNow();
        }
        // Updated even if the photo did not move, so that steps made against its edge do not pile
        // up and delay the way back.
        m_lastMouse = point;
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void CPageItem::MouseUp(const QPoint &point)
{
    SetInsertion(false);
    if (CWidget *current = m_widgets.Current())
        current->MouseUp(point);
    if (m_panning && m_selectedPanel) {
        // The end of a pan is when the thumbnail catches up; while dragging, MouseMove redraws
        // only the canvas.
        m_contentChanged = true;
        RedrawCanvasNow();
        RefreshThumbnailFromCanvasCache();
        RefreshListItem();
        // Disarmed here so that Delete pressed during the drag does not erase the photo when the
        // key is released.
        m_eraseArmed = false;
        m_panning = false;
    }
    RedrawCanvasNow();
    if (IWidgetCanvas *canvas = Canvas())
        canvas->SetCursor(Qt::ArrowCursor);
    PostPageChanged();
}

void CPageItem::DoubleClick(const QPoint &point)
{
    if (CWidget *widget = m_widgets.WidgetAt(point))
        widget->Properties();
    PostPageChanged();
}

bool CPageItem::ZoomPhotoAt(const QSize &canvasSize, const QPoint &point, double factor)
{
    CPhotoPanel *panel = PanelAt(point, canvasSize);
    if (!panel)
        return false;
    const FloatRect r = panel->PanelRect(m_frameSize, m_pannelMargin, canvasSize.width(), canvasSize.height());
    // The anchor is the point as a fraction of the panel: in a panel at x 100 with width 200, x
    // 150 gives 0.25. A panel without extent uses its middle, which avoids a division by zero.
    const QPointF anchor(r.width > 0 ? (point.x() - r.x) / r.width : 0.5,
                         r.height > 0 ? (point.y() - r.y) / r.height : 0.5);
    return ZoomPanelPhoto(panel, factor, anchor);
}

bool CPageItem::ZoomSelectedPhoto(double factor)
{
    return ZoomPanelPhoto(m_selectedPanel, factor, QPointF(0.5, 0.5));
}

bool CPageItem::ResetPhotoZoomAt(const QSize &canvasSize, const QPoint &point)
{
    // The factor 0 asks ZoomPanelPhoto for a reset.
    return ZoomPanelPhoto(PanelAt(point, canvasSize), 0, QPointF(0.5, 0.5));
}

// Zooms by a positive factor and resets the zoom for zero or less. Returns whether the photo's
// zoom changed; null or a panel without a photo gives false and leaves the selection alone.
bool CPageItem::ZoomPanelPhoto(CPhotoPanel *panel, double factor, const QPointF &anchor)
{
    if (!panel || !panel->HasPhoto())
        return false;
    // The limits are the page's pixels: one photo pixel to one page pixel.
    const FloatRect inPage = panel->PanelRect(m_frameSize, m_pannelMargin, m_pageWidth, m_pageHeight);
    const QSizeF size(inPage.width, inPage.height);
    const bool changed = factor > 0 ? panel->Zoom(factor, anchor, size) : panel->ResetZoom(size);
    // Noted before the selection moves, so that a zoom stopped at its limit still redraws the page
    // when it selected another panel.
    const bool reselected = panel != m_selectedPanel;
    m_selectedPanel = panel;
    if (changed) {
        // Only this panel is drawn again, as while a photo is dropped.
        m_dropping = true;
        RedrawCanvasNow();
        m_dropping = false;
        RefreshListItem();
    } else if (reselected) {
        RedrawCanvasNow();
    }
    PostPageChanged();
    return changed;
}

void CPageItem::KeyDown(int key)
{
    // Erasing a photo takes a press and a release of Delete: the press arms it here, provided no
    // widget is current, and KeyUp carries it out.
    if (key == Qt::Key_Delete && !m_widgets.Current() && m_selectedPanel &&
        m_selectedPanel->HasPhoto())
        m_eraseArmed = true;
}

void CPageItem::KeyUp(int key)
{
    if (key == Qt::Key_Delete) {
        // A current widget is deleted on release without arming, and goes before the photo.
        if (CWidget *current = m_widgets.Current())
            m_widgets.Delete(current);
        else if (m_eraseArmed && m_selectedPanel)
            ErasePanel(m_selectedPanel);
    }
    InvalidateCanvas();
    // Releasing any key disarms the erase and ends a pan, not just Delete.
    m_eraseArmed = false;
    m_panning = false;
    PostPageChanged();
}

CPageItem::ContextMenuState CPageItem::PrepareContextMenu(const QSize &canvasSize,
                                                          const QPoint &point)
{
    ContextMenuState state;
    CWidget *widget = m_widgets.WidgetAt(point);
    if (widget) {
        state.deleteItem = state.bringToFront = state.sendToBack = state.properties = true;
        return state;
    }
    CPhotoPanel *panel = PanelAt(point, canvasSize);
    // Selected before the menu opens, because Command works on the selected panel. A point in no
    // panel clears the selection and leaves all entries off.
    SelectPanel(panel);
    state.deleteItem = panel && panel->HasPhoto();
    return state;
}

void CPageItem::Command(int id)
{
    // A current widget takes precedence: Delete turns to the selected panel only when there is
    // none, and the other widget commands then do nothing.
    CWidget *widget = m_widgets.Current();
    switch (id) {
    case kCommandDelete:
        if (widget)
            m_widgets.Delete(widget);
        else if (m_selectedPanel)
            ErasePanel(m_selectedPanel);
        break;
    case kCommandBringToFront:
        if (widget)
            m_widgets.BringToFront(widget);
        break;
    case kCommandSendToBack:
        if (widget)
            m_widgets.SendToBack(widget);
        break;
    case kCommandInsertText:
        // Nothing is inserted yet; the next MouseDown places the text where the user clicks.
        SetInsertion(true, kInsertText);
        break;
    case kCommandProperties:
        if (widget)
            widget->Properties();
        break;
    default:
        break;
    }
    InvalidateCanvas();
}

// Draws the page once as if panel were selected, null for no selection, and puts the selection
// back. The drawing has to be finished before that, hence RedrawCanvasNow and not
// InvalidateCanvas.
void CPageItem::RedrawNowWithSelection(CPhotoPanel *panel)
{
    CPhotoPanel *previous = m_selectedPanel;
    m_selectedPanel = panel;
    RedrawCanvasNow();
    m_selectedPanel = previous;
}

int CPageItem::ListIndex() const
{
    return m_owner ? m_owner->IndexOfKey(m_path) : -1;
}

void CPageItem::RefreshListItem() const
{
    if (m_owner)
        m_owner->RefreshPage(m_path);
}

IWidgetCanvas *CPageItem::Canvas() const
{
    return m_owner ? m_owner->Canvas() : nullptr;
}

void CPageItem::InvalidateCanvas(bool erase) const
{
    if (IWidgetCanvas *canvas = Canvas())
        canvas->Invalidate(erase);
}

void CPageItem::RedrawCanvasNow() const
{
    if (IWidgetCanvas *canvas = Canvas())
        canvas->RedrawNow();
}

void CPageItem::PostPageChanged() const
{
    // A change made on another thread is not reported to the owner.
    if (m_owner && OnUserInterfaceThread())
        m_owner->PostPageChanged();
}

CPageItem::~CPageItem()
{
    // The active page's drawing sits in the shared bitmap and must go with the page; an inactive
    // page leaves the bitmap alone, as it may hold another page's drawing.
    if (m_activate)
        CPageRenderer::CanvasCache().Release();
}

// Deactivate a page only while it is active, as ActivatePage does: the shared bitmap is written to
// this page's file whatever page it shows.
void CPageItem::SetActive(bool active)
{
    CBitmapHolder &cache = CPageRenderer::CanvasCache();
    if (!active) {
        m_activate = false;
        // Written before the release below. Without a valid bitmap, or if writing fails, the flag
        // turns false and the page is drawn anew at its next activation.
        m_useCanvasDirectly = cache.IsValid() && WriteSnapshot(cache);
        cache.Release();
        CImageCache::Instance().Clear();
        for (const std::unique_ptr<CPhotoPanel> &panel : m_layout.Panels())
            panel->DropScreenCache();
        return;
    }
    if (m_activate)
        return;
    m_activate = true;
    if (m_useCanvasDirectly) {
        const QImage snapshot = CImageCache::LoadPhoto(m_path);
        // A snapshot that cannot be decoded or attached is given up, and the page is drawn from
        // its panels instead.
        m_useCanvasDirectly = !snapshot.isNull() && cache.Attach(snapshot);
    }
    InvalidateCanvas();
    RefreshListItem();
    PostPageChanged();
}

void CPageItem::RemoveFiles()
{
    CBitmapHolder &cache = CPageRenderer::CanvasCache();
    if (cache.IsValid())
        cache.Release();
    ClearPhotos();
    CImageCache::Instance().Clear();
    // Without a project the page removes its file itself; otherwise the project discards it.
    if (!m_path.isEmpty() && !m_project)
        QFile::remove(m_path);
    else if (!m_path.isEmpty())
        m_project->DiscardPageSnapshot(m_path);
    PostPageChanged();
}

bool CPageItem::WriteSnapshot(const CBitmapHolder &bitmap) const
{
    // Checked again at each write, since the disk may have changed after Load accepted the path.
    if (m_project && !m_project->IsUsablePagePath(m_path))
        return false;
    return bitmap.SaveToFile(m_path, CBitmapHolder::kBmp);
}

void CPageItem::TakeFreshPath()
{
    // Without a project the path becomes empty, and LoadAll leaves such a page out.
    m_path = m_project ? m_project->NewPagePath() : QString();
    m_useCanvasDirectly = false;
}

// Returns true when no thumbnail is wanted, so Create does not take that for a failure.
bool CPageItem::RenderPlaceholderThumbnail()
{
    // A list without a thumbnail box (the command line) wants none.
    if (ThumbnailSize().isEmpty())
        return true;
    const bool made = CPageRenderer::RenderNewPageThumbnail(*this);
    m_thumbnailIsPlaceholder = made;
    return made;
}

bool CPageItem::ThumbnailLacksPhotos() const
{
    // A pending thumbnail does not count as lacking photos, because it will come from the
    // snapshot.
    return m_thumbnailIsPlaceholder && !m_thumbnailPending && HasPhotos();
}

bool CPageItem::HasPhotos() const
{
    for (const std::unique_ptr<CPhotoPanel> &panel : m_layout.Panels())
        if (panel && !panel->PhotoPath().isEmpty())
            return true;
    return false;
}

void CPageItem::RefreshThumbnailFromCanvasCache()
{
    const CBitmapHolder &cache = CPageRenderer::CanvasCache();
    if (cache.IsValid() && !ThumbnailSize().isEmpty())
        CPageRenderer::RefreshThumbnail(*this, cache.Image());
}

// Works from path and box alone and touches no page; its result goes to TakeSnapshotThumbnail. A
// null image means an empty box or an unreadable file.
QImage CPageItem::SnapshotThumbnail(const QString &path, const QSize &box)
{
    CBitmapHolder snapshot;
    if (box.isEmpty() || !snapshot.LoadFromFile(path))
        return {};
    return CPageRenderer::MakeThumbnail(snapshot.Image(), box);
}

void CPageItem::TakeSnapshotThumbnail(const QImage &thumbnail)
{
    // A result that arrives when none is awaited is dropped.
    if (!m_thumbnailPending)
        return;
    if (thumbnail.isNull()) {
        // The header looked sound in Load but the pixels could not be read, so the page falls back
        // to a new drawing and a placeholder.
        m_useCanvasDirectly = false;
        RenderPlaceholderThumbnail();
    } else {
        SetThumbnail(thumbnail);
    }
    // Cleared before the list item is refreshed, so that ThumbnailLacksPhotos already answers for
    // the new state.
    m_thumbnailPending = false;
    RefreshListItem();
}

bool CPageItem::ThumbnailFromSnapshot()
{
    // Without a list to show it in (the command line) only whether the
    // snapshot is still an image counts, and its header says so: opening a
    // long album then reads no page's pixels.
    if (ThumbnailSize().isEmpty())
        return CBitmapHolder::HasImageHeader(m_path);
    CBitmapHolder snapshot;
    // False makes Load give up the snapshot and draw the page anew.
    if (!snapshot.LoadFromFile(m_path))
        return false;
    if (!ThumbnailSize().isEmpty())
        CPageRenderer::RefreshThumbnail(*this, snapshot.Image());
    snapshot.Release();
    return true;
}
