// The layout menu under a real X server: its items and command ids, the
// marks of the last specified layout, the miniatures, and choosing a layout
// with the mouse.

#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include "tests/ui/CanvasTestSupport.h"

using namespace editing_test;

namespace {

// Counts only the actions that open a submenu, so the title does not shift the index: 0 is the
// first template. An index past the last template gives an empty list, as a template without
// layouts does. The cast relies on every submenu being a CLayoutMenu.
QList<CLayoutMenu::Item> SubmenuItems(CLayoutMenu *menu, int templateIndex)
{
    int seen = 0;
    for (QAction *action : menu->actions()) {
        if (!action->menu())
            continue;
        if (seen++ == templateIndex)
            return static_cast<CLayoutMenu *>(action->menu())->Items();
    }
    return {};
}

// The action of a menu item whose element is data.
QAction *ActionWith(QMenu *menu, const CElement *data)
{
    for (QAction *action : menu->actions()) {
        auto *item = qobject_cast<QWidgetAction *>(action);
        if (!item)
            continue;
        // Items() and actions() run in parallel, so an action's position finds its item. The menu
        // passed in has to be a CLayoutMenu, as the cast does not check it.
        const QList<CLayoutMenu::Item> items = static_cast<CLayoutMenu *>(menu)->Items();
        const qsizetype at = menu->actions().indexOf(action);
        if (at < items.size() && items[at].data == data)
            return action;
    }
    return nullptr;
}

// The skin's dot, or a stand-in when the skin module is not loaded.
void EnsureDotImage()
{
    // An image that is already registered is left alone, so repeated calls add nothing.
    if (!thePaintManager.GetImage(QStringLiteral("menu_dot.png"))) {
        QImage dot(18, 12, QImage::Format_ARGB32_Premultiplied);
        dot.fill(QColor(0xE0, 0x20, 0x20));
        thePaintManager.AddImage(QStringLiteral("menu_dot.png"), dot);
    }
}

} // namespace

TEST(LayoutMenuGuiTest, WithoutAConfigurationNothingIsBuiltOrShown)
{
    EnsureApplication();
    // The menu goes before the configuration, because its items point at elements the
    // configuration holds.
    DestroyLayoutMenu();
    FreeApplicationConfig();
    EXPECT_EQ(CLayoutMenu::Instance(), nullptr);
    EXPECT_FALSE(CLayoutMenu::IsBuilt());
    // Returns at once: there is no menu to wait on.
    EXPECT_EQ(ShowLayoutMenu(nullptr, QPoint(100, 100), nullptr), 0);
    EXPECT_EQ(LayoutFromMenuId(CLayoutMenu::kFirstCommandId), nullptr);
}

TEST(LayoutMenuGuiTest, TitleThenOneSubmenuPerTemplateWithIdsInConfigurationOrder)
{
    EnsureApplication();
    ScopedConfig config;
    ASSERT_TRUE(config.ok);
    CLayoutMenu *menu = CLayoutMenu::Instance();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CLayoutMenu::Instance(), menu); // built once

    const CLayoutTemplates *templates = ApplicationConfig().LayoutTemplates();
    const QList<CLayoutMenu::Item> top = menu->Items();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0].id, CLayoutMenu::kTitleId);
    EXPECT_EQ(top[1].data, templates->TemplateAt(0));
    EXPECT_EQ(top[2].data, templates->TemplateAt(1));
    // The title is disabled, so it cannot be chosen as if it were a command.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());

    const quint32 configIds[] = {11, 12, 13, 21, 22, 23};
    // Runs on across both submenus: the first holds ids 0xEF01 to 0xEF03, and the second continues
    // with 0xEF04.
    int next = 0;
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const QList<CLayoutMenu::Item> items = SubmenuItems(menu, t);
        ASSERT_EQ(items.size(), 5); // three layouts, two separators
        for (int i = 0; i < 5; ++i) {
            // Layouts sit at positions 0, 2 and 4 with separators between them, so position i
            // holds layout i / 2.
            if (i % 2) {
                EXPECT_EQ(items[i].id, CLayoutMenu::kSeparatorId);
                continue;
            }
            const int id = 0xEF01 + next;
            EXPECT_EQ(items[i].id, id);
            EXPECT_EQ(items[i].data, templates->TemplateAt(t)->LayoutAt(i / 2));
            ASSERT_NE(LayoutFromMenuId(id), nullptr);
            EXPECT_EQ(LayoutFromMenuId(id)->Id(), configIds[next]);
            ++next;
        }
    }
    // Six layouts use 0xEF01 to 0xEF06; the ids just outside that range must give no layout.
    EXPECT_EQ(LayoutFromMenuId(0xEF07), nullptr);
    EXPECT_EQ(LayoutFromMenuId(0xEF00), nullptr);

    // Item sizes by kind.
    const QStyle *style = QApplication::style();
    EXPECT_EQ(CLayoutMenu::MeasureItem(CLayoutMenu::kTitleId, nullptr), QSize(60, 20));
    EXPECT_EQ(CLayoutMenu::MeasureItem(0, templates->TemplateAt(0)), QSize(60, 30));
    EXPECT_EQ(CLayoutMenu::MeasureItem(0xEF01, templates->TemplateAt(0)->LayoutAt(0)), QSize(40, 30));
    // A separator asks for no width of its own, and its height follows the style in use.
    EXPECT_EQ(CLayoutMenu::MeasureItem(CLayoutMenu::kSeparatorId, nullptr),
              QSize(0, style->pixelMetric(QStyle::PM_IndicatorHeight) / 2));
}

