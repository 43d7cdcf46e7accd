/*
 * Exercises page widgets, chiefly text notes, against a canvas that records calls instead of
 * showing a window. Mouse tests send MouseDown, MouseMove and MouseUp in that order, then compare
 * the widget's rectangle with the outlines and repaints the canvas noted. Scale tests depend on
 * the page and canvas sizes a widget has recorded, since later rescaling and drawing start from
 * them. Tests that paint or call CreateAt run EnsureGuiApp first, because Qt needs an application
 * object for fonts; they judge drawings by reading pixels of a QImage. The properties editor is
 * shared by the whole process, so the test that installs one removes it again.
 */
#include <map>
#include <tuple>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "page/CBitmapHolder.h"
#include "page/CWText.h"
#include "page/CWidgetCollection.h"
#include "page/IWidgetCanvas.h"

namespace {

// Tests can run alone or in another order, so each one that needs fonts calls this itself; once an
// application exists, further calls do nothing.
void EnsureGuiApp()
{
    // QGuiApplication takes argc by reference and keeps using argc and argv as long as it lives,
    // so these are static and not locals that end with the call.
    static int argc = 1;
    static char name[] = "test_page";
    static char *argv[] = {name, nullptr};
    // Never destroyed: an exit-time destructor would run after Qt's globals.
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

// Records what widgets ask of their canvas. Outlines are toggled in a map, so
// the outlines still shown are those drawn an odd number of times.
class RecordingCanvas : public IWidgetCanvas {
public:
    QSize ClientSize() const override { return size; }
    double LogicalDpiY() const override { return dpi; }
    void Invalidate(bool) override { ++invalidations; }
    void RedrawNow() override { ++redraws; }
    void SetCursor(Qt::CursorShape shape) override { cursor = shape; }
    void XorOutline(const QRect &rect) override
    {
        // QRect has no ordering for a map key, so its four numbers are used. Two outlines cancel
        // only when left, top, width and height all agree.
        const auto key = std::make_tuple(rect.left(), rect.top(), rect.width(), rect.height());
        if (const auto it = shown.find(key); it != shown.end())
            shown.erase(it);
        else
            shown[key] = 1;
    }
    // Rebuilds rectangles from the keys alone; the mapped value is not needed, because an even
    // number of draws removes the key. The list is sorted by left, then top, and not by drawing
    // order, so tests look rectangles up with contains.
    QList<QRect> Shown() const
    {
        QList<QRect> rects;
        for (const auto &[key, count] : shown)
            rects.append(QRect(std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key)));
        return rects;
    }

    // Tests set size and dpi directly to act as another window or screen. The counters are never
    // reset, so a test interested in one later call takes a copy before it.
    QSize size{800, 600};
    double dpi = 96;
    int invalidations = 0;
    int redraws = 0;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    std::map<std::tuple<int, int, int, int>, int> shown;
};

// The canvas is a raw pointer to an object on the caller's stack, so callers declare the canvas
// before the widget and it outlives it. Tests of pure geometry and scaling pass none.
std::unique_ptr<CWText> MakeText(const WidgetRect &rect, IWidgetCanvas *canvas = nullptr)
{
    auto widget = std::make_unique<CWText>();
    widget->SetCanvas(canvas);
    widget->SetRect(rect);
    return widget;
}

} // namespace

