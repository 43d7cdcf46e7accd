// The toolbar host on a real X server: clicks, hover, tooltips, focus and
// the wheel, driven with real input events.

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "ui/controls/CDUIToolbar.h"
#include "ui/controls/CHorizontalBarUI.h"
#include "ui/controls/CImageTextButtonUI.h"

namespace {

using controls_test::EnsureApplication;

// Keeps the type name of each notification in order of arrival, so a test can count how often one
// was sent. It has to be added as a listener before the event of interest, since nothing earlier
// is recorded.
class NotifyLog : public INotify {
public:
    void Notify(TNotifyMsg msg) override { types << msg.sType.ToQString(); }
    int Count(const char *type) const { return int(types.count(QString::fromLatin1(type))); }
    QStringList types;
};

// A windowless control that keeps the events it is sent.
class RecordingControl : public CLabelUI {
public:
    // Records the event first and then passes it on, so the control still behaves as a label. Only
    // the type and wParam are kept, which is enough to tell the scroll direction.
    void Event(TControlEvent &event) override
    {
        events.push_back({event.type, int(event.wParam)});
        CLabelUI::Event(event);
    }
    // Filters by type and keeps the order, so that mouse and focus events mixed in between do not
    // disturb a comparison.
    std::vector<std::pair<int, int>> Only(std::initializer_list<int> types) const
    {
        std::vector<std::pair<int, int>> kept;
        for (const auto &e : events)
            if (std::find(types.begin(), types.end(), e.first) != types.end())
                kept.push_back(e);
        return kept;
    }
    std::vector<std::pair<int, int>> events;
};

// Base classes are constructed before members, and a QWidget may only be made once the application
// exists. WithApplication therefore has to be a base and cannot be replaced by the call in SetUp,
// which runs after window is built.
class ToolbarGuiTest : public controls_test::WithApplication, public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        window.resize(500, 120);
        bar = new CDUIToolbar(&window);
        bar->setGeometry(0, 0, 500, 40);
        bar->SetToolbarHeight(40);
        bar->SetDefaultButtonWidth(90);
        bar->AddSeparator();
        ASSERT_TRUE(bar->AddButton(61441, QStringLiteral("New    "), QString(),
                                   QStringLiteral("Create a new Kestrine project")));
        ASSERT_TRUE(bar->AddButton(61443, QStringLiteral("Open   "), QString(), QStringLiteral("Open exist")));
        // Added before the window is shown, because the first layout reports "windowinit" just
        // once and a later listener would miss it.
        bar->GetManager().AddListener(&log);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Waits for the first layout, so each test starts with its buttons in place and ButtonRect
        // gives real positions.
        ASSERT_EVENTUALLY_EQ(log.Count("windowinit"), 1);
    }

    QWidget window;
    // Created with window as its Qt parent, which deletes it; the fixture never does.
    CDUIToolbar *bar = nullptr;
    NotifyLog log;
};

TEST_F(ToolbarGuiTest, ClickReachesTheSignalOnceAfterTheRelease)
{
    QSignalSpy clicks(bar, &CDUIToolbar::buttonClicked);
    const QPoint open = bar->ButtonRect(61443).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, open);
    // The press alone must not send the signal.
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, open);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toUInt(), 61443u);
    EXPECT_EQ(log.Count("click"), 1);
    EXPECT_EQ(log.Count("setfocus"), 1);

    // Pressed on a button, released outside it: no click.
    QTest::mousePress(bar, Qt::LeftButton, {}, open);
    // This point is still inside the 500 wide bar but past its buttons: Open starts at 6 + 90 + 2
    // = 98 and ends at 188.
    QTest::mouseMove(bar, QPoint(480, 20));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(480, 20));
    EXPECT_EQ(clicks.count(), 1);

    // A disabled button sends nothing.
    bar->EnableButton(61443, false);
    QTest::mouseClick(bar, Qt::LeftButton, {}, open);
    EXPECT_EQ(clicks.count(), 1);
    bar->EnableButton(61443, true);
    // A click on the other button shows that the bar still works after the disabled click and that
    // the signal carries the id of the button hit.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->ButtonRect(61441).center());
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(1).at(0).toUInt(), 61441u);
}

