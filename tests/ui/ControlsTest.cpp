// Windowless controls and window controls without a real screen: layout
// arithmetic, drawing into images, the button state machine, containers.

#include <QPainter>
#include <QResizeEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "tests/ui/ControlsTestSupport.h"
#include "ui/controls/CContainerPanel.h"
#include "ui/controls/CControl.h"
#include "ui/controls/CDUIManager.h"
#include "ui/controls/CDoubleBufferDC.h"
#include "ui/controls/CHorizontalBarUI.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/CImageTextButtonUI.h"
#include "ui/controls/CLinkLabel.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/SystemCursor.h"
#include "ui/lumbric/CRenderEngine.h"

namespace {

using controls_test::EnsureApplication;
using controls_test::StoreSolidImage;

// Checks the control code from plain arithmetic up to real widgets. The table tests pass rows of
// input to static or free functions and compare whole results; tests that paint or build a QWidget
// call EnsureApplication first. The button fixture sends events straight to one button and reads
// the effect from its state bits and from a listener on the manager. Paint tests draw over a white
// image and read single pixels, so a white pixel there means nothing was drawn. Rectangles built
// with Edges name their right and bottom edges one past the last pixel.
QRect Edges(int l, int t, int r, int b) { return LumbricRect(l, t, r, b); }

// ---- CHorizontalBarUI layout ----------------------------------------------

struct BarCase {
    const char *name;
    int spacing;
    // A child is given as its visibility and its fixed width; a width of 0 makes it automatic, so
    // it shares what the fixed ones leave.
    std::vector<CHorizontalBarUI::Child> children;
    // One entry per child in the same order, with nullopt for a hidden child, so the indexes of
    // both lists stay matched.
    std::vector<std::optional<QRect>> expected;
};

// The left edge moves on by each visible child's width plus the spacing. The gap after the last
// child counts as well: with spacing 3 and four children the last one ends at 99, and 99 to 102
// stays empty. An automatic child in last place takes that gap too: after a fixed 20 at 2 and a
// gap of 2 it runs from 24 right up to 102.
TEST(ControlsBarLayoutTest, PlacesChildrenLeftToRight)
{
    const QRect inner = Edges(2, 2, 102, 30);   // 100 wide
    const std::vector<BarCase> cases = {
        {"all fixed leave the rest empty on the right", 2,
         {{true, 20}, {true, 30}},
         {Edges(2, 2, 22, 30), Edges(24, 2, 54, 30)}},
        {"a single automatic last child fills to the inner right edge", 2,
         {{true, 20}, {true, 0}},
         {Edges(2, 2, 22, 30), Edges(24, 2, 102, 30)}},
        {"automatic children share; the last automatic one takes the remainder", 0,
         {{true, 0}, {true, 0}, {true, 0}, {true, 10}},
         // (100 - 10) / 3 = 30 each, no remainder
         {Edges(2, 2, 32, 30), Edges(32, 2, 62, 30), Edges(62, 2, 92, 30), Edges(92, 2, 102, 30)}},
        {"the spacing of automatic children counts; remainder to the last automatic", 3,
         {{true, 0}, {true, 10}, {true, 0}, {true, 10}},
         // fixed total 10+10+4*3 = 32; automatic (100-32)/2 = 34, extra 0
         {Edges(2, 2, 36, 30), Edges(39, 2, 49, 30), Edges(52, 2, 86, 30), Edges(89, 2, 99, 30)}},
        {"an uneven share gives the extra pixel to the last automatic child", 0,
         {{true, 0}, {true, 0}, {true, 1}},
         // (100 - 1) / 2 = 49, extra 1
         {Edges(2, 2, 51, 30), Edges(51, 2, 101, 30), Edges(101, 2, 102, 30)}},
        {"invisible children are skipped and keep their old place", 2,
         {{true, 10}, {false, 50}, {true, 0}},
         {Edges(2, 2, 12, 30), std::nullopt, Edges(14, 2, 102, 30)}},
        {"an overfull bar gives automatic children no width", 0,
         {{true, 0}, {true, 120}},
         {Edges(2, 2, 2, 30), Edges(2, 2, 122, 30)}},
    };
    for (const BarCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole vector, so a missing or surplus entry fails as well as a wrong
        // rectangle.
        EXPECT_EQ(CHorizontalBarUI::Layout(inner, c.spacing, c.children), c.expected);
    }
}

TEST(ControlsBarLayoutTest, BarGivesChildrenTheirPlacesInsideItsInset)
{
    CHorizontalBarUI bar;
    bar.SetInset(QMargins(2, 2, 2, 2));
    bar.SetChildSpacing(2);
    // Allocated with new because the bar takes over its children; a control on the stack needs
    // SetOwningChildren(false).
    auto *fixed = new CLabelUI;
    fixed->SetFixedRect(QRect(0, 0, 25, 28));
    auto *filler = new CLabelUI;
    bar.Add(fixed);
    bar.Add(filler);
    // Setting the bar's place also places its children. The inset leaves 2 to 198 across; the
    // fixed child ends at 2 + 25 = 27, the gap moves on to 29, and the filler, which has no fixed
    // width, runs to 198.
    bar.SetPos(QRect(0, 0, 200, 32));
    EXPECT_EQ(fixed->GetPos(), Edges(2, 2, 27, 30));
    EXPECT_EQ(filler->GetPos(), Edges(29, 2, 198, 30));
}

// ---- icon placement, caption flags, text styles, wheel, dialog units --------

TEST(ControlsArithmeticTest, IconSitsLeftAndCentredOrIsCut)
{
    struct Case {
        const char *name;
        QSize control;
        QSize image;
        QRect dest;
        QRect source;
    };
    const QMargins inset(2, 2, 2, 2);
    const Case cases[] = {
        {"small icon: left of the inset area, centred vertically", {25, 28}, {16, 16},
         Edges(2, 6, 18, 22), Edges(0, 0, 16, 16)},
        {"odd leftover rounds the top down", {25, 27}, {16, 16}, Edges(2, 5, 18, 21), Edges(0, 0, 16, 16)},
        {"large icon: cut on the right and equally top and bottom", {90, 36}, {100, 40},
         Edges(2, 2, 88, 34), Edges(0, 4, 86, 36)},
        {"icon exactly as wide as the area is used whole", {20, 28}, {16, 10}, Edges(2, 9, 18, 19),
         Edges(0, 0, 16, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The inset is taken off first, then the free height is halved. For 25 x 28 the area is 24
        // high, (24 - 16) / 2 = 4, so the top is 2 + 4 = 6; with a height of 27 it is 7 / 2 = 3
        // and the top is 5. An image larger than the area is cut and not scaled: 40 rows into 32
        // drops 4 at the top and 4 at the bottom, and 100 columns into 86 lose 14 on the right.
        const auto place = CImageTextButtonUI::PlaceIcon(c.control, inset, c.image);
        EXPECT_EQ(place.dest, c.dest);
        EXPECT_EQ(place.source, c.source);
    }
}

// Every row shares 0x8020, and the low bits carry the horizontal and vertical place. An alignment
// has to match one known value exactly: 3 is 1 and 2 together, yet it gives the same plain 0x8020
// as 0 instead of a mixture.
TEST(ControlsArithmeticTest, CaptionAlignmentGivesSingleLineEllipsisFlags)
{
    const std::pair<int, quint32> cases[] = {
        {1, 0x8020}, {2, 0x8021}, {4, 0x8022}, {16, 0x8024}, {32, 0x8025},
        {64, 0x8026}, {256, 0x8028}, {512, 0x8029}, {1024, 0x802A}, {0, 0x8020}, {3, 0x8020},
    };
    for (const auto &[alignment, flags] : cases) {
        SCOPED_TRACE(alignment);
        EXPECT_EQ(CLabelUI::AlignmentToDrawTextFlags(alignment), flags);
    }
}

// Why the order matters: style bit 1 adds 0x10 and style bit 0x20 takes it off again afterwards,
// so 0x21 ends at 0. In 0x31 the 0x28 brought by style bit 0x10 survives, since only the 0x10 flag
// is removed.
TEST(ControlsArithmeticTest, TextStyleBitsApplyInOrder)
{
    const std::pair<unsigned, quint32> cases[] = {
        {0, 0}, {12, 0x25}, {9, 0x34}, {1, 0x10}, {0x21, 0},
        {0x22, 2}, {0x10, 0x28}, {0x16, 0x2A | 0x21}, {0x31, 0x28},
    };
    for (const auto &[style, flags] : cases) {
        SCOPED_TRACE(style);
        EXPECT_EQ(CControl::TextStyleToDrawTextFlags(style), flags);
    }
}

// The sign goes to wParam, 1 for a negative delta, and the size becomes three lines per 120,
// rounded up: 40 is exactly 1 line, 41 already 2, and -121 gives 4. Rounding up means that even a
// delta of -1 scrolls a line, while 0 scrolls nothing.
TEST(ControlsArithmeticTest, WheelDeltaBecomesScrollLines)
{
    struct Case { int delta; int wParam; int lines; };
    const Case cases[] = {
        {120, 0, 3}, {-121, 1, 4}, {0, 0, 0}, {40, 0, 1}, {41, 0, 2}, {-1, 1, 1}, {-240, 1, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delta);
        const WheelScroll scroll = WheelToScroll(c.delta);
        EXPECT_EQ(scroll.wParam, c.wParam);
        EXPECT_EQ(scroll.lines, c.lines);
    }
}

// The 620 x 440 frame loses 20 on each side, which leaves 580 x 400. A larger page is scaled by
// the side that limits it: 1000 x 500 becomes 580 x 290, with its top at (440 - 290) / 2 = 75.
// Fractions are cut off: 1299 x 1000 gives 519.6, so 519 wide, and the left edge 50.5 becomes 50.
// Smaller frames get thinner margins, 5 for the 90 x 190 frame and 1 for the 30 x 30 one.
TEST(ControlsArithmeticTest, FitCanvasCentresOrScalesWithTheAspectRatio)
{
    struct Case { const char *name; QRect client; QSize page; QRect expected; };
    const Case cases[] = {
        {"a page that fits keeps its size, centred", {0, 0, 620, 440}, {400, 300}, {110, 70, 400, 300}},
        {"a wide page fills the width", {0, 0, 620, 440}, {1000, 500}, {20, 75, 580, 290}},
        {"a tall page fills the height", {0, 0, 620, 440}, {500, 1000}, {210, 20, 200, 400}},
        {"exactly the area size fits", {0, 0, 620, 440}, {580, 400}, {20, 20, 580, 400}},
        {"width truncates", {0, 0, 620, 440}, {1299, 1000}, {50, 20, 519, 400}},
        {"a small frame keeps a thin margin", {0, 0, 90, 190}, {800, 1000}, {5, 45, 80, 100}},
        {"a tiny frame keeps a pixel", {0, 0, 30, 30}, {100, 100}, {1, 1, 28, 28}},
        {"an empty frame gives an empty canvas", {0, 0, 0, 0}, {100, 100}, {0, 0, 0, 0}},
        {"a page without height does not divide by zero", {0, 0, 620, 440}, {1000, 0}, {20, 220, 580, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A static function of two sizes, so the table needs neither a panel nor an application
        // object.
        EXPECT_EQ(CContainerPanel::FitCanvasRect(c.client, c.page), c.expected);
    }
}

TEST(ControlsArithmeticTest, DialogUnitsScaleWithTheFont)
{
    const DialogUnitScale scale{6, 13};   // a typical 9-point font
    EXPECT_EQ(DialogUnitsToPixelsX(4, scale), 6);
    EXPECT_EQ(DialogUnitsToPixelsY(8, scale), 13);
    // Four horizontal or eight vertical units make up one font cell: 266 * 6 / 4 = 399 here, and
    // 48 * 13 / 8 = 78 below.
    EXPECT_EQ(DialogUnitsToPixelsX(266, scale), 399);
    EXPECT_EQ(DialogUnitsToPixelsY(48, scale), 78);
    // Neighbours stay flush: mapped edges, not sizes.
    const QRect a = DialogRectToPixels(QRect(0, 0, 3, 3), scale);
    // Three units are 4.5 pixels across and 4.875 down, so the shared edge falls between pixels.
    // Both rectangles have to put it on the same pixel, or a gap or an overlap shows.
    const QRect b = DialogRectToPixels(QRect(3, 3, 3, 3), scale);
    EXPECT_EQ(a.x() + a.width(), b.x());
    EXPECT_EQ(a.y() + a.height(), b.y());
}

// ---- the windowless button --------------------------------------------------

class RecordingListener : public INotify {
public:
    // Both lists grow together, so an index in one belongs to the same notification in the other.
    void Notify(TNotifyMsg msg) override { types.push_back(msg.sType.ToQString()); senders.push_back(msg.pSender); }
    QStringList types;
    std::vector<CWindowLessControl *> senders;
};

// Members are destroyed in reverse order, so the button goes first, while the manager it points to
// still exists. Keep the manager declared before it.
class ControlsButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        manager.AddListener(&listener);
        // The button reports clicks through its manager, so without this link the listener would
        // hear nothing.
        button.SetManager(&manager);
        // Covers x 10 to 50 and y 10 to 30, which is what makes the points inside and outside
        // deserve their names.
        button.SetPos(QRect(10, 10, 40, 20));
    }
    // Calls the button directly, with no hit test in between. A move or release far outside
    // therefore still reaches it, which the capture checks depend on.
    void Send(int type, QPoint point)
    {
        TControlEvent event;
        event.type = type;
        event.ptMouse = point;
        button.Event(event);
    }
    // Counts by type, so other notifications from the button do not disturb the result.
    int Clicks() const { return int(listener.types.count(QStringLiteral("click"))); }

    CDUIManager manager;
    RecordingListener listener;
    CImageTextButtonUI button;
    const QPoint inside{20, 20};
    const QPoint outside{100, 100};
};

// A press captures the mouse, and from then on the pushed bit follows the pointer: it goes off
// outside and comes back inside. The release decides on the click by where it happens, and it ends
// the capture in either case.
TEST_F(ControlsButtonTest, ReleaseInsideClicksAndReleaseOutsideDoesNot)
{
    Send(UIEVENT_MOUSEENTER, inside);
    EXPECT_TRUE(button.GetButtonState() & UISTATE_HOT);
    Send(UIEVENT_BUTTONDOWN, inside);
    EXPECT_TRUE(button.GetButtonState() & UISTATE_PUSHED);
    Send(UIEVENT_MOUSEMOVE, outside);
    EXPECT_FALSE(button.GetButtonState() & UISTATE_PUSHED);
    Send(UIEVENT_BUTTONUP, outside);
    EXPECT_EQ(Clicks(), 0);
    // Both bits have to go even without a click; a capture left behind would turn the next stray
    // release inside into a click.
    EXPECT_EQ(button.GetButtonState() & (UISTATE_PUSHED | UISTATE_CAPTURED), 0u);

    // Moving back inside before the release shows the pushed state again.
    Send(UIEVENT_BUTTONDOWN, inside);
    Send(UIEVENT_MOUSEMOVE, outside);
    Send(UIEVENT_MOUSEMOVE, inside);
    EXPECT_TRUE(button.GetButtonState() & UISTATE_PUSHED);
    Send(UIEVENT_BUTTONUP, inside);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(listener.senders.back(), &button);

    // A release without a press on the button is no click.
    Send(UIEVENT_BUTTONUP, inside);
    EXPECT_EQ(Clicks(), 1);
}

// Covers both ways to a click, the mouse events and Activate, which returns false when it refuses.
TEST_F(ControlsButtonTest, DisabledButtonShowsNoStateAndNeverClicks)
{
    button.SetEnabled(false);
    Send(UIEVENT_MOUSEENTER, inside);
    Send(UIEVENT_BUTTONDOWN, inside);
    Send(UIEVENT_BUTTONUP, inside);
    EXPECT_EQ(button.GetButtonState() & (UISTATE_HOT | UISTATE_PUSHED), 0u);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_FALSE(button.Activate());
    // Enabled again before hiding, so that being invisible is the only reason left for the second
    // refusal.
    button.SetEnabled(true);
    button.SetVisible(false);
    EXPECT_FALSE(button.Activate());
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(ControlsButtonTest, UnhandledEventsGoToTheParent)
{
    class Parent : public CContainerUI {
    public:
        void Event(TControlEvent &event) override { received.push_back(event.type); }
        std::vector<int> received;
    } parent;
    // The button is a member of the fixture, so the parent must not delete it.
    parent.SetOwningChildren(false);
    parent.Add(&button);
    Send(UIEVENT_SCROLL, inside);
    Send(UIEVENT_KEYDOWN, inside);
    Send(UIEVENT_BUTTONDOWN, inside);   // handled by the button itself
    // The exact list matters: the button press is absent because the button consumed it, and the
    // other two arrive once each, in order.
    EXPECT_EQ(parent.received, (std::vector<int>{UIEVENT_SCROLL, UIEVENT_KEYDOWN}));
}

// ---- drawing -----------------------------------------------------------------

QImage PaintControl(CWindowLessControl &control, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter dc(&image);
    // The whole image is passed as the area to paint, so missing pixels come from the control's
    // own clipping and not from a small update rectangle.
    control.Paint(&dc, QRect(QPoint(0, 0), size));
    return image;
}

// Compares red, green and blue separately and ignores alpha. Blended colours and smoothed text
// need the tolerance; flat fills are compared exactly.
bool Near(QRgb actual, QRgb expected, int tolerance = 3)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance
           && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
           && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

TEST(ControlsPaintTest, ImageTextButtonDrawsEachStateFill)
{
    EnsureApplication();
    StoreSolidImage(QStringLiteral("controls_test_icon.png"), {8, 8}, 0xFFFF0000);
    CDUIManager manager;
    CImageTextButtonUI button;
    button.SetManager(&manager);
    button.SetPos(QRect(0, 0, 40, 20));
    button.SetInset(QMargins(2, 2, 2, 2));
    button.SetBkImage(QStringLiteral("controls_test_icon.png"));
    // Set before the idle picture on purpose: that picture has to stay unfilled, so the disabled
    // colour must not show while the button is enabled.
    button.SetDisabledBkColor(0xFF00FF00);

    // Idle: no fill, the icon at the left of the inset, centred vertically.
    QImage idle = PaintControl(button, {40, 20});
    EXPECT_EQ(idle.pixel(30, 10), 0xFFFFFFFFu);
    // The area inside the inset is 16 high, so the 8 x 8 icon starts at 2 + (16 - 8) / 2 = 6. Row
    // 7 is therefore in the icon and row 5 just above it.
    EXPECT_EQ(idle.pixel(3, 7), 0xFFFF0000u);
    EXPECT_EQ(idle.pixel(3, 5), 0xFFFFFFFFu);

    TControlEvent enter;
    enter.type = UIEVENT_MOUSEENTER;
    button.Event(enter);
    QImage hot = PaintControl(button, {40, 20});
    EXPECT_EQ(hot.pixel(30, 10), 0xFFB6BDD2u);
    // The top left corner here and the bottom right one in the pushed picture show that the frame
    // reaches the outermost pixels.
    EXPECT_EQ(hot.pixel(0, 0), CImageTextButtonUI::kStateBorderColor);

    TControlEvent down;
    down.type = UIEVENT_BUTTONDOWN;
    down.ptMouse = QPoint(5, 5);
    button.Event(down);
    QImage pushed = PaintControl(button, {40, 20});
    EXPECT_EQ(pushed.pixel(30, 10), 0xFF8592B5u);
    EXPECT_EQ(pushed.pixel(39, 19), CImageTextButtonUI::kStateBorderColor);

    // Disabled: its own fill, the icon faded to 64 of 255, the caption grey.
    button.SetEnabled(false);
    button.SetText(QStringLiteral("M"));
    button.SetTextAlign(UIALIGN_MIDDLERIGHT);
    QImage disabled = PaintControl(button, {40, 20});
    // The faded red icon lies over the green disabled fill: red is 64, green is 255 - 64 = 191,
    // and blue stays 0.
    EXPECT_TRUE(Near(disabled.pixel(3, 7), qRgb(64, 191, 0))) << std::hex << disabled.pixel(3, 7);
    // The exact shape of the letter depends on the font, so one pixel near the grey is enough. The
    // search starts at x = 20, clear of the icon on the left.
    bool greyCaption = false;
    for (int x = 20; x < 40 && !greyCaption; ++x)
        for (int y = 0; y < 20 && !greyCaption; ++y)
            greyCaption = Near(disabled.pixel(x, y), 0xFFA7A6AA, 8);
    EXPECT_TRUE(greyCaption);
}

TEST(ControlsPaintTest, ImagesThatCannotBeDrawnAreDroppedOnce)
{
    EnsureApplication();
    CButtonUI button;
    button.SetPos(QRect(0, 0, 30, 20));
    // The windowless button's default state images are not in the skin.
    EXPECT_EQ(button.GetNormalImage(), QStringLiteral("dui_button_normal.png"));
    button.SetBkImage(QStringLiteral("no_such_background.png"));
    // Painting is what looks the images up. A name that leads to no image is cleared, which leaves
    // the next paint nothing to search for.
    PaintControl(button, {30, 20});
    EXPECT_TRUE(button.GetNormalImage().isEmpty());
    EXPECT_TRUE(button.GetBkImage().isEmpty());

    // An unknown toolbar icon is not cleared: it may arrive later.
    CImageTextButtonUI toolButton;
    toolButton.SetPos(QRect(0, 0, 30, 20));
    toolButton.SetBkImage(QStringLiteral("no_such_icon.png"));
    PaintControl(toolButton, {30, 20});
    EXPECT_EQ(toolButton.GetBkImage(), QStringLiteral("no_such_icon.png"));
}

TEST(ControlsPaintTest, BorderIsOutlineOrOneSide)
{
    EnsureApplication();
    CLabelUI label;
    label.SetPos(QRect(0, 0, 10, 10));
    label.SetBorderColor(0xFF0000FF);
    // With no sides chosen the border runs all round; column 9 is the last one of the 10 pixel
    // label.
    QImage all = PaintControl(label, {10, 10});
    EXPECT_EQ(all.pixel(0, 5), 0xFF0000FFu);
    EXPECT_EQ(all.pixel(9, 5), 0xFF0000FFu);
    EXPECT_EQ(all.pixel(5, 5), 0xFFFFFFFFu);

    label.SetBorderSides(kBorderRight | kBorderBottom);   // the first asked for: right
    QImage right = PaintControl(label, {10, 10});
    EXPECT_EQ(right.pixel(9, 5), 0xFF0000FFu);
    // The bottom edge stays white although it was asked for, because only one side is drawn and
    // right comes before bottom.
    EXPECT_EQ(right.pixel(5, 9), 0xFFFFFFFFu);
    EXPECT_EQ(right.pixel(0, 5), 0xFFFFFFFFu);
}

TEST(ControlsPaintTest, ContainerClipsChildrenToItsInnerRectangle)
{
    EnsureApplication();
    CContainerUI box;
    box.SetInset(QMargins(4, 4, 4, 4));
    auto *child = new CLabelUI;
    child->SetBkColor(0xFFFF0000);
    box.Add(child);
    box.SetPos(QRect(0, 0, 20, 20));
    // Placed after the box, so this rectangle replaces whatever the box's own SetPos gave the
    // child. The inner rectangle runs from 4 to 16, and the pixels at 2 and 17 lie in the child
    // but outside it.
    child->SetPos(QRect(0, 0, 20, 20));   // wider than the inner rectangle
    QImage image = PaintControl(box, {20, 20});
    EXPECT_EQ(image.pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(17, 17), 0xFFFFFFFFu);
}

// ---- containers ---------------------------------------------------------------

TEST(ControlsContainerTest, ListOperationsAndOwnership)
{
    // Counts destructor runs, which tells exactly when a container deletes a child.
    struct Tracked : CLabelUI {
        explicit Tracked(int *deaths) : deaths(deaths) {}
        ~Tracked() override { ++*deaths; }
        int *deaths;
    };
    int deaths = 0;
    {
        CContainerUI box;
        CDUIManager manager;
        box.SetManager(&manager);
        auto *first = new Tracked(&deaths);
        first->SetName(QStringLiteral("61441"));
        first->SetText(QStringLiteral("New"));
        EXPECT_EQ(box.Add(first), 0);
        EXPECT_EQ(box.Add(new Tracked(&deaths)), 1);
        // A null child is refused with -1 and takes no index; the later checks still find two
        // children.
        EXPECT_EQ(box.Add(nullptr), -1);
        EXPECT_EQ(first->GetParent(), &box);
        // The box already had its manager, and Add handed it on to the child.
        EXPECT_EQ(first->GetManager(), &manager);
        EXPECT_EQ(box.FindByName(QStringLiteral("61441")), first);
        // Names are compared as a whole, so a mere beginning of one finds nothing. The text search
        // below is case sensitive as well.
        EXPECT_EQ(box.FindByName(QStringLiteral("6144")), nullptr);
        EXPECT_TRUE(box.ContainsText(QStringLiteral("New")));
        EXPECT_FALSE(box.ContainsText(QStringLiteral("new")));
        EXPECT_EQ(box.GetItemAt(2), nullptr);
        EXPECT_EQ(box.GetItemAt(-1), nullptr);
        EXPECT_FALSE(box.RemoveAt(2));
        EXPECT_TRUE(box.RemoveAt(0));
        // An owned child is deleted by RemoveAt itself; the remaining one dies with the box, which
        // brings the count to 2 after the block.
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(box.GetCount(), 1);
    }
    EXPECT_EQ(deaths, 2);

    // A container that does not own its children leaves them alone.
    Tracked kept(&deaths);
    {
        CContainerUI box;
        // The child lives on the stack, so an owning box would delete memory that was not
        // allocated with new. Both ways out are tried: RemoveAt, and the end of the box with the
        // child still in it.
        box.SetOwningChildren(false);
        box.Add(&kept);
        EXPECT_TRUE(box.RemoveAt(0));
        box.Add(&kept);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(ControlsContainerTest, FindControlAsksChildrenFirstUnlessTopFirst)
{
    CHorizontalBarUI bar;
    bar.SetName(QStringLiteral("Root"));
    auto *left = new CLabelUI;
    left->SetFixedRect(QRect(0, 0, 10, 10));
    auto *hidden = new CLabelUI;
    hidden->SetFixedRect(QRect(0, 0, 10, 10));
    bar.Add(left);
    bar.Add(hidden);
    bar.SetPos(QRect(0, 0, 100, 10));
    // Hidden only after the layout, so it keeps its place from 10 to 20 and the point (15, 5)
    // really falls on it.
    hidden->SetVisible(false);

    EXPECT_EQ(bar.FindControlAt(QPoint(5, 5)), left);
    EXPECT_EQ(bar.FindControlAt(QPoint(15, 5)), &bar);   // under the hidden child
    EXPECT_EQ(bar.FindControlAt(QPoint(150, 5)), nullptr);
    // The top-first flag lets the bar answer for itself before its children are asked, although
    // the left child lies under the same point.
    EXPECT_EQ(bar.FindControl(nullptr, QPoint(5, 5), UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST),
              &bar);
    left->SetEnabled(false);
    EXPECT_EQ(bar.FindControl(nullptr, QPoint(5, 5), UIFIND_HITTEST | UIFIND_ENABLED), &bar);
    // Despite its name this is true for controls without a name. The bar is called Root and fails
    // it, so the first child is the answer. With flags of 0 neither the point nor the disabled
    // state of that child counts.
    const auto named = [](CWindowLessControl *c) { return c->GetName().isEmpty(); };
    EXPECT_EQ(bar.FindControl(named, QPoint(), 0), left);
    EXPECT_EQ(bar.GetClass(), QStringLiteral("HorizontalBar"));
}

TEST(ControlsContainerTest, FixedRectChangeAsksForOneLayout)
{
    EnsureApplication();
    QWidget host;
    host.resize(100, 20);
    CDUIManager manager;
    auto *bar = new CHorizontalBarUI;
    auto *item = new CLabelUI;
    bar->Add(item);
    ASSERT_TRUE(manager.Attach(&host, bar));
    // The item was added before the bar had a manager, so Attach has to pass the manager down the
    // tree.
    EXPECT_EQ(item->GetManager(), &manager);
    // Cleared first, so the flag checked below can only come from SetFixedRect.
    manager.SetLayoutNeeded(false);
    item->SetFixedRect(QRect(0, 0, 30, 10));
    EXPECT_TRUE(manager.IsLayoutNeeded());
    EXPECT_EQ(item->EstimateSize(QSize(100, 20)), QSize(30, 10));
    EXPECT_FALSE(manager.Attach(nullptr, bar));
    EXPECT_FALSE(manager.Attach(&host, nullptr));
}

// ---- window controls ----------------------------------------------------------

TEST(ControlsWindowTest, DoubleBufferCopiesBackOnlyWhenSetUp)
{
    EnsureApplication();
    QImage target(20, 20, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    {
        // An empty rectangle or a missing painter gives no buffer, and dc() is then null; callers
        // have to check it before drawing.
        CDoubleBufferDC empty(&painter, QRect(5, 5, 0, 10));
        EXPECT_EQ(empty.dc(), nullptr);
        EXPECT_FALSE(empty.IsActive());
        CDoubleBufferDC none(nullptr, QRect(0, 0, 10, 10));
        EXPECT_EQ(none.dc(), nullptr);
    }
    {
        // The copy to the target happens when this object is destroyed, so the block has to end
        // before the result is read.
        CDoubleBufferDC buffer(&painter, QRect(5, 5, 10, 10));
        ASSERT_NE(buffer.dc(), nullptr);
        // Drawn in the target's coordinates, outside the rectangle clipped away.
        buffer.dc()->fillRect(QRect(0, 0, 20, 20), Qt::red);
        EXPECT_EQ(target.pixel(10, 10), 0xFFFFFFFFu);   // nothing on the target yet
    }
    // Ends the painting before the target is read and before the image goes away.
    painter.end();
    EXPECT_EQ(target.pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(target.pixel(5, 5), 0xFFFF0000u);
    // The rectangle covers pixels 5 to 14, so 4 and 15 are its nearest neighbours and show that
    // the fill of the full 20 x 20 was clipped.
    EXPECT_EQ(target.pixel(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(target.pixel(15, 15), 0xFFFFFFFFu);
}

TEST(ControlsWindowTest, DisabledImageButtonWithoutDisabledImageShowsItsBackground)
{
    EnsureApplication();
    StoreSolidImage(QStringLiteral("controls_test_normal.png"), {10, 10}, 0xFF102030);
    StoreSolidImage(QStringLiteral("controls_test_hover.png"), {10, 10}, 0xFF405060);
    CImageButton button;
    button.resize(10, 10);
    button.SetImages(QStringLiteral("controls_test_normal.png"), QStringLiteral("controls_test_hover.png"),
                     QString(), QString());
    button.setEnabled(false);
    EXPECT_TRUE(button.IsDisabled());
    // The state image is empty, yet the picture below has the normal image's colour: the
    // background is drawn by itself and does not depend on the state.
    EXPECT_TRUE(button.CurrentStateImage().isEmpty());
    const QImage shot = button.grab().toImage();
    EXPECT_EQ(shot.pixel(5, 5), 0xFF102030u);
}

// A mail address in the caption wins over the link target, and the subject and body are added to
// it. With any other caption the target is opened unchanged.
TEST(ControlsWindowTest, LinkLabelOpensMailFromItsCaptionOrItsTarget)
{
    EnsureApplication();
    struct Case { QString caption; QString target; QString opened; };
    const Case cases[] = {
        {QStringLiteral("feedback@example.org"), QStringLiteral("https://ignored.example"),
         QStringLiteral("mailto:feedback@example.org?subject=feedback&Body=content")},
        {QStringLiteral("www.example.org"), QStringLiteral("https://www.example.org/a?b=c"),
         QStringLiteral("https://www.example.org/a?b=c")},
    };
    QList<QUrl> opened;
    // The opener belongs to the class, not to one label, and this one refers to a local list. It
    // has to be taken out again before the test returns.
    CLinkLabel::SetOpener([&](const QUrl &url) { opened << url; return true; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        CLinkLabel link;
        link.SetCaption(c.caption);
        link.SetLinkTarget(c.target);
        EXPECT_EQ(link.LinkToOpen(), c.opened);
        EXPECT_TRUE(link.OpenLink());
        ASSERT_FALSE(opened.isEmpty());
        // Taking the entry out empties the list, so the check for the next case sees only its own
        // link.
        EXPECT_EQ(opened.takeLast(), QUrl(c.opened));
    }
    CLinkLabel nothing;
    // With neither caption nor target there is nothing to open: the call returns false and the
    // opener is not reached.
    EXPECT_FALSE(nothing.OpenLink());
    EXPECT_TRUE(opened.isEmpty());
    CLinkLabel::SetOpener(nullptr);
}

TEST(ControlsWindowTest, ContainerPanelPlacesItsCanvas)
{
    EnsureApplication();
    CContainerPanel frame;
    EXPECT_EQ(frame.GetBorderColor(), 0xFF333333u);
    // Sized before the canvas is set, because the first placement uses it: a margin of 30 on each
    // side leaves 560 x 380.
    frame.resize(620, 440);
    auto *canvas = new CControl;
    frame.SetCanvas(canvas);
    // The frame is now the Qt parent and deletes the canvas, so the test does not.
    EXPECT_EQ(canvas->parentWidget(), &frame);
    EXPECT_EQ(canvas->GetControlId(), CContainerPanel::kCanvasControlId);
    EXPECT_EQ(canvas->GetBkColor(), CContainerPanel::kCanvasBkColor);
    EXPECT_EQ(canvas->GetBkColor2(), CContainerPanel::kCanvasBkColor2);
    EXPECT_EQ(canvas->geometry(), QRect(30, 30, 560, 380));

    frame.FitCanvas(1000, 500);
    EXPECT_EQ(canvas->geometry(), QRect(20, 75, 580, 290));

    // Without an open project a resize gives the canvas half the frame.
    frame.resize(400, 300);
    // Qt holds back resize events for a widget that is not shown, so the event is sent by hand.
    // Half of 400 x 300 is 200 x 150, centred at (100, 75).
    QResizeEvent resize(QSize(400, 300), QSize(620, 440));
    QCoreApplication::sendEvent(&frame, &resize);
    EXPECT_EQ(canvas->geometry(), QRect(100, 75, 200, 150));
}

TEST(ControlsWindowTest, SystemCursorPutsTheOriginalBack)
{
    EnsureApplication();
    QWidget window;
    window.setCursor(Qt::IBeamCursor);
    QWidget plain;
    ShowSystemCursor(&window, Qt::WaitCursor);
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    // A second cursor on the same window must not replace the remembered one. Otherwise the
    // restore would bring back the wait cursor instead of the I-beam.
    ShowSystemCursor(&window, Qt::CrossCursor);
    EXPECT_EQ(window.cursor().shape(), Qt::CrossCursor);
    RestoreSystemCursor();
    EXPECT_EQ(window.cursor().shape(), Qt::IBeamCursor);

    // Moving to another window gives the first its cursor back.
    ShowSystemCursor(&window, Qt::WaitCursor);
    ShowSystemCursor(&plain, Qt::SizeAllCursor);
    EXPECT_EQ(window.cursor().shape(), Qt::IBeamCursor);
    RestoreSystemCursor();
    // This window had no cursor of its own, so restoring leads back to the arrow, Qt's default.
    EXPECT_EQ(plain.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