// Failed comparisons show rectangles as numbers (found by argument lookup).
std::ostream &operator<<(std::ostream &out, const WidgetRect &r)
{
    // Argument lookup ignores the unnamed namespace above, so moving this operator in there would
    // hide it from gtest's printing.
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

TEST(WidgetGeometry, NormalisesAndBuildsEightGrips)
{
    // Left 50 lies beyond right 10 and top 40 below bottom 20; SetRect has to swap both pairs
    // before the grips are built.
    auto widget = MakeText({50, 40, 10, 20});
    EXPECT_EQ(widget->GetRect(), (WidgetRect{10, 20, 50, 40}));
    const std::vector<CGripStyle> &grips = widget->Grips().grips;
    ASSERT_EQ(grips.size(), 8u);
    // Grips are 6 x 6 squares centred on corners and edge middles, numbered row by row from the
    // top left. Grip 2 sits at x = (10 + 50) / 2 = 30, hence 27 to 33. The middle row has two, as
    // the widget's centre has no grip.
    const WidgetRect expected[8] = {
        {7, 17, 13, 23},  {27, 17, 33, 23}, {47, 17, 53, 23}, {7, 27, 13, 33},
        {47, 27, 53, 33}, {7, 37, 13, 43},  {27, 37, 33, 43}, {47, 37, 53, 43},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(grips[size_t(i)].type, i + 1);
        EXPECT_EQ(grips[size_t(i)].rect, expected[i]);
    }
}

TEST(WidgetGeometry, HitTestsBodyThenGrips)
{
    auto widget = MakeText({10, 20, 50, 40});
    // The result is 0 for the body, 1 to 8 for a grip and -1 for neither. The body wins where both
    // match: (49, 39) also lies in grip 8, which spans 47 to 53 and 37 to 43. Right and bottom
    // edges are excluded for grips too, so (53, 30) misses grip 5 and (30, 43) misses grip 7.
    const struct {
        QPoint point;
        int expected;
    } cases[] = {
        {{10, 20}, 0},  // left and top edges belong to the body
        {{49, 39}, 0},  {{50, 30}, 5}, // right edge: outside the body, inside grip 5
        {{52, 42}, 8},  {{8, 18}, 1},  {{30, 18}, 2}, {{53, 30}, -1}, {{30, 43}, -1},
        {{0, 0}, -1},   {{9, 30}, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(widget->HitTest(c.point), c.expected) << c.point.x() << "," << c.point.y();
    // One check for each cursor shape: corner 1 pulls along the falling diagonal, corner 6 along
    // the rising one, 7 moves a horizontal edge, 4 a vertical one, and 0 drags the whole body.
    EXPECT_EQ(CWidget::CursorForGrip(1), Qt::SizeFDiagCursor);
    EXPECT_EQ(CWidget::CursorForGrip(6), Qt::SizeBDiagCursor);
    EXPECT_EQ(CWidget::CursorForGrip(7), Qt::SizeVerCursor);
    EXPECT_EQ(CWidget::CursorForGrip(4), Qt::SizeHorCursor);
    EXPECT_EQ(CWidget::CursorForGrip(0), Qt::SizeAllCursor);
}

TEST(WidgetMouse, ResizingMovesOnlyTheDraggedEdges)
{
    // Corner grips take both coordinates of the mouse, edge grips one: grip 2 dragged to (99, 5)
    // sets top to 5 and ignores the 99. In the last row, grip 1 first gives left 80, top 70, right
    // 50, bottom 40, which normalises to (50, 40, 80, 70).
    const struct {
        int grip;
        QPoint to;
        WidgetRect expected;
    } cases[] = {
        {1, {0, 5}, {0, 5, 50, 40}},
        {2, {99, 5}, {10, 5, 50, 40}},
        {3, {70, 5}, {10, 5, 70, 40}},
        {4, {0, 99}, {0, 20, 50, 40}},
        {5, {70, 0}, {10, 20, 70, 40}},
        {6, {0, 60}, {0, 20, 50, 60}},
        {7, {0, 60}, {10, 20, 50, 60}},
        {8, {70, 60}, {10, 20, 70, 60}},
        // Across the opposite corner: normalised, the old right edge is left.
        {1, {80, 70}, {50, 40, 80, 70}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grip);
        // A fresh canvas and widget for each case, since outlines left from an earlier drag would
        // upset the count below.
        RecordingCanvas canvas;
        auto widget = MakeText({10, 20, 50, 40}, &canvas);
        const WidgetRect grip = widget->Grips().grips[size_t(c.grip - 1)].rect;
        // Presses the centre of the grip. For grip 1 that is (10, 20), a point HitTest gives to
        // the body, yet a resize must start: MouseDown has to prefer grips where HitTest prefers
        // the body. The widget is not selected here, so resizing does not depend on selection.
        widget->MouseDown(QPoint(grip.left + 3, grip.top + 3));
        ASSERT_TRUE(widget->IsResizing());
        EXPECT_EQ(canvas.cursor, CWidget::CursorForGrip(c.grip));
        // This stop on the way draws an outline that the next move must erase by drawing it again.
        // Were it not erased, three outlines would be left instead of two.
        widget->MouseMove(QPoint(33, 33));
        widget->MouseMove(c.to);
        // Intermediate outlines were wiped: the current one is on screen,
        // and the first move's XOR left the start outline until the repaint
        // at mouse up.
        const QList<QRect> shown = canvas.Shown();
        EXPECT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown.contains(widget->TrackingRect().Normalized().ToQRect()));
        // QRect takes width and height where WidgetRect takes edges: 50 - 10 = 40 and 40 - 20 =
        // 20.
        EXPECT_TRUE(shown.contains(QRect(10, 20, 40, 20)));
        EXPECT_EQ(widget->GetRect(), (WidgetRect{10, 20, 50, 40})); // untouched until the button is up
        widget->MouseUp(c.to);
        EXPECT_EQ(widget->GetRect(), c.expected);
        EXPECT_FALSE(widget->IsResizing());
        EXPECT_FALSE(widget->IsMoving());
        EXPECT_EQ(widget->HitGripType(), -1);
        // The grips must be rebuilt when the rectangle is committed, or the next press would be
        // tested against the old places. Grip 8 starts 3 pixels left of the new right edge.
        EXPECT_EQ(widget->Grips().grips[7].rect.left, c.expected.right - 3);
    }
}

TEST(WidgetMouse, MovesOnlyWhenSelectedAndInsideTheCanvas)
{
    RecordingCanvas canvas;
    canvas.size = QSize(200, 100);
    auto widget = MakeText({10, 20, 50, 40}, &canvas);

    // The same press and move as after selection below, so the selected flag is the one difference
    // between staying put and moving.
    widget->MouseDown(QPoint(20, 30));
    widget->MouseMove(QPoint(30, 35));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{10, 20, 50, 40})) << "not selected";
    widget->MouseUp(QPoint(30, 35));

    widget->SetSelected(true);
    widget->MouseDown(QPoint(20, 30));
    EXPECT_FALSE(widget->IsResizing());
    // The mouse went 10 right and 5 down, and the rectangle follows by as much. Unlike in a
    // resize, GetRect changes during the drag and not just at mouse up.
    widget->MouseMove(QPoint(30, 35));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{20, 25, 60, 45}));
    EXPECT_EQ(canvas.cursor, Qt::SizeAllCursor);
    widget->MouseMove(QPoint(250, 35)); // beyond the canvas: ignored
    widget->MouseMove(QPoint(-1, 35));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{20, 25, 60, 45}));
    // (199, 99) is the last pixel inside the 200 x 100 canvas. Since the press at (20, 30) the
    // mouse has gone 179 and 69, so left is 10 + 179 = 189 and top 20 + 69 = 89; the two ignored
    // moves must not shift this sum. The limit applies to the mouse, so the rectangle itself may
    // reach past the canvas, here to 229.
    widget->MouseMove(QPoint(199, 99));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{189, 89, 229, 109}));
    // The current outline and the start outline of the drag are shown.
    EXPECT_EQ(canvas.Shown().size(), 2);
    EXPECT_TRUE(canvas.Shown().contains(widget->GetRect().ToQRect()));
    EXPECT_TRUE(canvas.Shown().contains(QRect(10, 20, 40, 20)));
    // Earlier steps may have invalidated the canvas as well, so what counts is the rise caused by
    // MouseUp, whose repaint wipes the outlines left over.
    const int before = canvas.invalidations;
    widget->MouseUp(QPoint(199, 99));
    EXPECT_GT(canvas.invalidations, before);
    EXPECT_EQ(widget->Grips().grips[0].rect, (WidgetRect{186, 86, 192, 92}));
}