TEST_F(ToolbarGuiTest, HoverAndPressChangeTheDrawnButton)
{
    const QRect open = bar->ButtonRect(61443);
    // A point near the lower left corner, 4 pixels in from the left and 4 up from the bottom,
    // where the button's background shows its state.
    const QPoint probe = open.topLeft() + QPoint(4, open.height() - 4);
    // Each call draws the bar afresh, so the waiting checks below see a new picture every time
    // they ask.
    auto colourAt = [&] { return bar->grab().toImage().pixel(probe); };
    EXPECT_EQ(colourAt(), CDUIToolbar::kRootBkColor);

    QTest::mouseMove(bar, open.center());
    EXPECT_EVENTUALLY_EQ(colourAt(), 0xFFB6BDD2u);
    QTest::mousePress(bar, Qt::LeftButton, {}, open.center());
    EXPECT_EVENTUALLY_EQ(colourAt(), 0xFF8592B5u);
    // Dragged off the button while held: no longer pushed.
    QTest::mouseMove(bar, QPoint(480, 20));
    EXPECT_EVENTUALLY_EQ(colourAt(), CDUIToolbar::kRootBkColor);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(480, 20));
}

TEST_F(ToolbarGuiTest, TooltipShowsAfterHoverAndLeavingEndsIt)
{
    const QPoint open = bar->ButtonRect(61443).center();
    QTest::mouseMove(bar, open);
    QTest::mouseMove(bar, open + QPoint(1, 0));
    EXPECT_EVENTUALLY_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Open exist"));
    auto *hovered = static_cast<CImageTextButtonUI *>(bar->GetManager().GetHoverControl());
    ASSERT_NE(hovered, nullptr);
    EXPECT_EQ(hovered->GetName(), QStringLiteral("61443"));

    // Out of the toolbar window: the tip goes, the button is no longer hot.
    QTest::mouseMove(&window, QPoint(250, 100));
    EXPECT_EVENTUALLY_TRUE(!QToolTip::isVisible());
    EXPECT_EQ(bar->GetManager().GetHoverControl(), nullptr);
    EXPECT_FALSE(hovered->GetButtonState() & UISTATE_HOT);
}

