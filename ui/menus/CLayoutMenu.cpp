/*
 * Builds and paints one popup menu of layout miniatures and turns a choice into a layout. Build
 * makes a submenu for each template and numbers the layouts, and the shared MenuState maps each
 * number back to its layout. ShowLayoutMenu runs the menu and returns the number, which
 * LayoutFromMenuId resolves. The items are blank widgets that only reserve space, and the menu's
 * paintEvent draws them through DrawItem. Items and map hold plain pointers into the
 * configuration, so they are valid only as long as its templates are.
 */
#include "ui/menus/CLayoutMenu.h"

#include <map>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QWidgetAction>

#include "app/CApplicationConfig.h"
#include "app/CLayout.h"
#include "app/CLayoutTemplate.h"
#include "app/CLayoutTemplates.h"
#include "app/CPanelGeometry.h"
#include "page/CPageLayout.h"
#include "ui/controls/CDoubleBufferDC.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"

namespace {

constexpr quint32 kGradientFrom = 0xFFF0F0F0;
constexpr quint32 kGradientTo = 0xFFCCCCCC;
constexpr quint32 kPanelColour = 0xFF444444;
constexpr quint32 kSelectedPanelColour = 0xFF667E9E;
constexpr quint32 kSelectionOutline = 0xFFFFFF00;
constexpr quint32 kSeparatorColour = 0xFFCCCCCC;
constexpr quint32 kTitleColour = 0xFF000000;
constexpr quint32 kArrowColour = 0xFF333333;
constexpr int kSubmenuArrowRoom = 22;

// The menu pointer clears itself if the menu is deleted elsewhere, which is why IsBuilt tests it
// as well as the flag.
struct MenuState {
    QPointer<CLayoutMenu> menu;
    bool built = false;
    // Only compared by address, to notice that the configuration has been replaced, and never
    // followed.
    const CLayoutTemplates *builtFrom = nullptr;
    quint32 nextId = 0xEF00; // increased before each use
    std::map<int, CLayout *> layouts;
};

MenuState &State()
{
    static MenuState state;
    return state;
}

// An item of the menu: a placeholder of the item's size that the menu
// paints over itself. It takes no mouse input, so the menu tracks hover,
// submenus and clicks as for any item.
class CLayoutMenuItem : public QWidget {
public:
    CLayoutMenuItem(int id, CElement *data) : m_id(id), m_data(data)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        // The size depends on the id and the element's name alone, so hint and painting need no
        // shared layout data.
        QSize size = CLayoutMenu::MeasureItem(m_id, m_data);
        // A zero width would make the menu skip the item altogether.
        return size.expandedTo(QSize(1, 1));
    }
    int Id() const { return m_id; }
    CElement *Data() const { return m_data; }

protected:
    void paintEvent(QPaintEvent *) override {}

private:
    int m_id;
    CElement *m_data;
};

// The id is kept twice: in the widget for measuring and painting, and in the action for reading
// the choice after exec. The action owns the widget and the menu owns the action, so deleting the
// menu frees all three.
QWidgetAction *AddItem(CLayoutMenu *menu, int id, CElement *data)
{
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(new CLayoutMenuItem(id, data));
    action->setData(id);
    menu->addAction(action);
    return action;
}

// The casts in MiniatureOf rest on this name test alone, so an element's name must match its real
// class. A null element matches no name.
bool NameIs(const CElement *data, const char *name)
{
    return data && data->GetName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A template is pictured by its first layout. One without layouts gives null, and its item is
// drawn without panels.
const CLayout *MiniatureOf(const CElement *data)
{
    if (NameIs(data, "Layout"))
        return static_cast<const CLayout *>(data);
    if (NameIs(data, "LayoutTemplate")) {
        const auto *templ = static_cast<const CLayoutTemplate *>(data);
        return templ->LayoutCount() > 0 ? templ->LayoutAt(0) : nullptr;
    }
    return nullptr;
}

void Build(const CLayoutTemplates &templates)
{
    MenuState &state = State();
    auto *top = new CLayoutMenu;
    QWidgetAction *title = AddItem(top, CLayoutMenu::kTitleId, nullptr);
    // Disabled, so it cannot be chosen and paintEvent does not draw it as selected.
    title->setEnabled(false);
    for (const std::unique_ptr<CLayoutTemplate> &templ : templates.Templates()) {
        auto *submenu = new CLayoutMenu(top);
        QWidgetAction *item = AddItem(top, 0, templ.get());
        item->setMenu(submenu);
        const int count = templ->LayoutCount();
        for (int i = 0; i < count; ++i) {
            CLayout *layout = templ->LayoutAt(i);
            // The count is raised before use and runs on across templates: if the first template
            // has two layouts they get 0xEF01 and 0xEF02, and the next template starts at 0xEF03.
            const int id = int(++state.nextId);
            AddItem(submenu, id, layout);
            state.layouts[id] = layout;
            // Separators stand only between layouts, so three layouts get two of them and a single
            // layout gets none.
            if (i + 1 < count)
                AddItem(submenu, CLayoutMenu::kSeparatorId, nullptr)->setEnabled(false);
        }
    }
    state.menu = top;
    state.built = true;
    state.builtFrom = &templates;
}

} // namespace