TEST(WidgetMouse, XorOutlineDrawnTwiceLeavesNoTrace)
{
    QImage image(40, 30, QImage::Format_RGB32);
    // The largest values are 39 * 6 = 234 and 29 * 8 = 232, so no channel overflows, and
    // neighbouring pixels differ, which lets a misplaced outline show up.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, 90));
    const QImage original = image;
    // With a height of 1 the top and bottom edges are the same row; drawing both would XOR it
    // twice and leave nothing.
    CWidget::XorOutline(image, QRect(5, 5, 20, 1)); // a flat rect must not cancel itself
    // Reaches past the image on both sides, so its left and right edges must be clipped. Its top
    // row is 4 and its bottom row 23, so row 5, checked below, still shows the flat outline alone.
    CWidget::XorOutline(image, QRect(-3, 4, 50, 20));
    EXPECT_NE(image, original);
    // Every second pixel is inverted, giving a dotted line: column 5 changes and column 6 does
    // not.
    EXPECT_EQ(image.pixel(5, 5), original.pixel(5, 5) ^ 0x007F7F7Fu);
    EXPECT_EQ(image.pixel(6, 5), original.pixel(6, 5));
    CWidget::XorOutline(image, QRect(-3, 4, 50, 20));
    CWidget::XorOutline(image, QRect(5, 5, 20, 1));
    EXPECT_EQ(image, original);
}