TEST(LayoutMenuGuiTest, OpeningOverAPageMarksItsLayoutAndTemplate)
{
    EnsureApplication();
    ScopedConfig config;
    // The mark starts in the second template, so the checks below show that opening the menu moves
    // it.
    SetLastSpecifiedLayout(ScopedConfig::Layout(22));
    // A page's own copy of the second layout of the first template.
    const CPageLayout pageCopy(*ScopedConfig::Layout(12));
    // ShowLayoutMenu does not return until the menu closes, so the timer has to be started first.
    // Closing without a choice gives 0.
    QTimer::singleShot(150, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    EXPECT_EQ(ShowLayoutMenu(&pageCopy, QPoint(200, 200), nullptr), 0);
    // The result is the configuration's own layout and not pageCopy, so the marks can be compared
    // with the menu's elements by pointer.
    EXPECT_EQ(LastSpecifiedLayout(), ScopedConfig::Layout(12));

    const CLayoutTemplates *templates = ApplicationConfig().LayoutTemplates();
    EXPECT_TRUE(CLayoutMenu::IsMarked(ScopedConfig::Layout(12)));
    EXPECT_TRUE(CLayoutMenu::IsMarked(templates->TemplateAt(0)));
    EXPECT_FALSE(CLayoutMenu::IsMarked(ScopedConfig::Layout(11)));
    EXPECT_FALSE(CLayoutMenu::IsMarked(ScopedConfig::Layout(22)));
    EXPECT_FALSE(CLayoutMenu::IsMarked(templates->TemplateAt(1)));

    // The dot is drawn left of a marked item, not of another.
    EnsureDotImage();
    QImage marked(40, 30, QImage::Format_ARGB32_Premultiplied);
    QImage plain(40, 30, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&marked);
        CLayoutMenu::DrawItem(&painter, QRect(0, 0, 40, 30), 0xEF02, ScopedConfig::Layout(12), false);
    }
    {
        QPainter painter(&plain);
        CLayoutMenu::DrawItem(&painter, QRect(0, 0, 40, 30), 0xEF01, ScopedConfig::Layout(11), false);
    }
    // d = (30 - 12) / 2 = 9: the dot's box runs from (1, 12) to (19, 21).
    // Left of the miniatures the two items differ exactly there.
    const QRect dotBox = LumbricRect(1, 12, 19, 21);
    int differing = 0;
    for (int y = 0; y < 30; ++y) {
        // The miniatures of the two layouts differ anyway, so the comparison stops at x = 20,
        // where they begin.
        for (int x = 0; x < 20; ++x) {
            if (marked.pixel(x, y) == plain.pixel(x, y))
                continue;
            EXPECT_TRUE(dotBox.contains(x, y)) << x << "," << y;
            ++differing;
        }
    }
    // The box covers 18 x 9 = 162 pixels. How many of them change depends on the dot image in use,
    // so only a minimum is required.
    EXPECT_GT(differing, 20);
}

TEST(LayoutMenuGuiTest, MiniaturesDrawThePanelsWithFrameZeroAndMarginOne)
{
    EnsureApplication();
    ScopedConfig config;
    // With no layout specified nothing is marked, so no dot appears beside the miniature.
    SetLastSpecifiedLayout(nullptr);
    // A 102 x 46 item: the miniature area is (20, 3)-(100, 43), 80 x 40.
    // "Inset" has one panel at 0.25 with LM 1: x = 20 + 20 + 1.
    const QRect item(0, 0, 102, 46);
    struct Case {
        bool selected;
        QRgb panel;
    };
    for (const Case c : {Case{false, 0xFF444444}, Case{true, 0xFF667E9E}}) {
        SCOPED_TRACE(c.selected);
        QImage image(item.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&image);
            CLayoutMenu::DrawItem(&painter, item, 0xEF05, ScopedConfig::Layout(22), c.selected);
        }
        EXPECT_NE(image.pixel(40, 20), c.panel);
        // The panel fills columns 41 to 80, so 40 and 81 on either side must differ. Its top is 3
        // + 0.25 x 40 = 13, with no margin added in that direction.
        EXPECT_EQ(image.pixel(41, 20), c.panel);
        EXPECT_EQ(image.pixel(80, 20), c.panel);
        EXPECT_NE(image.pixel(81, 20), c.panel);
        EXPECT_EQ(image.pixel(60, 13), c.panel);
        EXPECT_NE(image.pixel(60, 12), c.panel);
        // Selection: a 2-pixel yellow outline inside the miniature area.
        EXPECT_EQ(image.pixel(20, 20) == 0xFFFFFF00u, c.selected);
        // Comparing the result with c.selected checks both directions: yellow when selected, and
        // no yellow otherwise.
        EXPECT_EQ(image.pixel(21, 20) == 0xFFFFFF00u, c.selected);
        EXPECT_NE(image.pixel(22, 20), 0xFFFFFF00u);
    }
}

