// The colour picker button and its popup under a real X server: the
// swatch, opening, the chosen entry, mouse and keyboard choices, "More...",
// cancelling, and the messages 2025-2029 in their order.

#include <QColorDialog>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/dialogs/CColourPicker.h"
#include "ui/dialogs/CColourPopup.h"
#include "ui/dialogs/ColourTable.h"
#include "WaitDialogTestSupport.h"

namespace {

// Drives a real colour picker button and its popup with mouse and keyboard, and checks the
// messages sent and the colour the button ends up with. The fixture records each colourMessage
// signal as one Message in order of arrival, so a test can compare a whole sequence or just the
// last entry. A test sets a colour, opens the popup, acts on it and lets pending events run before
// it reads the result. Clearing the record after opening leaves only what the later steps send.
struct Message {
    int code;
    quint32 colour;
    int id;
};

class ColourPickerTest : public dialogs_test::WithApplication, public ::testing::Test {
protected:
    // The picker is a child of window and is deleted with it. Recording is connected before the
    // window is shown, and the control id 1021 comes back in the messages.
    void SetUp() override
    {
        window.resize(300, 200);
        picker = new CColourPicker(&window);
        picker->SetControlId(1021);
        picker->setGeometry(20, 20, 120, picker->sizeHint().height());
        QObject::connect(picker, &CColourPicker::colourMessage, [this](int code, quint32 colour, int id) {
            messages.push_back({code, colour, id});
        });
        dialogs_test::ShowAndWait(&window);
    }

    // The replaced colour dialog is static and may refer to a test's locals, so it is cleared
    // here. An open popup is cancelled while messages still exists: members are destroyed in
    // reverse order, messages before window, and a cancel sends to the record.
    void TearDown() override
    {
        CColourPopup::SetColourDialog(nullptr);
        if (CColourPopup *popup = picker->Popup())
            popup->Cancel();
        QApplication::processEvents();
    }

    // Returns null when the click opened no popup, so callers assert on the result before they use
    // it.
    CColourPopup *Open()
    {
        QTest::mouseClick(picker, Qt::LeftButton);
        CColourPopup *popup = picker->Popup();
        if (popup) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
        }
        return popup;
    }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Message &m : messages)
            codes.push_back(m.code);
        return codes;
    }

    QWidget window;
    CColourPicker *picker = nullptr;
    std::vector<Message> messages;
};

TEST_F(ColourPickerTest, TransparentShowsAsACheckerboard)
{
    picker->SetColour(kTransparentColour);
    const QImage transparent = picker->grab().toImage();
    dialogs_test::SaveScreenshot(picker, QStringLiteral("colour_picker_transparent.png"));
    picker->SetColour(0xFFFF0000);
    const QImage red = picker->grab().toImage();
    int grey = 0, white = 0, reds = 0;
    // Samples one pixel row at half height, left of the arrow, with alpha masked off. The red
    // swatch is read over the same pixels as a control: more than 40 reds show that the row lies
    // inside the swatch.
    for (int x = 6; x < picker->ArrowRect().left() - 4; ++x) {
        const QRgb pixel = transparent.pixel(x, picker->height() / 2) & 0xFFFFFF;
        grey += pixel == 0xC0C0C0;
        white += pixel == 0xFFFFFF;
        reds += (red.pixel(x, picker->height() / 2) & 0xFFFFFF) == 0xFF0000;
    }
    EXPECT_GT(grey, 10);
    EXPECT_GT(white, 10);
    EXPECT_GT(reds, 40);
}

TEST_F(ColourPickerTest, OpensBelowTheButtonWithTheChosenEntryMarked)
{
    picker->SetColour(0xFFFFFFFF);
    CColourPopup *popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(picker->IsPopupOpen());
    EXPECT_EQ(Codes(), std::vector<int>{kCpnDropDown});
    EXPECT_EQ(messages[0].id, 1021);
    // White is the default colour: "Automatic" is chosen, not the White cell.
    EXPECT_EQ(popup->ChosenIndex(), kIndexDefault);
    // The button's bottom left corner on the screen; the popup's left edge must match it exactly,
    // its top within 2 pixels.
    const QPoint below = picker->mapToGlobal(QPoint(0, picker->height()));
    EXPECT_NEAR(popup->geometry().top(), below.y(), 2);
    EXPECT_EQ(popup->geometry().left(), below.x());
    dialogs_test::SaveScreenshot(popup, QStringLiteral("colour_popup.png"));
    popup->Cancel();

    picker->SetColour(0xFF123456);
    popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ChosenIndex(), kIndexCustom);
    popup->Cancel();
}