TEST(WidgetScale, FollowsCanvasResizesAndKeepsPagePlace)
{
    auto widget = MakeText({100, 60, 300, 200});
    // The first call has no earlier size to scale from, so it records page and canvas and leaves
    // the rectangle alone. From then on the ratio of new to recorded canvas applies: 400 / 800
    // halves each edge.
    widget->Rescale(QSize(1600, 1200), QSize(800, 600));
    EXPECT_TRUE(widget->IsScaleRecorded());
    EXPECT_EQ(widget->GetRect(), (WidgetRect{100, 60, 300, 200}));

    widget->Rescale(QSize(1600, 1200), QSize(400, 300));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{50, 30, 150, 100}));
    EXPECT_EQ(widget->RecordedCanvasSize(), QSize(400, 300));

    widget->Rescale(QSize(1600, 1200), QSize(800, 600));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{100, 60, 300, 200}));

    // An odd size round trip comes back within a pixel.
    auto odd = MakeText({101, 61, 333, 207});
    odd->Rescale(QSize(1600, 1200), QSize(800, 600));
    odd->Rescale(QSize(1600, 1200), QSize(357, 271));
    odd->Rescale(QSize(1600, 1200), QSize(800, 600));
    const WidgetRect r = odd->GetRect();
    EXPECT_NEAR(r.left, 101, 1);
    EXPECT_NEAR(r.top, 61, 1);
    EXPECT_NEAR(r.right, 333, 1);
    EXPECT_NEAR(r.bottom, 207, 1);

    // Page and canvas both different: nothing changes.
    widget->Rescale(QSize(1000, 1000), QSize(500, 500));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{100, 60, 300, 200}));
    // The refused call must not overwrite the record either. The export step below relies on that:
    // from the kept canvas of 800 to 1600 each edge doubles, so 100 becomes 200 and 300 becomes
    // 600.
    EXPECT_EQ(widget->RecordedPageSize(), QSize(1600, 1200));

    // At page scale (export): canvas = page.
    widget->Rescale(QSize(1600, 1200), QSize(1600, 1200));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{200, 120, 600, 400}));
}

TEST(WidgetScale, UnusableRecordedSizesKeepTheRectangle)
{
    // A widget recorded before the canvas had a size (or loaded with zero ST
    // values) must not divide by zero.
    auto widget = MakeText({10, 10, 60, 40});
    // Records a canvas of 0 x 0. The next call finds no usable ratio, so it keeps the rectangle
    // but stores 800 x 600, and the third can scale normally by 400 / 800, turning 60 into 30.
    widget->Rescale(QSize(1600, 1200), QSize(0, 0));
    widget->Rescale(QSize(1600, 1200), QSize(800, 600));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{10, 10, 60, 40}));
    EXPECT_EQ(widget->RecordedCanvasSize(), QSize(800, 600));
    widget->Rescale(QSize(1600, 1200), QSize(400, 300));
    EXPECT_EQ(widget->GetRect(), (WidgetRect{5, 5, 30, 20}));
}

TEST(WidgetCollection, TopmostHitWinsAndOrderOperationsChangeIt)
{
    CWidgetCollection widgets;
    // The collection takes the widget over and hands back a plain pointer for the test to use.
    // Later widgets lie on top; the two overlap between 50 and 100.
    CWidget *lower = widgets.Append(MakeText({0, 0, 100, 100}));
    CWidget *upper = widgets.Append(MakeText({50, 50, 150, 150}));
    lower->SetSelected(true);

    // WidgetAt is more than a query: it makes the widget it finds current and selected and
    // deselects the other one.
    EXPECT_EQ(widgets.WidgetAt(QPoint(60, 60)), upper);
    EXPECT_TRUE(upper->IsSelected());
    EXPECT_FALSE(lower->IsSelected());
    EXPECT_EQ(widgets.Current(), upper);

    // Index 0 is the bottom of the stack. Reordering keeps the current widget; it changes only
    // with the WidgetAt call that follows, which now finds the other one on top.
    widgets.SendToBack(upper);
    EXPECT_EQ(widgets.At(0), upper);
    EXPECT_EQ(widgets.Current(), upper);
    EXPECT_EQ(widgets.WidgetAt(QPoint(60, 60)), lower);
    EXPECT_FALSE(upper->IsSelected());

    widgets.BringToFront(upper);
    EXPECT_EQ(widgets.At(1), upper);
    EXPECT_EQ(widgets.WidgetAt(QPoint(60, 60)), upper);

    // A miss clears the current widget and its selection too, as a click on empty canvas would.
    EXPECT_EQ(widgets.WidgetAt(QPoint(400, 400)), nullptr);
    EXPECT_EQ(widgets.Current(), nullptr);
    EXPECT_FALSE(upper->IsSelected());

    // Called for its side effect: (10, 10) lies in the lower widget alone and makes it current, so
    // that deleting it can be seen to clear Current.
    widgets.WidgetAt(QPoint(10, 10));
    EXPECT_EQ(widgets.Current(), lower);
    widgets.Delete(lower);
    EXPECT_EQ(widgets.Current(), nullptr);
    EXPECT_EQ(widgets.Count(), 1);
    widgets.Delete(lower); // gone already: ignored
    EXPECT_EQ(widgets.Count(), 1);
}

