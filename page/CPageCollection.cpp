/*
 * Keeps the pages in a map by path while the page list behind m_owner holds their order, so
 * saving, pruning and the summary walk the owner's keys and look the pages up with Find. Loading
 * runs the other way: a page reads itself, takes a fresh path if its own is empty or taken, enters
 * the map and then has its key appended to the list. A key is the page's path at insertion, so the
 * path must be settled before Insert. Pages share one canvas bitmap, which is why activation has a
 * fixed order in ActivatePage.
 */
#include "page/CPageCollection.h"

#include <charconv>

#include <QJsonArray>
#include <QJsonObject>

#include "app/CKestrineProject.h"
#include "page/CPageItem.h"
#include "page/CPageThumbnailCache.h"
#include "page/CPhotoPanel.h"
#include "page/CWText.h"
#include "page/IPageOwner.h"
#include "page/IWidgetCanvas.h"
#include "publish/files/FileHelpers.h"

CPageCollection::CPageCollection(IPageOwner *owner)
    : m_owner(owner)
{
}

CPageCollection::~CPageCollection()
{
    DeleteAll(false);
}

CPageItem *CPageCollection::Find(const QString &key) const
{
    const auto it = m_pages.find(key);
    return it == m_pages.end() ? nullptr : it->second.get();
}

bool CPageCollection::Insert(std::unique_ptr<CPageItem> page)
{
    // A refused page is destroyed with the parameter on return; the page already stored under the
    // path stays untouched.
    if (!page || page->Path().isEmpty() || m_pages.count(page->Path()))
        return false;
    const QString key = page->Path();
    m_pages.emplace(key, std::move(page));
    return true;
}

std::vector<CPageItem *> CPageCollection::PagesInListOrder() const
{
    std::vector<CPageItem *> pages;
    if (!m_owner)
        return pages;
    for (const QString &key : m_owner->Keys()) {
        if (CPageItem *page = Find(key))
            pages.push_back(page);
    }
    return pages;
}

void CPageCollection::DeleteAll(bool deleteFiles)
{
    // Files go first, while the pages still know their paths; clearing the map then destroys the
    // pages.
    for (auto &[key, page] : m_pages) {
        if (deleteFiles)
            page->RemoveFiles();
    }
    m_pages.clear();
}