TEST(LayoutMenuGuiTest, ATemplateWithoutLayoutsGivesAnEmptySubmenuAndNoMiniature)
{
    EnsureApplication();
    ScopedConfig config(R"(<ApplicationConfig><LayoutTemplates>
        <LayoutTemplate name="Empty"/>
        <LayoutTemplate name="One"><Layout id="5"><Panel left="0" top="0" width="1" height="1"/></Layout>
        </LayoutTemplate></LayoutTemplates></ApplicationConfig>)");
    ASSERT_TRUE(config.ok);
    CLayoutMenu *menu = CLayoutMenu::Instance();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(SubmenuItems(menu, 0).isEmpty());
    ASSERT_EQ(SubmenuItems(menu, 1).size(), 1);
    // The empty template uses up no id, so the first layout of the second template still gets
    // 0xEF01.
    EXPECT_EQ(SubmenuItems(menu, 1)[0].id, 0xEF01);

    QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        CLayoutMenu::DrawItem(&painter, QRect(0, 0, 60, 30), 0,
                              ApplicationConfig().LayoutTemplates()->TemplateAt(0), false);
    }
    // 0xFF444444 is the panel colour of an unselected miniature, so its absence along this row
    // shows that none was drawn.
    for (int x = 20; x < 36; ++x)
        EXPECT_NE(image.pixel(x, 15), 0xFF444444u) << x;
}

TEST(LayoutMenuGuiTest, ALayoutIsChosenWithTheMouseThroughItsTemplateSubmenu)
{
    EnsureApplication();
    ScopedConfig config;
    CLayoutMenu *menu = CLayoutMenu::Instance();
    ASSERT_NE(menu, nullptr);
    const CLayoutTemplates *templates = ApplicationConfig().LayoutTemplates();
    // The third layout of the second template is the sixth overall, hence the id 0xEF06 expected
    // at the end.
    CLayout *wanted = templates->TemplateAt(1)->LayoutAt(2); // "Band"

    QImage shot;
    QTimer driver;
    int step = 0;
    // ShowLayoutMenu blocks, so the mouse is driven from this timer while the menu is open. Each
    // tick does at most one step: hover the template, hover the layout once the submenu is the
    // active popup, then grab and click it. Splitting the hover from the click gives the menu a
    // tick to react.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        if (step == 0 && popup == menu) {
            QAction *templ = ActionWith(menu, templates->TemplateAt(1));
            // A failed ASSERT leaves only this lambda, with step unchanged, so the next tick tries
            // the same step again.
            ASSERT_NE(templ, nullptr);
            // The template item is as tall as it measures.
            EXPECT_EQ(menu->actionGeometry(templ).height(), 30);
            QTest::mouseMove(menu, menu->actionGeometry(templ).center());
            step = 1;
        } else if (step == 1 && popup != menu) {
            auto *sub = static_cast<QMenu *>(popup);
            QAction *layout = ActionWith(sub, wanted);
            ASSERT_NE(layout, nullptr);
            EXPECT_EQ(sub->actionGeometry(layout).height(), 30);
            QTest::mouseMove(sub, sub->actionGeometry(layout).center());
            step = 2;
        } else if (step == 2 && popup != menu) {
            auto *sub = static_cast<QMenu *>(popup);
            QAction *layout = ActionWith(sub, wanted);
            shot = sub->grab().toImage();
            QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(layout).center());
            step = 3;
        }
    });
    driver.start(100);
    // If a step never succeeds, the popups are closed after 8 seconds and ShowLayoutMenu can
    // return instead of blocking the run.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    safety.start(8000);
    const int id = ShowLayoutMenu(nullptr, QPoint(300, 200), nullptr);
    driver.stop();
    // Step 3 is reached only by the click, so this tells a real choice from a menu closed by the
    // safety timer.
    EXPECT_EQ(step, 3);
    EXPECT_EQ(id, 0xEF06);
    EXPECT_EQ(LayoutFromMenuId(id), wanted);
    ASSERT_FALSE(shot.isNull());
    SaveArtifact(shot, QStringLiteral("editing_layout_submenu.png"));
}