TEST(TextWidget, NewNoteIsATwentiethOfThePageTall)
{
    EnsureGuiApp();
    RecordingCanvas canvas;
    canvas.size = QSize(500, 500);
    // A twentieth of the 1000-pixel page is 50 pixels, and 50 * 72 / 96 = 37.5 points. The font
    // size is kept at page scale, while the rectangle is in canvas pixels, here half as large.
    auto note = CWText::CreateAt(QPoint(40, 50), &canvas, QSize(1000, 1000), canvas.size);
    EXPECT_EQ(note->Text(), QStringLiteral("Type in here"));
    EXPECT_DOUBLE_EQ(note->FontSize(), 37.5);
    const WidgetRect r = note->GetRect();
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    // Measured at 37 / 2 = 18 points on a 96-dpi screen: 24 pixels a line.
    EXPECT_GT(r.Height(), 24);
    // Ranges and not exact values, as text measures depend on the fonts installed.
    EXPECT_LT(r.Height(), 32);
    EXPECT_GT(r.Width(), 100 + 20);
    EXPECT_LT(r.Width(), 200 + 20);

    // With a size chosen, the rectangle stays.
    note->SetText(QStringLiteral("A much longer text than before"));
    EXPECT_EQ(note->GetRect(), r);
    EXPECT_DOUBLE_EQ(note->FontSize(), 37.5);

    // The same 50 pixels on a 120-dpi screen are 50 * 72 / 120 = 30 points.
    canvas.dpi = 120;
    auto hiDpi = CWText::CreateAt(QPoint(0, 0), &canvas, QSize(1000, 1000), canvas.size);
    EXPECT_DOUBLE_EQ(hiDpi->FontSize(), 30.0);
}

TEST(TextWidget, PropertiesGoThroughTheInstalledEditor)
{
    EnsureGuiApp();
    RecordingCanvas canvas;
    auto note = CWText::CreateAt(QPoint(0, 0), &canvas, QSize(800, 600), QSize(800, 600));
    note->Properties(); // no editor: nothing happens
    EXPECT_EQ(canvas.redraws, 0);

    // The editor gets the note's present values to change and returns whether to apply them.
    // Acceptance brings exactly one redraw.
    CWText::SetPropertiesEditor([](CWTextProperties &p) {
        EXPECT_EQ(p.text, QStringLiteral("Type in here"));
        p.text = QStringLiteral("Hello");
        p.fontSize = 38;
        p.bold = true;
        p.alignStyle = CWText::AlignCentre;
        return true;
    });
    note->Properties();
    EXPECT_EQ(note->Text(), QStringLiteral("Hello"));
    EXPECT_DOUBLE_EQ(note->FontSize(), 38);
    EXPECT_TRUE(note->IsBold());
    EXPECT_EQ(note->AlignStyle(), 3u);
    EXPECT_EQ(canvas.redraws, 1);

    // The changed text must not reach the note when false is returned, so the editor has to work
    // on a copy.
    CWText::SetPropertiesEditor([](CWTextProperties &p) {
        p.text = QStringLiteral("ignored");
        return false; // Cancel
    });
    note->Properties();
    EXPECT_EQ(note->Text(), QStringLiteral("Hello"));
    // The editor belongs to the class and not to one note. Left installed, it would outlive this
    // test and break the check at its top, which needs none to be set.
    CWText::SetPropertiesEditor(nullptr);
}