CLayoutMenu::CLayoutMenu(QWidget *parent) : QMenu(parent)
{
    // The items draw their own backgrounds; the menu adds only a thin edge.
    setStyleSheet(QStringLiteral("QMenu { background: #dcdcdc; border: 1px solid #8a8a8a;"
                                 " padding: 1px; }"));
}

CLayoutMenu::~CLayoutMenu() = default;

void CLayoutMenu::paintEvent(QPaintEvent *event)
{
    QMenu::paintEvent(event);
    // The menu leaves its widget items unpainted: every item is drawn here,
    // the active one as selected.
    QPainter painter(this);
    painter.setClipRegion(event->region());
    for (QAction *action : actions()) {
        auto *widgetAction = qobject_cast<QWidgetAction *>(action);
        // The unchecked cast relies on the widget actions of this menu having been made by
        // AddItem, which gives each a CLayoutMenuItem.
        auto *item = widgetAction ? static_cast<CLayoutMenuItem *>(widgetAction->defaultWidget()) : nullptr;
        if (!item)
            continue;
        const QRect rect = actionGeometry(action);
        if (!rect.intersects(event->rect()))
            continue;
        const bool selected = action == activeAction() && action->isEnabled();
        DrawItem(&painter, rect, item->Id(), item->Data(), selected);
    }
}

bool CLayoutMenu::IsBuilt()
{
    return State().built && State().menu;
}

// Drops a menu built from other templates before deciding whether to build. If the configuration
// now has no templates, the old menu is dropped too and the result is null.
CLayoutMenu *CLayoutMenu::Instance()
{
    MenuState &state = State();
    const CLayoutTemplates *templates = ApplicationConfig().LayoutTemplates();
    if (state.built && state.menu && state.builtFrom != templates)
        DestroyLayoutMenu(); // the configuration was loaded again
    if (!IsBuilt()) {
        if (!templates)
            return nullptr;
        Build(*templates);
    }
    return state.menu;
}

QSize CLayoutMenu::MeasureItem(int id, const CElement *data)
{
    // Tested before the null check below, since separators carry no element either and would
    // otherwise get the size of a title. An indicator height of 14 gives a separator 7 high.
    if (id == kSeparatorId) {
        // Half the height of a check mark, as menus measure one.
        const QStyle *style = QApplication::style();
        return QSize(0, (style ? style->pixelMetric(QStyle::PM_IndicatorHeight) : 14) / 2);
    }
    if (id == kTitleId || !data)
        return QSize(60, 20);
    if (NameIs(data, "LayoutTemplate"))
        return QSize(60, 30);
    if (NameIs(data, "Layout"))
        return QSize(40, 30);
    return QSize(60, 20);
}

QList<CLayoutMenu::Item> CLayoutMenu::Items() const
{
    QList<Item> items;
    for (QAction *action : actions()) {
        auto *widgetAction = qobject_cast<QWidgetAction *>(action);
        auto *item = widgetAction ? static_cast<CLayoutMenuItem *>(widgetAction->defaultWidget()) : nullptr;
        if (item)
            items.append({item->Id(), item->Data()});
    }
    return items;
}

// Compares addresses, not ids, so a layout and its template are both marked while other layouts
// with equal content are not.
bool CLayoutMenu::IsMarked(const CElement *data)
{
    const CLayout *last = LastSpecifiedLayout();
    return data && last && (data == last || data == last->Parent());
}

