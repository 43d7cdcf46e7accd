// Layout templates: the panel as a layout element, its rectangle, copying a
// layout into a page's own, finding layouts, and the shipped configuration.

#include <set>

#include <gtest/gtest.h>

#include "app/CApplicationConfig.h"
#include "app/CDefaultSection.h"
#include "app/CLayout.h"
#include "app/CLayoutTemplates.h"
#include "app/CPanelGeometry.h"

namespace {

// Checks layout templates from the single panel up to the configuration that ships. Panel builds a
// panel from attribute texts, which the cases use to test parsing, the rectangle arithmetic of
// PanelRect and the copying of layouts. Templates hold layouts and layouts hold panels, and each
// level refuses children of the wrong kind. The last specified layout and the application
// configuration are global, so the cases that set them clear them again. The final case runs the
// shipped layouts through PanelRect and checks that they are usable.
std::unique_ptr<CPanelGeometry> Panel(std::initializer_list<std::pair<const char *, const char *>> attributes)
{
    auto panel = std::make_unique<CPanelGeometry>();
    for (const auto &[name, value] : attributes)
        panel->SetAttribute(QString::fromLatin1(name), QString::fromLatin1(value));
    return panel;
}

} // namespace

TEST(PanelGeometry, ReadsItsAttributesInAnyCase)
{
    // Numbers are read as far as they go: " 0.5abc" gives 0.5, "1e-1" gives 0.1 and "x" gives 0.
    // Names that are not a panel's own, such as "right", change none of the values checked here.
    const auto panel = Panel({{"LEFT", "0.25"}, {"Top", " 0.5abc"}, {"width", "1e-1"},
                              {"HeIgHt", "x"}, {"lm", "1"}, {"tM", "-0.5"}, {"RM", "-2"},
                              {"bm", "+3"}, {"right", "9"}, {"Contrast", "80"}});
    EXPECT_EQ(panel->Left(), 0.25f);
    EXPECT_EQ(panel->Top(), 0.5f);
    EXPECT_EQ(panel->Width(), 0.1f);
    EXPECT_EQ(panel->Height(), 0.0f);
    EXPECT_EQ(panel->LM(), 1.0f);
    EXPECT_EQ(panel->TM(), -0.5f);
    EXPECT_EQ(panel->RM(), -2.0f);
    EXPECT_EQ(panel->BM(), 3.0f);
    EXPECT_FALSE(panel->CanHaveChildren());
    EXPECT_EQ(panel->GetName(), u"Panel");

    CPanelGeometry child;
    // The refused child stays with the caller, here on the stack.
    EXPECT_FALSE(panel->AddChild(&child));
    // Numbers are shown with two decimals, in the order left, top, width, height.
    EXPECT_EQ(panel->Describe(), u"Panel:{0.25, 0.50, 0.10, 0.00}");
    EXPECT_EQ(panel->Description(), u"Panel:{0.25, 0.50, 0.10, 0.00}");
}