TEST(TextWidget, WritesTheWidgetElementInOrderAndReadsItBack)
{
    auto note = MakeText({10, 20, 110, 60});
    note->RecordScale(QSize(1200, 900), QSize(600, 450));
    note->SetFontSize(37.5);
    note->SetText(QStringLiteral("Line \"one\" & <two>"));
    note->SetBold(true);
    note->SetAlignStyle(CWText::AlignRight);
    note->SetSelected(true);

    pugi::xml_document doc;
    pugi::xml_node element = doc.append_child("Widget");
    note->Save(element);
    // Joining the attributes in document order lets one comparison cover names, order and values.
    // The quotes and ampersand appear plain because pugixml escapes them only when it writes the
    // document as text.
    std::string names;
    for (pugi::xml_attribute a : element.attributes())
        names += std::string(a.name()) + "=" + a.value() + ";";
    // Colours are stored as decimal numbers: 4294901760 is 0xFFFF0000, opaque red. ST_VW and ST_VH
    // hold the page size, ST_WW and ST_WH the canvas size. The names are the stored format, so
    // their spelling must stay as it is for saved elements to load.
    EXPECT_EQ(names, "Type=WidgetText;Left=10;Top=20;Right=110;Bottom=60;Activate=true;"
                     "BackgroundColr=16777215;ForeColor=4294901760;Text=Line \"one\" & <two>;FontName=Arial;"
                     "FontSize=37.5;IsItalic=false;IsBold=true;AlginStyle=2;"
                     "ST_VW=1200;ST_VH=900;ST_WW=600;ST_WH=450;");

    RecordingCanvas canvas;
    CWText loaded;
    // Set before Load, so that the repaint Load asks for is counted.
    loaded.SetCanvas(&canvas);
    loaded.Load(element);
    EXPECT_EQ(loaded.GetRect(), note->GetRect());
    EXPECT_EQ(loaded.Text(), note->Text());
    EXPECT_DOUBLE_EQ(loaded.FontSize(), 37.5);
    EXPECT_TRUE(loaded.IsBold());
    EXPECT_FALSE(loaded.IsItalic());
    EXPECT_TRUE(loaded.IsSelected());
    EXPECT_EQ(loaded.AlignStyle(), 2u);
    EXPECT_EQ(loaded.ForeColor(), 0xFFFF0000u);
    EXPECT_TRUE(loaded.IsScaleRecorded());
    EXPECT_EQ(loaded.RecordedCanvasSize(), QSize(600, 450));
    EXPECT_GT(canvas.invalidations, 0);
    EXPECT_EQ(loaded.Grips().grips[7].rect, (WidgetRect{107, 57, 113, 63}));

    // Another element name: nothing written or read.
    pugi::xml_node other = doc.append_child("Panel");
    note->Save(other);
    EXPECT_FALSE(other.first_attribute());
    CWText untouched;
    untouched.Load(element.parent().child("Panel"));
    // The text a new widget starts with is still there, so Load returned before touching any
    // field.
    EXPECT_EQ(untouched.Text(), QStringLiteral("CWText"));
    EXPECT_FALSE(untouched.IsScaleRecorded());
}

TEST(TextWidget, ReadsLenientValuesAndAbsentAttributes)
{
    pugi::xml_document doc;
    // Numbers are read up to the first character that does not fit: ' 30px' gives 30 and '0x10'
    // gives 0. The edges 30, 0, 5, -4 then normalise to (5, -4, 30, 0). A colour of -1 wraps to
    // 0xFFFFFFFF.
    ASSERT_TRUE(doc.load_string("<Widget Type='WidgetText' Left=' 30px' Top='0x10' Right='5' Bottom='-4'"
                                " Activate='Yes' ForeColor='-1' FontSize='12.5pt' IsBold='0' AlginStyle='3'/>"));
    CWText note;
    note.Load(doc.child("Widget"));
    EXPECT_EQ(note.GetRect(), (WidgetRect{5, -4, 30, 0}));
    EXPECT_TRUE(note.IsSelected());
    EXPECT_EQ(note.ForeColor(), 0xFFFFFFFFu);
    EXPECT_EQ(note.BackgroundColor(), 0u);
    EXPECT_DOUBLE_EQ(note.FontSize(), 12.5);
    EXPECT_FALSE(note.IsBold());
    // A missing attribute on a Widget element overwrites the starting value with an empty one or
    // zero, unlike an element of another name, which changes nothing.
    EXPECT_EQ(note.Text(), QString());
    EXPECT_EQ(note.FontName(), QString());
    EXPECT_EQ(note.AlignStyle(), 3u);
    EXPECT_EQ(note.RecordedPageSize(), QSize(0, 0));
}