TEST_F(ColourPickerTest, KeyboardMovesAnnouncesAndAccepts)
{
    picker->SetColour(0xFF000000);
    CColourPopup *popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->HotIndex(), 0);
    messages.clear();
    // From black, cell 0, Right goes to 1 and Down adds a row of eight cells: 1 + 8 = 9. Each move
    // announces the colour of the cell it reaches.
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(popup->HotIndex(), 9);
    ASSERT_EQ(Codes(), (std::vector<int>{kCpnSelChange, kCpnSelChange}));
    EXPECT_EQ(messages[1].colour, 0xFFFF6820u);
    // Hovering does not change the button.
    EXPECT_EQ(picker->Colour(), 0xFF000000u);
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    // The close is announced before the result, on accepting as well as on cancelling.
    EXPECT_EQ(Codes(), (std::vector<int>{kCpnSelChange, kCpnSelChange, kCpnCloseUp, kCpnSelEndOk}));
    EXPECT_EQ(messages.back().colour, 0xFFFF6820u);
    EXPECT_EQ(picker->Colour(), 0xFFFF6820u);
    EXPECT_FALSE(picker->IsPopupOpen());
    EXPECT_EQ(picker->Popup(), nullptr);
}

TEST_F(ColourPickerTest, RightFromTheLastCellReachesMoreAndEscapeRestores)
{
    picker->SetColour(kTransparentColour);
    CColourPopup *popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ChosenIndex(), 40);
    // Cell 40, transparent, is the last, so Right leaves the grid for the custom entry. Escape
    // must then report the colour held before the popup opened.
    QTest::keyClick(popup, Qt::Key_Right);
    EXPECT_EQ(popup->HotIndex(), kIndexCustom);
    messages.clear();
    QTest::keyClick(popup, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Codes(), (std::vector<int>{kCpnCloseUp, kCpnSelEndCancel}));
    EXPECT_EQ(messages.back().colour, kTransparentColour);
    EXPECT_EQ(picker->Colour(), kTransparentColour);
}

TEST_F(ColourPickerTest, MouseChoosesTransparent)
{
    picker->SetColour(0xFF000000);
    CColourPopup *popup = Open();
    ASSERT_NE(popup, nullptr);
    const QPoint cell = popup->Geometry().CellRect(40).center();
    QTest::mouseMove(popup, cell);
    // The pointer moves on the X server; its motion comes back as an event.
    EXPECT_TRUE(QTest::qWaitFor([popup] { return popup->HotIndex() == 40; }, 2000));
    // The release alone makes the choice; no press on the popup comes before it.
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, cell);
    QApplication::processEvents();
    EXPECT_EQ(picker->Colour(), kTransparentColour);
    EXPECT_EQ(Codes().back(), kCpnSelEndOk);
}

TEST_F(ColourPickerTest, MoreOpensTheColourDialog)
{
    quint32 offered = 0;
    // Notes the colour it is offered and answers with alpha 0. The button must still end with the
    // opaque 0xFF0A141E, so the alpha is filled in on the way.
    CColourPopup::SetColourDialog([&](quint32 initial, quint32 &chosen, QWidget *) {
        offered = initial;
        chosen = 0x000A141E; // RGB(10, 20, 30) without alpha
        return true;
    });
    picker->SetColour(0xFF00FF00);
    CColourPopup *popup = Open();
    ASSERT_NE(popup, nullptr);
    QTest::mouseMove(popup, popup->Geometry().customButton.center());
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, popup->Geometry().customButton.center());
    QApplication::processEvents();
    EXPECT_EQ(offered, 0xFF00FF00u);
    EXPECT_EQ(picker->Colour(), 0xFF0A141Eu);
    EXPECT_EQ(Codes().back(), kCpnSelEndOk);

    // Cancelling the colour dialog cancels the choice.
    CColourPopup::SetColourDialog([](quint32, quint32 &, QWidget *) { return false; });
    messages.clear();
    popup = Open();
    ASSERT_NE(popup, nullptr);
    popup->ChangeSelection(kIndexCustom);
    QTest::keyClick(popup, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(Codes().back(), kCpnSelEndCancel);
    EXPECT_EQ(messages.back().colour, 0xFF0A141Eu);
    EXPECT_EQ(picker->Colour(), 0xFF0A141Eu);
}

TEST_F(ColourPickerTest, MoreWithTheRealColourDialog)
{
    picker->SetColour(0xFF123456);
    CColourPopup *popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->HotIndex(), kIndexCustom);
    // Arranged before the key press, since a modal dialog runs its own event loop and keyClick may
    // not return until it is closed.
    const auto answer = dialogs_test::WhenModal<QColorDialog>([](QColorDialog *dialog) {
        EXPECT_EQ(dialog->currentColor(), QColor(0x12, 0x34, 0x56));
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(picker->Colour(), 0xFF0A141Eu);
    EXPECT_EQ(Codes().back(), kCpnSelEndOk);
}

TEST_F(ColourPickerTest, AClickOutsideCancels)
{
    picker->SetColour(0xFF0000FF);
    CColourPopup *popup = Open();
    ASSERT_NE(popup, nullptr);
    // Left moves from blue to the cell before it, index 12, so the popup holds another colour when
    // the release above and left of it cancels.
    QTest::keyClick(popup, Qt::Key_Left);
    EXPECT_EQ(popup->CurrentColour(), ColourTable()[12].argb);
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
    QApplication::processEvents();
    EXPECT_EQ(Codes().back(), kCpnSelEndCancel);
    EXPECT_EQ(picker->Colour(), 0xFF0000FFu);
    EXPECT_FALSE(picker->IsPopupOpen());
}

} // namespace