TEST_F(ToolbarGuiTest, WheelScrollsTheFocusControl)
{
    auto *target = new RecordingControl;
    target->SetFixedRect(QRect(0, 0, 40, 36));
    bar->GetRoot()->Add(target);
    // Places the new control at once; the click below needs its real position.
    bar->Relayout();
    // The click gives the control the focus, which decides where wheel events go.
    QTest::mouseClick(bar, Qt::LeftButton, {}, target->GetPos().center());
    ASSERT_EQ(bar->GetManager().GetFocusControl(), target);

    struct Case { int delta; std::vector<std::pair<int, int>> expected; };
    const int W = UIEVENT_SCROLLWHEEL, S = UIEVENT_SCROLL;
    // The first number is the direction, 0 for up and 1 for down, followed by the single scroll
    // steps. The counts fit three steps per 120, rounded up: 120 gives 3, and 121 * 3 / 120 =
    // 3.025 gives 4. A delta of 0 is still reported as a wheel event but scrolls nothing.
    const Case cases[] = {
        {120, {{W, 0}, {S, 0}, {S, 0}, {S, 0}}},
        {-121, {{W, 1}, {S, 1}, {S, 1}, {S, 1}, {S, 1}}},
        {0, {{W, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delta);
        // Drops what the click and the previous case left behind.
        target->events.clear();
        const QPointF at = target->GetPos().center();
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the event can live on the stack and the result
        // can be checked straight away.
        QCoreApplication::sendEvent(bar, &wheel);
        EXPECT_EQ(target->Only({W, S}), c.expected);
    }
}

TEST_F(ToolbarGuiTest, ButtonsAreUniqueAndTheNewButtonIsFound)
{
    // The id decides, not the text: a second 61441 is refused, and the root keeps its separator
    // and two buttons.
    EXPECT_FALSE(bar->AddButton(61441, QStringLiteral("again"), QString(), QString()));
    EXPECT_EQ(bar->GetRoot()->GetCount(), 3);
    QRect rect;
    ASSERT_TRUE(bar->GetNewButtonRect(rect));
    // Root inset 2, a separator of 2 and the spacing of 2 before it.
    EXPECT_EQ(rect, QRect(6, 2, 90, 36));
    bar->SetButtonWidth(61441, 120);
    // The new width takes effect with a later layout, hence the wait. The neighbour then moves
    // from 98 to 128.
    EXPECT_EVENTUALLY_EQ(bar->ButtonRect(61441).width(), 120);
    EXPECT_EQ(bar->ButtonRect(61443).x(), 6 + 120 + 2);

    CDUIToolbar empty;
    EXPECT_FALSE(empty.GetNewButtonRect(rect));
    // A toolbar that is never shown never reports its first layout.
    NotifyLog hiddenLog;
    empty.GetManager().AddListener(&hiddenLog);
    // Gives a queued first layout the chance to run, so the count of 0 means more than that
    // nothing had happened yet.
    ASSERT_TRUE(test_wait::RunQueuedWork());
    EXPECT_EQ(hiddenLog.Count("windowinit"), 0);
    // Nor does the shown one report it twice.
    bar->resize(400, 40);
    bar->repaint();
    EXPECT_EQ(log.Count("windowinit"), 1);
}

TEST(ToolbarScreenshotTest, MainAndCanvasToolbarsWithTheSkin)
{
    EnsureApplication();
    ASSERT_TRUE(controls_test::LoadSkin());
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: rgb(138, 138, 138)"));
    window.resize(700, 100);
    // Declared after window, so both bars are destroyed before it. The other way round, the parent
    // would delete objects that live on the stack.
    CDUIToolbar main(&window);
    main.setGeometry(0, 0, 700, 40);
    main.SetToolbarHeight(40);
    main.SetDefaultButtonWidth(90);
    main.AddSeparator();
    main.AddButton(61441, QStringLiteral("New    "), QStringLiteral("dui_button_new_normal.png"),
                   QStringLiteral("Create a new Kestrine project"));
    main.AddButton(61443, QStringLiteral("Open   "), QStringLiteral("dui_button_open_normal.png"),
                   QStringLiteral("Open exist"));
    main.AddButton(61442, QStringLiteral("Save   "), QStringLiteral("dui_button_save_normal.png"),
                   QStringLiteral("Save changes"));
    main.AddSeparator();
    main.AddButton(61444, QStringLiteral("Publish"), QStringLiteral("dui_button_publish_normal.png"),
                   QStringLiteral("Publish"));
    main.Relayout();

    CDUIToolbar canvas(&window);
    canvas.setGeometry(250, 56, 110, 32);
    canvas.SetDefaultButtonWidth(25);
    // 0x8A is 138, the grey of the window's style sheet, so the canvas bar blends into its
    // surroundings.
    canvas.GetRoot()->SetBkColor(0xFF8A8A8A);
    canvas.GetRoot()->SetBorderColor(0);
    canvas.AddButton(61445, QString(), QStringLiteral("turn_left.png"), QStringLiteral("Rotate left"));
    canvas.AddButton(61446, QString(), QStringLiteral("turn_right.png"), QStringLiteral("Rotate right"));
    canvas.AddButton(61447, QString(), QStringLiteral("brightness.png"), QStringLiteral("Brightness/Contrast"));
    canvas.AddButton(61448, QString(), QStringLiteral("text.png"), QStringLiteral("Add text note"));
    // One button is disabled so that the picture shows this state beside the enabled ones.
    canvas.EnableButton(61447, false);
    canvas.Relayout();

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Leaves the pointer on Open, so the picture also shows a hovered button once the queued work
    // has run.
    QTest::mouseMove(&main, main.ButtonRect(61443).center());
    ASSERT_TRUE(test_wait::RunQueuedWork());
    const QImage shot = window.grab().toImage();
    // Saved before the check, so the picture is there to look at when the check fails.
    controls_test::SaveArtifact(shot, QStringLiteral("toolbars.png"));
    // The icons were drawn: the New button is not just the bar's grey.
    const QRect newButton = main.ButtonRect(61441);
    bool drawn = false;
    // Walks along the middle row of the button from 2 to 39 pixels in, and stops at the first
    // pixel that differs from the bar's background.
    for (int x = newButton.x() + 2; x < newButton.x() + 40 && !drawn; ++x)
        drawn = shot.pixel(x, newButton.center().y()) != CDUIToolbar::kRootBkColor;
    EXPECT_TRUE(drawn);
}

} // namespace