TEST(TextWidget, SelectionMarksShowOnScreenOnly)
{
    EnsureGuiApp();
    auto render = [](CWText &note) {
        QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(0xFFFFFFFF);
        QPainter dc(&image);
        note.Draw(&dc);
        return image;
    };
    auto note = MakeText({10, 10, 70, 50});
    note->SetFontSize(20);
    // Without text, each pixel that is not white must come from the outline or the grips.
    note->SetText(QString()); // marks only

    QImage plain = render(*note);
    EXPECT_EQ(plain.pixel(10, 10), 0xFF000000u);  // dotted outline
    EXPECT_EQ(plain.pixel(11, 10), 0xFFFFFFFFu);
    EXPECT_EQ(plain.pixel(30, 30), 0xFFFFFFFFu);  // never filled

    note->SetSelected(true);
    QImage selected = render(*note);
    EXPECT_EQ(selected.pixel(11, 10), 0xFFFF0000u); // solid red line
    // Grip 1 covers 7 to 12 both ways, so (8, 8) is outside the box that starts at 10. Grip 8 is
    // centred on (70, 50), and (72, 52) is its last pixel.
    EXPECT_EQ(selected.pixel(8, 8), 0xFFFF0000u);   // grip 1 outside the corner
    EXPECT_EQ(selected.pixel(72, 52), 0xFFFF0000u); // grip 8

    // Hiding must win over the selected flag, which is still set, and must also remove the dotted
    // outline that unselected notes show.
    note->SetHideSelection(true);
    QImage hidden = render(*note);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(hidden.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
}

TEST(TextWidget, DrawsAtCanvasScaleOnScreenAndAtPageScaleWhenExported)
{
    EnsureGuiApp();
    // Gives the number of rows from the first to the last dark pixel, or 0 for a blank image. Red
    // below 128 matches black letters but neither white paper nor pure red marks.
    auto inkHeight = [](CWText &note, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(0xFFFFFFFF);
        {
            QPainter dc(&image);
            note.Draw(&dc);
        }
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) < 128) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    CWText note;
    note.SetRect({0, 0, 400, 200});
    note.RecordScale(QSize(1600, 1200), QSize(800, 600)); // canvas at half the page
    note.SetFontSize(60);
    note.SetForeColor(0xFF000000);
    note.SetText(QStringLiteral("H"));
    // This flag also decides the scale: with it set, Draw uses the full font size as on the page;
    // without it, the size is divided by page width over canvas width, here 2.
    note.SetHideSelection(true); // no marks either way, only the letter

    // "H" in 60 points at 96 dpi is 80 pixels of em; its capital about 57.
    const int exported = inkHeight(note, QSize(400, 200));
    note.SetHideSelection(false);
    note.SetSelected(true);
    EXPECT_NEAR(exported, 57, 3);
    // On screen the same note is half as tall (the red selection marks are
    // not counted as ink).
    const int onScreen = inkHeight(note, QSize(400, 200));
    EXPECT_NEAR(onScreen * 2, exported, 3);
}

namespace {

// The red text pixels of a note drawn as it is (clipped to its box), and of
// its text drawn unclipped in a box as wide and much taller: equal counts
// mean no word is hidden. exported draws a page-scale clone on a 96-dpi
// page bitmap, as publishing does.
std::pair<int, int> ShownAndWholeInk(const CWText &note, const QSize &area, bool exported)
{
    // Works on a clone, so rescaling for export does not alter the note under test, and without a
    // canvas the clone cannot add to the recorded calls.
    std::unique_ptr<CWidget> copy = note.Clone();
    auto *text = static_cast<CWText *>(copy.get());
    text->SetCanvas(nullptr);
    // Points for the canvas: with a page 800 wide on a canvas 400 wide, 37.5 becomes 18.75. The
    // cast keeps the division from dropping the fraction.
    double points = note.FontSize() / (double(note.RecordedPageSize().width()) / note.RecordedCanvasSize().width());
    if (exported) {
        text->Rescale(note.RecordedPageSize(), note.RecordedPageSize());
        points = note.FontSize();
    }
    text->SetHideSelection(exported);
    // The resolution has to be set before a painter opens the image, because it decides how many
    // pixels a font size in points takes.
    const auto blank = [&] {
        QImage image(area, QImage::Format_ARGB32_Premultiplied);
        image.fill(0xFFFFFFFF);
        if (exported)
            CBitmapHolder::HoldPageResolution(image);
        return image;
    };
    // The green limit leaves out white paper and the faintest edge pixels of letters. Red
    // selection marks are counted as well, but they appear in both drawings and cancel out.
    const auto ink = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 160;
        return count;
    };
    QImage shown = blank();
    {
        QPainter dc(&shown);
        text->Draw(&dc);
    }
    QImage whole = blank();
    {
        QPainter dc(&whole);
        text->DrawSelection(&dc); // the marks under the text, as Draw has them
        dc.setRenderHint(QPainter::Antialiasing, true);
        dc.setRenderHint(QPainter::TextAntialiasing, true);
        dc.setFont(text->MakeFont(points));
        dc.setPen(QColor::fromRgba(text->ForeColor()));
        const QRect r = text->GetRect().ToQRect();
        // A glyph may reach a pixel left of where the text starts; only
        // what a box too narrow or too low would cut counts.
        dc.setClipRect(QRect(r.left(), 0, area.width(), area.height()));
        // The same width keeps the line breaks where Draw puts them, and the huge height leaves
        // nothing cut off below. Font, flags and hints must match Draw too, or the counts would
        // differ with no word hidden.
        dc.drawText(QRectF(r.left(), r.top(), r.width(), 100000), text->TextFlags(), text->Text());
    }
    return {ink(shown), ink(whole)};
}

} // namespace