std::unique_ptr<CPageItem> CPageCollection::Take(const QString &key)
{
    const auto it = m_pages.find(key);
    if (it == m_pages.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the page along with its entry.
    std::unique_ptr<CPageItem> page = std::move(it->second);
    m_pages.erase(it);
    return page;
}

void CPageCollection::RemovePage(const QString &key)
{
    const auto it = m_pages.find(key);
    if (it == m_pages.end())
        return;
    it->second->RemoveFiles();
    m_pages.erase(it);
}

void CPageCollection::ActivatePage(const QString &key)
{
    CPageItem *target = Find(key);
    // The old page must be deactivated before the new one is activated: deactivating writes the
    // shared canvas bitmap to the old page's snapshot and releases it, and activating may attach
    // the new page's snapshot to the same bitmap. In the other order the new picture would land in
    // the old page's file. With an unknown key target is null, so the active page is deactivated
    // and none takes its place.
    for (auto &[k, page] : m_pages) {
        if (page.get() != target && page->IsActive())
            page->SetActive(false);
    }
    if (target)
        target->SetActive(true);
}

void CPageCollection::ApplyProjectSettings(const CKestrineProject &project)
{
    for (auto &[key, page] : m_pages)
        page->ApplyProjectSettings(project);
}

void CPageCollection::RescaleWidgets(const QSize &canvasSize)
{
    for (auto &[key, page] : m_pages) {
        if (page->Widgets().IsEmpty())
            continue;
        page->Widgets().RescaleAll(page->PageSize(), canvasSize);
        page->InvalidateCanvas();
    }
}

void CPageCollection::InvalidateItems() const
{
    for (const auto &[key, page] : m_pages)
        page->RefreshListItem();
}

void CPageCollection::SaveAll(pugi::xml_node pages, const CKestrineProject &project)
{
    (void)project; // each page keeps the project it belongs to
    if (!m_owner)
        return;
    for (const QString &key : m_owner->Keys()) {
        // A key without a page leaves no element behind.
        if (const CPageItem *page = Find(key))
            page->Save(pages.append_child("Page"));
    }
    PruneKeptThumbnails(project);
}

void CPageCollection::PruneKeptThumbnails(const CKestrineProject &project) const
{
    // Only a list that draws thumbnails knows which are current.
    if (!m_owner || !IsExistingFolder(project.PagesFolder() + CPageThumbnailCache::FolderName()))
        return;
    QSet<QByteArray> current;
    for (const QString &key : m_owner->Keys()) {
        const CPageItem *page = Find(key);
        if (!page)
            continue;
        const CPageThumbnailCache::Entry entry = CPageThumbnailCache::EntryFor(*page);
        // One page without a valid entry cancels the whole pruning: the set would lack its key,
        // and Prune could then drop a thumbnail that is still in use.
        if (!entry.IsValid())
            return;
        current.insert(entry.key);
    }
    CPageThumbnailCache::Prune(project.PagesFolder(), current);
}

void CPageCollection::LoadAll(pugi::xml_node pages, CKestrineProject &project)
{
    if (!m_owner)
        return;
    for (pugi::xml_node node : pages.children("Page")) {
        auto page = std::make_unique<CPageItem>(m_owner, &project);
        page->Load(node);
        // Load may leave a path that another page in the map already uses; Insert would refuse the
        // page, so it gets a new path here instead of being lost.
        if (page->Path().isEmpty() || m_pages.count(page->Path()))
            page->TakeFreshPath();
        const QString key = page->Path();
        if (key.isEmpty() || !Insert(std::move(page)))
            continue;
        // Appended at once rather than after the loop, because the next page's Load asks the list
        // whether a path is already taken.
        m_owner->AppendKey(key);
    }
}

namespace {

// A float as the double its shortest decimal form names, so 0.1f shows as
// 0.1 rather than 0.10000000149011612.
double Shortest(float value)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    double result = value;
    // If the conversion to text fails, result keeps the plainly widened value.
    if (error == std::errc())
        std::from_chars(text, end, result);
    return result;
}

QString ColourText(quint32 colour)
{
    // Eight hexadecimal digits padded with zeros, so 0xFF00AB becomes "#00FF00AB".
    return QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

QJsonObject PanelSummary(const CPhotoPanel &panel)
{
    const FloatRect &s = panel.SourcePart();
    return QJsonObject{
        {"photo", panel.PhotoPath()},
        {"left", Shortest(panel.Geometry().Left())},
        {"top", Shortest(panel.Geometry().Top())},
        {"width", Shortest(panel.Geometry().Width())},
        {"height", Shortest(panel.Geometry().Height())},
        {"sourcePart", QJsonArray{Shortest(s.x), Shortest(s.y), Shortest(s.width), Shortest(s.height)}},
        {"dragFlag", panel.DragFlag()},
        {"adjusted", panel.IsAdjusted()},
        {"contrast", Shortest(panel.Contrast())},
        {"brightness", Shortest(panel.Brightness())},
        {"saturation", Shortest(panel.Saturation())},
        {"hue", Shortest(panel.Hue())},
        {"rotate", Shortest(panel.Rotate())},
    };
}

QJsonObject WidgetSummary(const CWidget &widget)
{
    const WidgetRect r = widget.GetRect();
    QJsonObject summary{
        {"type", widget.TypeName()},
        {"rect", QJsonArray{r.left, r.top, r.right, r.bottom}},
    };
    // Text fields are added for text widgets; a widget of another type is summarised by its type
    // and rectangle alone.
    if (const auto *text = dynamic_cast<const CWText *>(&widget)) {
        summary.insert("text", text->Text());
        summary.insert("fontName", text->FontName());
        summary.insert("fontSize", text->FontSize());
        summary.insert("bold", text->IsBold());
        summary.insert("italic", text->IsItalic());
        summary.insert("align", int(text->AlignStyle()));
    }
    return summary;
}

} // namespace

void CPageCollection::AddToSummary(QJsonObject &summary) const
{
    QJsonArray pages;
    for (const CPageItem *page : PagesInListOrder()) {
        QJsonArray panels;
        for (const std::unique_ptr<CPhotoPanel> &panel : page->Layout().Panels())
            panels.append(PanelSummary(*panel));
        QJsonArray widgets;
        for (const std::unique_ptr<CWidget> &widget : page->Widgets())
            widgets.append(WidgetSummary(*widget));
        pages.append(QJsonObject{
            {"file", page->Path()},
            {"active", page->IsActive()},
            {"layoutId", qint64(page->Layout().Id())},
            {"pageWidth", page->PageWidth()},
            {"pageHeight", page->PageHeight()},
            {"frameSize", page->FrameSize()},
            {"panelMargin", page->PannelMargin()},
            {"backgroundColor", ColourText(page->BackgroundColor())},
            {"frameColor", ColourText(page->FrameColor())},
            {"panels", panels},
            {"widgets", widgets},
        });
    }
    summary.insert("pages", pages);
}