void CLayoutMenu::DrawItem(QPainter *dc, const QRect &rect, int id, const CElement *data,
                           bool selected)
{
    CDoubleBufferDC buffer(dc, rect, true);
    QPainter *bdc = buffer.dc();
    if (!bdc)
        return;
    // The right and bottom edges are exclusive here: a row at left 10 and 60 wide has right 70,
    // where QRect::right() would say 69.
    const int left = rect.left(), top = rect.top();
    const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    CRenderEngine::DrawGradient(bdc, rect, kGradientFrom, kGradientTo, false, 6);

    // Layouts and templates are told by their element; separators and the title have none and are
    // told by id further down. Anything else shows just the gradient.
    if (data && (NameIs(data, "Layout") || NameIs(data, "LayoutTemplate"))) {
        const bool isTemplate = NameIs(data, "LayoutTemplate");
        // The 20 on the left leaves room for the dot. In a row 60 wide and 30 high at the origin,
        // a template's miniature spans 20 to 36 across and 3 to 27 down; a layout, which needs no
        // arrow room, would reach 58.
        const QRect area = LumbricRect(left + 20, top + 3, right - 2 - (isTemplate ? kSubmenuArrowRoom : 0),
                                       bottom - 3);
        if (const CLayout *layout = MiniatureOf(data)) {
            const QColor fill = QColor::fromRgba(selected ? kSelectedPanelColour : kPanelColour);
            for (const std::unique_ptr<CPanelGeometry> &panel : layout->Panels()) {
                // The panel is computed for the size of the area alone, so the area's own position
                // is added when filling.
                const FloatRect r = PanelRect(*panel, 0, 1, area.size());
                bdc->fillRect(QRectF(r.x + area.left(), r.y + area.top(), r.width, r.height), fill);
            }
        }
        if (selected)
            CRenderEngine::DrawRect(bdc, area, 2, kSelectionOutline);
        if (IsMarked(data)) {
            // For a row 30 high, d is 9 and the string becomes dest='1,12,19,21'.
            const int d = (rect.height() - 12) / 2;
            CRenderEngine::DrawImageString(bdc, &thePaintManager, rect, rect,
                                           QStringLiteral("menu_dot.png"),
                                           QStringLiteral("dest='1,%1,19,%2'").arg(3 + d).arg(12 + d));
        }
        if (isTemplate) {
            // The submenu arrow, in the room left for it.
            const int cx = right - 12, cy = top + rect.height() / 2;
            const QPointF arrow[3] = {QPointF(cx - 2, cy - 4), QPointF(cx + 2, cy), QPointF(cx - 2, cy + 4)};
            bdc->save();
            bdc->setRenderHint(QPainter::Antialiasing, true);
            bdc->setPen(Qt::NoPen);
            bdc->setBrush(QColor::fromRgba(kArrowColour));
            bdc->drawPolygon(arrow, 3);
            bdc->restore();
        }
    } else if (id == kSeparatorId) {
        // The line is two pixels thick from the middle down: in a row 7 high it covers offsets 3
        // and 4.
        const int m = top + rect.height() / 2;
        CRenderEngine::DrawColor(bdc, LumbricRect(left + 2, m, right + 2, m + 2), kSeparatorColour);
    } else if (id == kTitleId) {
        CRenderEngine::DrawTextW(bdc, &thePaintManager, rect, QStringLiteral("Layouts"), kTitleColour, -1,
                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

// ---------------------------------------------------------------------------

int ShowLayoutMenu(const CPageLayout *pageLayout, const QPoint &screenPoint, QWidget *owner)
{
    (void)owner; // commands come back as the return value
    CLayoutMenu *menu = CLayoutMenu::Instance();
    if (!menu)
        return 0;
    // The dot is worked out while painting, so the mark has to be set before the menu is shown.
    // The map is ordered by command id, so the earliest layout wins if two share an id; if none
    // matches, the previous mark stays.
    if (pageLayout) {
        for (const auto &[id, layout] : State().layouts) {
            if (layout->Id() == pageLayout->Id()) {
                SetLastSpecifiedLayout(layout);
                break;
            }
        }
    }
    // Blocks in an event loop of its own until an item is chosen or the menu is dismissed, which
    // gives null.
    QAction *chosen = menu->exec(screenPoint);
    if (!chosen)
        return 0;
    const int id = chosen->data().toInt();
    // Only layouts are in the map, so the id of any other item comes back as 0, the same as no
    // choice.
    return State().layouts.count(id) ? id : 0;
}

// Ids do not outlive DestroyLayoutMenu: afterwards this gives null until the next build, when the
// same number may stand for another layout.
CLayout *LayoutFromMenuId(int id)
{
    const auto &layouts = State().layouts;
    const auto it = layouts.find(id);
    return it == layouts.end() ? nullptr : it->second;
}

void DestroyLayoutMenu()
{
    MenuState &state = State();
    // Deleting null does nothing, so this may be called when no menu was built, or twice.
    delete state.menu.data(); // its submenus are its children
    state.menu = nullptr;
    state.built = false;
    state.builtFrom = nullptr;
    // The layouts belong to the configuration, which may go next; with
    // them gone, their ids can be given again.
    state.layouts.clear();
    state.nextId = 0xEF00;
}