TEST(TextWidget, AnEditedNoteGrowsToShowEveryWordOnTheCanvasAndThePage)
{
    EnsureGuiApp();
    RecordingCanvas canvas;
    canvas.size = QSize(400, 500);
    const QSize page(800, 1000);
    const QRect inside(QPoint(0, 0), canvas.size);
    const QString longText = QStringLiteral(
        "Summer at the lake: we swam every morning, walked the shore at dusk and counted the "
        "boats coming home.");
    // Points of 0 keep the font size the note was created with.
    struct Case {
        const char *name;
        QPoint at;
        QString text;
        double points;
    } cases[] = {
        {"long text", {40, 50}, longText, 0},
        {"several lines", {40, 50}, QStringLiteral("One\nTwo\nThree\nFour\nFive"), 0},
        {"a bigger font", {40, 50}, QStringLiteral("Type in here"), 72},
        {"by the right edge", {330, 50}, longText, 0},
        {"by the bottom right corner", {380, 480}, longText, 0},
        {"too long for the page", {40, 50}, longText.repeated(12), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto note = CWText::CreateAt(c.at, &canvas, page, canvas.size);
        const WidgetRect before = note->GetRect();
        CWTextProperties values = note->GetProperties();
        values.text = c.text;
        if (c.points > 0)
            values.fontSize = c.points;
        note->ApplyProperties(values);
        const WidgetRect after = note->GetRect();
        EXPECT_TRUE(inside.contains(after.ToQRect())) << after.left << "," << after.top << " "
                                                      << after.right << "," << after.bottom;
        EXPECT_GE(after.Width(), before.Width());
        EXPECT_GE(after.Height(), before.Height());
        // The long text has 102 characters, so 12 repeats make 1224 and this case alone stops
        // here, after the checks on place and size.
        if (c.text.size() > 1000)
            continue; // more than a page holds: as much as it can
        const auto [shown, whole] = ShownAndWholeInk(*note, canvas.size, false);
        // Two blank drawings would also count as equal, so there must be some ink first.
        EXPECT_GT(whole, 0);
        EXPECT_EQ(shown, whole) << "words hidden on the canvas";
        // Checked apart from the canvas, since text at twice the size need not be exactly twice as
        // wide and can break its lines elsewhere.
        const auto [published, all] = ShownAndWholeInk(*note, page, true);
        EXPECT_GT(all, 0);
        EXPECT_EQ(published, all) << "words hidden on the published page";
    }
}

TEST(TextWidget, ANoteStaysInsideTheCanvasAtReadableSizeAndNeverShrinks)
{
    EnsureGuiApp();
    RecordingCanvas canvas;
    canvas.size = QSize(400, 500);
    const QSize page(800, 1000);
    // A note with room on both sides gives the natural size that the others are compared with.
    const WidgetRect free = CWText::CreateAt(QPoint(40, 50), &canvas, page, canvas.size)->GetRect();
    // Placed by an edge or a corner: moved back inside, its size kept.
    for (const QPoint at : {QPoint(395, 60), QPoint(60, 498), QPoint(399, 499)}) {
        SCOPED_TRACE(at.x() * 1000 + at.y());
        const WidgetRect r = CWText::CreateAt(at, &canvas, page, canvas.size)->GetRect();
        EXPECT_EQ(r.Width(), free.Width());
        EXPECT_EQ(r.Height(), free.Height());
        // A note that would cross the right edge ends exactly at 400, the canvas width; one placed
        // at x = 60 stays there. The bottom edge works the same way with 500.
        EXPECT_EQ(r.right, at.x() > 300 ? 400 : at.x() + free.Width());
        EXPECT_EQ(r.bottom, at.y() > 400 ? 500 : at.y() + free.Height());
    }

    // A box larger than its text keeps its size and place.
    auto big = CWText::CreateAt(QPoint(10, 10), &canvas, page, canvas.size);
    big->SetRect({10, 10, 300, 200});
    CWTextProperties values = big->GetProperties();
    values.text = QStringLiteral("Hi");
    // The two letters need far less room, so this shows that ApplyProperties only ever enlarges a
    // box.
    big->ApplyProperties(values);
    EXPECT_EQ(big->GetRect(), (WidgetRect{10, 10, 300, 200}));

    // A stub (a box dragged to a sliver) grows back to a readable size.
    auto stub = CWText::CreateAt(QPoint(10, 10), &canvas, page, canvas.size);
    // A box 4 wide and 2 high cannot show a single letter, so fitting has to widen it as well as
    // make it taller.
    stub->SetRect({10, 10, 14, 12});
    values = stub->GetProperties();
    values.text = QStringLiteral("Hello there");
    stub->ApplyProperties(values);
    EXPECT_GE(stub->GetRect().Height(), free.Height() - 2);
    EXPECT_GE(stub->GetRect().Width(), 40);
    const auto [shown, whole] = ShownAndWholeInk(*stub, canvas.size, false);
    EXPECT_EQ(shown, whole);
}