// The inner area is the page less the frame on both sides. Position is frame + fraction * inner +
// LM or TM * margin, and size is fraction * inner + RM or BM * margin. First case across: inner
// 800 - 2 * 10 = 780, x = 10 + 0 + 1 * 5 = 15, width = 390 - 1.5 * 5 = 382.5. LM only moves the
// panel, so a gap of one margin on both sides takes LM 1 with RM -2.
TEST(PanelGeometry, PanelRectAddsFractionsOfTheInnerAreaAndMargins)
{
    const struct {
        const char *name;
        std::initializer_list<std::pair<const char *, const char *>> attributes;
        int frame, margin, width, height;
        // Expected x, y, width and height. Attributes left out count as 0, which is why the first
        // case has no height.
        FloatRect rect;
    } cases[] = {
        {"frame 10, margin 5, half width, LM 1, RM -1.5",
         {{"left", "0"}, {"width", "0.5"}, {"LM", "1"}, {"RM", "-1.5"}}, 10, 5, 800, 600,
         {15, 10, 382.5f, 0}},
        {"moved right by one margin and narrower by two",
         {{"left", "0.5"}, {"top", "0.25"}, {"width", "0.5"}, {"height", "0.5"}, {"LM", "1"},
          {"RM", "-2"}},
         6, 6, 900, 1200, {6 + 444 + 6, 6 + 297, 444 - 12, 594}},
        {"margins on all sides",
         {{"left", "0"}, {"top", "0"}, {"width", "1"}, {"height", "1"}, {"LM", "1"}, {"TM", "1"},
          {"RM", "-2"}, {"BM", "-2"}},
         0, 1, 100, 50, {1, 1, 98, 48}},
        {"single precision, no rounding",
         {{"left", "0.333333"}, {"width", "0.333333"}, {"height", "1"}}, 3, 2, 100, 100,
         {3 + 0.333333f * 94, 3, 0.333333f * 94, 94}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto panel = Panel(c.attributes);
        const FloatRect r = PanelRect(*panel, c.frame, c.margin, QSize(c.width, c.height));
        // Compared with the small tolerance for float rounding. Rounding to whole pixels would
        // still fail, as 382.5 shows.
        EXPECT_FLOAT_EQ(r.x, c.rect.x);
        EXPECT_FLOAT_EQ(r.y, c.rect.y);
        EXPECT_FLOAT_EQ(r.width, c.rect.width);
        EXPECT_FLOAT_EQ(r.height, c.rect.height);
    }
}

TEST(Layout, TakesOnlyPanelsAndReadsItsId)
{
    CLayout layout;
    layout.SetAttribute("NAME", "Two photos");
    layout.SetAttribute("Id", " 42x");
    EXPECT_EQ(layout.Name(), u"Two photos");
    EXPECT_EQ(layout.Describe(), u"Two photos");
    // The id is parsed as leniently as a panel's numbers: the leading blank is skipped and the
    // text after the digits ignored.
    EXPECT_EQ(layout.Id(), 42u);

    // Refused children live on the stack or in a temporary unique_ptr, which works only because
    // AddChild does not take over what it refuses.
    CLayout other;
    CLayoutTemplate layoutTemplate;
    EXPECT_FALSE(layout.AddChild(&other));
    EXPECT_FALSE(layout.AddChild(&layoutTemplate));
    EXPECT_FALSE(layoutTemplate.AddChild(Panel({}).get()));
    CLayoutTemplates templates;
    EXPECT_FALSE(templates.AddChild(&other));
    EXPECT_EQ(templates.Describe(), u"LayoutTemplates");
}

TEST(Layout, CopyReplacesThePanelsOfTheTarget)
{
    CLayoutTemplate parent;
    auto *source = new CLayout;
    ASSERT_TRUE(parent.AddChild(source));
    // Set by hand so that the copy's parent can be compared with a known one below.
    source->SetParent(&parent);
    source->SetAttribute("name", "Source");
    source->SetAttribute("id", "7");
    source->AppendPanel(Panel({{"left", "0.1"}, {"LM", "1"}, {"RM", "-2"}}));
    source->AppendPanel(Panel({{"left", "0.6"}, {"top", "0.3"}, {"BM", "-1"}}));
    // Describe is called on one panel only, so the comparison of Description below covers a panel
    // with that call before the copy and one without.
    source->PanelAt(1)->Describe();

    CLayout page;
    // The target starts with three panels and the source has two. A count of 2 afterwards shows
    // replacing; appending would give 5.
    page.AppendPanel(Panel({{"left", "0.9"}}));
    page.AppendPanel(Panel({}));
    page.AppendPanel(Panel({}));
    page.CopyFrom(*source);

    EXPECT_EQ(page.Name(), u"Source");
    EXPECT_EQ(page.Id(), 7u);
    // The copy takes over the parent pointer although the template does not list it among its
    // layouts.
    EXPECT_EQ(page.Parent(), &parent);
    ASSERT_EQ(page.PanelCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CPanelGeometry *from = source->PanelAt(i);
        const CPanelGeometry *to = page.PanelAt(i);
        // Panels are duplicated, not shared, which is what lets the source be cleared below
        // without touching the page.
        EXPECT_NE(from, to);
        EXPECT_EQ(to->Left(), from->Left());
        EXPECT_EQ(to->Top(), from->Top());
        EXPECT_EQ(to->LM(), from->LM());
        EXPECT_EQ(to->RM(), from->RM());
        EXPECT_EQ(to->BM(), from->BM());
        EXPECT_EQ(to->Description(), from->Description());
        EXPECT_EQ(to->Parent(), from->Parent());
    }

    // A page's copy is independent of the configuration's layout, and a
    // copy constructed from a page's copy is whole as well.
    source->ClearPanels();
    EXPECT_EQ(page.PanelCount(), 2);
    // Goes through the copy constructor, which must duplicate the panels as CopyFrom does.
    const CLayout again(page);
    EXPECT_EQ(again.PanelCount(), 2);
    EXPECT_EQ(again.PanelAt(1)->Top(), 0.3f);
    // Copying a layout onto itself must not clear the panels before they are read.
    page.CopyFrom(page);
    EXPECT_EQ(page.PanelCount(), 2);
}

TEST(Layout, FindsTheFirstLayoutWithAnIdAndKeepsTheLastSpecified)
{
    CLayoutTemplates templates;
    // Both templates hold the same two ids, so a search has to choose between equal ones.
    quint32 ids[2][2] = {{5, 0}, {5, 0}};
    for (auto &templateIds : ids) {
        auto *layoutTemplate = new CLayoutTemplate;
        ASSERT_TRUE(templates.AddChild(layoutTemplate));
        for (quint32 id : templateIds) {
            auto *layout = new CLayout;
            layout->SetId(id);
            ASSERT_TRUE(layoutTemplate->AddChild(layout));
        }
    }
    // The search goes through templates and their layouts in order, and the first match wins.
    EXPECT_EQ(templates.FindLayoutById(5), templates.TemplateAt(0)->LayoutAt(0));
    // 0 is searched for like any other id.
    EXPECT_EQ(templates.FindLayoutById(0), templates.TemplateAt(0)->LayoutAt(1));
    EXPECT_EQ(templates.FindLayoutById(6), nullptr);

    // This layout shares its id with an earlier one, so only keeping the pointer itself, not the
    // id, gives it back.
    SetLastSpecifiedLayout(templates.TemplateAt(1)->LayoutAt(1));
    EXPECT_EQ(LastSpecifiedLayout(), templates.TemplateAt(1)->LayoutAt(1));
    // The global pointer would otherwise outlive the templates, which are destroyed at the end of
    // this case.
    SetLastSpecifiedLayout(nullptr);
}

// The configuration that ships with the program: the default section and at
// least eight templates of usable layouts.
TEST(ShippedConfig, HoldsUsableLayouts)
{
    // Drops whatever an earlier case in the same process may have left loaded.
    FreeApplicationConfig();
    QString reason;
    ASSERT_TRUE(LoadApplicationConfig(PAGORA_SOURCE_DIR "/Config/App.config", &reason))
        << reason.toStdString();
    const CApplicationConfig &config = ApplicationConfig();
    const CDefaultSection *defaults = config.DefaultSection();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->PageWidth(), 900);
    EXPECT_EQ(defaults->PageHeight(), 1200);
    EXPECT_EQ(defaults->PhotoMargin(), 6);
    EXPECT_EQ(defaults->FrameSize(), 6);
    EXPECT_EQ(defaults->PageBackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults->FrameColor(), 0xFF000000u);

    const CLayoutTemplates *templates = config.LayoutTemplates();
    ASSERT_NE(templates, nullptr);
    // An ASSERT, because TemplateAt(3) on the next line needs at least four templates.
    ASSERT_GE(templates->TemplateCount(), 8);
    ASSERT_GE(templates->TemplateAt(3)->LayoutCount(), 1);

    const int W = defaults->PageWidth(), H = defaults->PageHeight();
    const int F = defaults->FrameSize(), M = defaults->PhotoMargin();
    // Kept outside both loops, so ids must be unique across all templates. FindLayoutById would
    // never reach a second layout with the same id.
    std::set<quint32> ids;
    std::set<int> photoCounts;
    bool fullBleed = false;
    for (const auto &layoutTemplate : templates->Templates()) {
        EXPECT_FALSE(layoutTemplate->Name().isEmpty());
        for (const auto &layout : layoutTemplate->Layouts()) {
            SCOPED_TRACE(layout->Name().toStdString());
            EXPECT_NE(layout->Id(), 0u);
            // insert reports false in second when the id is already in the set.
            EXPECT_TRUE(ids.insert(layout->Id()).second) << "id used twice";
            EXPECT_GE(layout->PanelCount(), 1);
            EXPECT_LE(layout->PanelCount(), 6);
            photoCounts.insert(layout->PanelCount());
            std::vector<FloatRect> rects;
            for (const auto &panel : layout->Panels()) {
                const FloatRect r = PanelRect(*panel, F, M, QSize(W, H));
                // Inside the frame, and big enough to show a photo.
                EXPECT_GE(r.x, F - 0.01f);
                // The 0.01 allows for single precision rounding in PanelRect.
                EXPECT_GE(r.y, F - 0.01f);
                EXPECT_LE(r.x + r.width, W - F + 0.01f);
                EXPECT_LE(r.y + r.height, H - F + 0.01f);
                EXPECT_GE(r.width, 200);
                EXPECT_GE(r.height, 200);
                // True for a panel that fills the whole inner area, here 900 - 12 = 888 by 1200 -
                // 12 = 1188. At least one shipped layout must have one.
                if (r.width >= W - 2 * F - 0.01f && r.height >= H - 2 * F - 0.01f)
                    fullBleed = true;
                for (const FloatRect &o : rects) {
                    // Two rectangles are apart if one ends before the other begins, across or
                    // down. Half a pixel of overlap is allowed: an edge at 300.3 against a start
                    // at 300 passes, one at 300.6 does not.
                    const bool apart = r.x + r.width <= o.x + 0.5f || o.x + o.width <= r.x + 0.5f
                                       || r.y + r.height <= o.y + 0.5f
                                       || o.y + o.height <= r.y + 0.5f;
                    EXPECT_TRUE(apart) << "panels overlap";
                }
                // Added only after the comparison, so a panel is not tested against itself and
                // each pair is tested once.
                rects.push_back(r);
            }
        }
    }
    EXPECT_TRUE(fullBleed);
    // Comparing the whole set demands a layout for each number of photos from 1 to 6, with no gap.
    EXPECT_EQ(photoCounts, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // defaults and templates point into the configuration and must not be used after this.
    FreeApplicationConfig();
}
