#pragma once

// The layout menu: every layout of the configuration drawn as a miniature
// of its photo panels, one submenu per layout template, so that the user
// picks a layout by its look. The "add page with a chosen layout" button
// opens it for a new page and the page list opens it to give a page another
// layout.
//
// One menu is built on first use (only once the configuration is loaded)
// and kept until DestroyLayoutMenu. Each layout gets a command id once, from
// 0xEF01 up in configuration order; LayoutFromMenuId turns a chosen id back
// into the layout. The last specified layout and its template carry a dot.
//
// User-interface thread only.

#include <QMenu>
#include <QPoint>

class CElement;
class CLayout;
class CPageLayout;

class CLayoutMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int kFirstCommandId = 0xEF01;
    static constexpr int kTitleId = 0xFFFE;
    static constexpr int kSeparatorId = -1; // 0xFFFFFFFF

    explicit CLayoutMenu(QWidget *parent = nullptr);
    ~CLayoutMenu() override;

    // The menu, building it when the configuration is loaded; none before.
    static CLayoutMenu *Instance();
    // Whether the menu has been built.
    static bool IsBuilt();

    // Item sizes (width x height) by kind.
    static QSize MeasureItem(int id, const CElement *data);
    // The item's command id (kTitleId, kSeparatorId, 0 for a template, or a
    // layout's id) and its element, for every item of this menu in order.
    struct Item {
        int id = 0;
        CElement *data = nullptr;
    };
    QList<Item> Items() const;
    // Whether the item is drawn with the dot: its element is the last
    // specified layout or that layout's template.
    static bool IsMarked(const CElement *data);

    // Draws one item into dc over rect (selected: the pointer is on it).
    static void DrawItem(QPainter *dc, const QRect &rect, int id, const CElement *data,
                         bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Builds the menu if needed, marks the layout whose id is pageLayout's (when
// given; it becomes the last specified layout), shows the menu at a screen
// point and waits for the choice. The chosen layout's command id, or 0 when
// nothing was chosen or the configuration is not loaded.
int ShowLayoutMenu(const CPageLayout *pageLayout, const QPoint &screenPoint, QWidget *owner);
// The layout of a command id, or none.
CLayout *LayoutFromMenuId(int id);
// At program end (and before the configuration is freed): deletes the menu
// and its submenus and forgets the command ids; a later show builds it anew,
// numbering from 0xEF01 again.
void DestroyLayoutMenu();
