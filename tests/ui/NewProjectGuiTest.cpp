// The new project dialog driven as a user drives it: the preset and unit
// boxes, the number edits' keys, paste and leave rules, the size check, the
// name rule, the location checks, and Create with the settings written
// into the project.

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/base/CRecordingPrompt.h"
#include "ui/dialogs/CColourPicker.h"
#include "ui/dialogs/CNewProjectDialog.h"
#include "ui/dialogs/CNumberEdit.h"
#include "ui/dialogs/CPagePreset.h"
#include "ui/dialogs/CPageUint.h"
#include "ui/dialogs/PageUnits.h"
#include "ui/dialogs/FolderPicker.h"
#include "ui/dialogs/ProjectRules.h"
#include "ControlsTestSupport.h"
#include "WaitDialogTestSupport.h"

namespace {

using dialogs_test::EnsureApplication;

// Works a live dialog through real key and mouse events and then reads back three things: the
// widgets, the messages caught by the recording prompt, and the project the dialog was built on.
// The fixture gives each test its own temporary folder, project and dialog, with the dialog
// starting on Auto at 96 dpi. Settings reach the project only through a Create that succeeds, so a
// refused attempt is checked by the project still being closed and a successful one by its values.
// Selections and clicks are followed by a run of the event loop, because the dialog does part of
// its work in posted events.
const QString kInvalida = CNumberEdit::kDefaultErrorMessage;

// The dialog holds a pointer to the project and reports through the prompt, so the member order
// matters: members are destroyed in reverse, which takes the dialog down before the prompt, the
// project and the folder it may still refer to.
class NewProjectDialogTest : public ::testing::Test {
protected:
    // Qt widgets need an application object before they are constructed. That is why the dialog is
    // made in SetUp, which runs after this constructor.
    NewProjectDialogTest() { EnsureApplication(); }

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // folder or a dialog.
        ASSERT_TRUE(folder.isValid());
        // The project is filled before the dialog exists because the dialog's boxes start from it.
        // Width, height, margin and frame all differ, so two swapped boxes would show up.
        project.SetPageWidth(800);
        project.SetPageHeight(1000);
        project.SetPanelMargin(2);
        project.SetFrameSize(5);
        project.SetFrameColor(0xFF336699);
        project.SetBackgroundColor(0xFFFFFFFF);
        dialog = std::make_unique<CNewProjectDialog>(&project);
        // Fixing the resolution makes the unit conversions independent of the machine's screen:
        // one inch is 96 pixels in the tests that use this dialog.
        dialog->SetScreenDpi(96);
        dialogs_test::ShowAndWait(dialog.get());
        QApplication::processEvents(); // the posted first selections
    }

    // BrowsePicksTheLocation installs a chooser that lives outside the fixture. Clearing it here,
    // which happens even after a failed assertion, keeps it from reaching later tests such as the
    // one that opens Qt's own folder dialog.
    void TearDown() override { SetFolderChooser(nullptr); }

    // Starting from Auto, this leaves both size boxes at 0 and the focus in the width, so sizes
    // must be typed after it and not before.
    void ChooseCustom()
    {
        dialog->PresetBox()->setCurrentIndex(dialog->PresetBox()->findData(CPagePreset::kCustom));
        QApplication::processEvents();
    }
    // Takes the unit's code, which is the item's data and not its row: points have code 4 but
    // stand in the fourth row, index 3. Looking the code up keeps the two apart.
    void ChooseUnit(int unit)
    {
        dialog->UnitBox()->setCurrentIndex(dialog->UnitBox()->findData(unit));
        QApplication::processEvents();
    }
    // Types text into a number edit as keys and leaves it with Tab.
    static void TypeInto(CNumberEdit *edit, const QString &text)
    {
        // The focus stays in the edit after the last key, so its correction on leaving runs only
        // when something else takes the focus, for example the next TypeInto on the other box.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Each character passes the edit's own filter, so the edit may end up with less than the
        // text given here: "1..2a" leaves "1.2".
        QTest::keyClicks(edit, text);
    }
    // Sets the texts directly, without key events, so that any text, even an invalid name, reaches
    // the checks made on OK.
    void Fill(const QString &name, const QString &location)
    {
        dialog->NameEdit()->setText(name);
        dialog->LocationEdit()->setText(location);
    }
    void ClickOk()
    {
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    CKestrineProject project;
    // Never handed to the dialog, yet its messages arrive here, so it has to exist while the
    // dialog is in use. Messages pile up until a test clears them.
    CRecordingPrompt prompt;
    std::unique_ptr<CNewProjectDialog> dialog;
};

TEST_F(NewProjectDialogTest, StartsFromTheProjectWithAutomaticSize)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Project"));
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("800"));
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("1000"));
    EXPECT_TRUE(dialog->WidthEdit()->isReadOnly());
    EXPECT_TRUE(dialog->IsAuto());
    EXPECT_EQ(dialog->PresetBox()->currentText(), QStringLiteral("Auto"));
    // "Auto": the size is not the user's to type, and the note says where
    // it will come from and what pages have until then.
    EXPECT_FALSE(dialog->WidthEdit()->isEnabled());
    EXPECT_FALSE(dialog->HeightEdit()->isEnabled());
    ASSERT_NE(dialog->AutoSizeNote(), nullptr);
    EXPECT_TRUE(dialog->AutoSizeNote()->isVisible());
    EXPECT_EQ(dialog->AutoSizeNote()->text(), CNewProjectDialog::kAutoSizeNote.arg(800).arg(1000));
    // The comparison above uses the dialog's own constant and would follow any change of its
    // wording. This one pins the part that tells where the size will come from.
    EXPECT_TRUE(dialog->AutoSizeNote()->text().contains(QStringLiteral("first three")));
    EXPECT_EQ(dialog->UnitBox()->currentText(), QStringLiteral("pixels"));
    EXPECT_EQ(dialog->MarginBox()->value(), 2);
    EXPECT_EQ(dialog->FrameBox()->value(), 5);
    // The box accepts up to 100 although OK refuses more than 50, so a value such as 60 can be
    // entered and is then answered with a message.
    EXPECT_EQ(dialog->MarginBox()->maximum(), 100);
    EXPECT_EQ(dialog->FrameColourPicker()->Colour(), 0xFF336699u);
    EXPECT_EQ(dialog->BackColourPicker()->Colour(), 0xFFFFFFFFu);
    EXPECT_EQ(dialog->Description()->toPlainText(), CNewProjectDialog::kDescription);
    EXPECT_TRUE(dialog->Description()->isReadOnly());
    QStringList units;
    for (int i = 0; i < dialog->UnitBox()->count(); ++i)
        units << dialog->UnitBox()->itemText(i);
    EXPECT_EQ(units, (QStringList{"pixels", "inchs", "cm", "points"}));
    EXPECT_TRUE(prompt.messages.isEmpty());
    dialogs_test::SaveScreenshot(dialog.get(), QStringLiteral("new_project_dialog.png"));
}

TEST_F(NewProjectDialogTest, CustomClearsTheSizeAndAnEmptyWidthBecomesZeroWithTheMessage)
{
    ChooseCustom();
    EXPECT_FALSE(dialog->IsAuto());
    EXPECT_FALSE(dialog->WidthEdit()->isReadOnly());
    EXPECT_TRUE(dialog->WidthEdit()->isEnabled());
    EXPECT_TRUE(dialog->HeightEdit()->isEnabled());
    EXPECT_FALSE(dialog->AutoSizeNote()->isVisible());
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialog->WidthEdit()->hasFocus());

    dialog->WidthEdit()->selectAll();
    // An empty text is allowed while editing. Only leaving the box turns it into a number, here
    // the minimum, 0.
    QTest::keyClick(dialog->WidthEdit(), Qt::Key_Backspace);
    EXPECT_EQ(dialog->WidthEdit()->text(), QString());
    // Tab moves the focus away, which triggers the correction: one message, then "0" in the box.
    QTest::keyClick(dialog->WidthEdit(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(prompt.Texts(), QStringList{kInvalida});
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Pagora"));
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("0"));
    // The box takes the focus back with its text selected.
    EXPECT_TRUE(dialog->WidthEdit()->hasFocus());
    EXPECT_EQ(dialog->WidthEdit()->selectedText(), QStringLiteral("0"));

    // Back to Auto: read-only and greyed again, showing the size the new
    // project keeps until its photos set one (not the typed 0).
    dialog->PresetBox()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_TRUE(dialog->WidthEdit()->isReadOnly());
    EXPECT_FALSE(dialog->WidthEdit()->isEnabled());
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("800"));
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("1000"));
    EXPECT_TRUE(dialog->AutoSizeNote()->isVisible());
}

// Covers the two ways into the edit, which treat extra decimals differently: typing drops the
// third decimal as it arrives, so 12.345 stays at 12.34, while a paste is read whole and rounded,
// so 1234.5678 becomes 1234.57.
TEST_F(NewProjectDialogTest, NumberEditFiltersKeysAndPastes)
{
    ChooseCustom();
    CNumberEdit *width = dialog->WidthEdit();
    TypeInto(width, QStringLiteral("12.345"));
    EXPECT_EQ(width->text(), QStringLiteral("12.34"));
    // All four characters are refused: a second point, a letter, a third decimal and a space.
    QTest::keyClicks(width, QStringLiteral(".x7 "));
    EXPECT_EQ(width->text(), QStringLiteral("12.34"));
    TypeInto(width, QStringLiteral("1..2a"));
    EXPECT_EQ(width->text(), QStringLiteral("1.2"));
    // A 0 is refused only when typed straight in front of another 0. Typed from left to right,
    // each 0 goes in at the end, so 100 can be entered.
    TypeInto(width, QStringLiteral("100"));
    EXPECT_EQ(width->text(), QStringLiteral("100"));

    // Ctrl+A selects everything; a paste replaces it with the clamped number.
    QApplication::clipboard()->setText(QStringLiteral("1234.5678"));
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(width->selectedText(), QStringLiteral("100"));
    QTest::keyClick(width, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(width->text(), QStringLiteral("1234.57"));
    EXPECT_EQ(width->cursorPosition(), width->text().size());
    QApplication::clipboard()->setText(QStringLiteral("99999"));
    // Nothing is selected here and the cursor stands at the end, so the result shows that a paste
    // replaces the whole text in any case. Inserted at the cursor, the digits would have given
    // 1234.5799999 and not the maximum.
    width->Paste();
    EXPECT_EQ(width->text(), QStringLiteral("5000"));

    // A double click selects nothing.
    width->deselect();
    QTest::mouseDClick(width, Qt::LeftButton);
    EXPECT_FALSE(width->hasSelectedText());
    // A paste beyond the maximum is clamped without a message, unlike a typed value, which is
    // reported on leaving.
    EXPECT_TRUE(prompt.messages.isEmpty());
}

// The key filter looks at characters, not at the range, so 6000 stands as long as the box has the
// focus. Moving to the height triggers the correction to 5000, the message, and the return of the
// focus to the width.
TEST_F(NewProjectDialogTest, TypedValueAboveTheMaximumIsCorrectedWhenLeaving)
{
    ChooseCustom();
    TypeInto(dialog->WidthEdit(), QStringLiteral("6000"));
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("6000"));
    dialog->HeightEdit()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("5000"));
    EXPECT_EQ(prompt.Texts(), QStringList{kInvalida});
    EXPECT_TRUE(dialog->WidthEdit()->hasFocus());
}

// The sizes go through pixels at 96 dpi: 10 inches are 960 pixels, which are 960 / 96 * 2.54 =
// 25.40 cm and 960 * 72 / 96 = 720 points. The unit is chosen before typing because a typed number
// counts in the unit shown.
TEST_F(NewProjectDialogTest, UnitChangeConvertsTheSizes)
{
    ChooseCustom();
    ChooseUnit(1); // inchs
    TypeInto(dialog->WidthEdit(), QStringLiteral("10"));
    TypeInto(dialog->HeightEdit(), QStringLiteral("7.5"));
    ChooseUnit(2); // cm
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("25.40"));
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("19.05"));
    ChooseUnit(0);
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("960"));
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("720"));
    ChooseUnit(4); // points
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("720"));
    EXPECT_EQ(dialog->Unit(), 4);
}

TEST_F(NewProjectDialogTest, SizeCheckCorrectsAndKeepsTheDialogOpen)
{
    Fill(QStringLiteral("Album"), folder.path());
    ChooseCustom();
    TypeInto(dialog->WidthEdit(), QStringLiteral("50"));
    TypeInto(dialog->HeightEdit(), QStringLiteral("2000"));
    dialog->FrameBox()->setValue(17);
    ClickOk();
    // The width is raised from 50 to 100 first, and the frame is then measured against the
    // corrected page. A sixth of the shorter side, 100 / 6 = 16.67, cuts down to 16, so a frame of
    // 17 is one too many. The original 50 would have allowed only 8.
    EXPECT_EQ(prompt.Texts(), (QStringList{kPageWidthTooSmall, kPageFrameTooLarge}));
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog->FrameBox()->value(), 16);
    EXPECT_TRUE(dialog->isVisible());
    // A correction, even a complete one, does not go on to create the project. The user sees the
    // new values and has to press OK again.
    EXPECT_FALSE(project.IsOpen());

    // In inches, 60 (5760 pixels) becomes 52.08 without a word.
    prompt.messages.clear();
    ChooseUnit(1);
    TypeInto(dialog->WidthEdit(), QStringLiteral("60"));
    TypeInto(dialog->HeightEdit(), QStringLiteral("10"));
    ClickOk();
    // The limit is kept in pixels: 60 * 96 = 5760 is cut to 5000, and 5000 / 96 shows as 52.08.
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("52.08"));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(project.IsOpen());

    // Margin and frame beyond 50 fail their own range check first.
    dialog->MarginBox()->setValue(60);
    ClickOk();
    // The shorter side is now 10 inches, 960 pixels, and a sixth of it is 160, so a margin of 60
    // would satisfy the page rule. The message can therefore only come from the fixed range of 0
    // to 50.
    EXPECT_EQ(prompt.Texts(), QStringList{QStringLiteral("Please enter an integer between 0 and 50.")});
    EXPECT_TRUE(dialog->MarginBox()->hasFocus());
}

TEST_F(NewProjectDialogTest, NameRuleRefusesReservedAndSpecialNames)
{
    for (const char *name : {"CON", "con", "..", "a/b", "x%y", ""}) {
        SCOPED_TRACE(name);
        // The recorded messages are kept between rounds, so without this the second name would
        // find two of them.
        prompt.messages.clear();
        Fill(QString::fromLatin1(name), folder.path());
        ClickOk();
        EXPECT_EQ(prompt.Texts(), QStringList{kInvalidProjectNameMessage});
        EXPECT_TRUE(dialog->NameEdit()->hasFocus());
        // The whole name is selected, so the next key replaces it. For the empty name both sides
        // are empty.
        EXPECT_EQ(dialog->NameEdit()->selectedText(), QString::fromLatin1(name));
        EXPECT_FALSE(project.IsOpen());
    }
    prompt.messages.clear();
    Fill(QStringLiteral("COM2"), folder.path());
    ClickOk();
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();
    // An accepted name creates the project for real, which is why this case comes after the
    // refused ones: from here on the project is open.
    EXPECT_TRUE(project.IsOpen());
}

TEST_F(NewProjectDialogTest, LocationChecks)
{
    Fill(QStringLiteral("Album"), QString());
    ClickOk();
    EXPECT_EQ(prompt.Texts(), QStringList{CNewProjectDialog::kEnterValidPath});
    EXPECT_TRUE(dialog->LocationEdit()->hasFocus());

    // A file where the folder should be cannot become one.
    const QString file = folder.filePath(QStringLiteral("plain.txt"));
    // Creates an empty file. The temporary QFile closes it at the end of the statement, before the
    // dialog tries the path.
    QFile(file).open(QIODevice::WriteOnly);
    prompt.messages.clear();
    Fill(QStringLiteral("Album"), file + QStringLiteral("/sub"));
    ClickOk();
    EXPECT_EQ(prompt.Texts(), QStringList{CNewProjectDialog::kInvalidLocation});
    EXPECT_FALSE(project.IsOpen());

    // An existing project is never overwritten.
    for (const char *sub : {"Old/Photos", "Old/Pages", "Old/Publish"})
        QDir().mkpath(folder.filePath(QString::fromLatin1(sub)));
    prompt.messages.clear();
    Fill(QStringLiteral("Old"), folder.path());
    ClickOk();
    // The three subfolders alone, with no project file among them, are enough for the folder to
    // count as an existing project.
    EXPECT_EQ(prompt.Texts(),
              QStringList{CNewProjectDialog::kProjectExists.arg(folder.path() + QStringLiteral("/Old"))});
    // The name gets the focus, not the location, since another name in the same folder would do.
    EXPECT_TRUE(dialog->NameEdit()->hasFocus());
    EXPECT_FALSE(project.IsOpen());

    // A new folder on a writable disk is made, the project inside it.
    prompt.messages.clear();
    const QString nested = folder.filePath(QStringLiteral("new/deeper"));
    // Neither of the two folder levels exists yet, and the path has no closing slash, so the
    // dialog has to make both levels and join the name correctly.
    Fill(QStringLiteral("Album"), nested);
    ClickOk();
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();
    EXPECT_TRUE(project.IsOpen());
    // The project gets a folder of its own name below the location, and its file repeats the name.
    EXPECT_TRUE(QFileInfo::exists(nested + QStringLiteral("/Album/Album.kst")));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(NewProjectDialogTest, CreateWritesTheSettingsIntoTheProject)
{
    Fill(QStringLiteral("My Album"), folder.path());
    // Custom first, then the unit, then the numbers: choosing Custom resets the sizes to 0, and a
    // later change of unit would convert what was typed.
    ChooseCustom();
    ChooseUnit(1);
    TypeInto(dialog->WidthEdit(), QStringLiteral("6.67"));
    TypeInto(dialog->HeightEdit(), QStringLiteral("5"));
    dialog->MarginBox()->setValue(3);
    // Within both limits: at most 50, and at most a sixth of the shorter side, which is 480 / 6 =
    // 80.
    dialog->FrameBox()->setValue(40);
    dialog->FrameColourPicker()->SetColour(0xFF102030);
    // White with an alpha of 0, so the check below also shows that the alpha part is carried over
    // and not forced to opaque.
    dialog->BackColourPicker()->SetColour(0x00FFFFFF);
    ClickOk();
    ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(project.IsOpen());
    EXPECT_EQ(project.Name(), QStringLiteral("My Album"));
    // 6.67 inches at 96 dpi is 640.32 pixels, rounded.
    EXPECT_EQ(project.PageWidth(), 640);
    EXPECT_EQ(project.PageHeight(), 480);
    EXPECT_EQ(project.PanelMargin(), 3);
    EXPECT_EQ(project.FrameSize(), 40);
    EXPECT_EQ(project.FrameColor(), 0xFF102030u);
    EXPECT_EQ(project.BackgroundColor(), 0x00FFFFFFu);
    EXPECT_FALSE(project.AutoPageSize());
    EXPECT_TRUE(project.IsModified());
}

TEST_F(NewProjectDialogTest, AutomaticSizeKeepsTheSizeAndMarksTheProject)
{
    // Custom and back, in inches: the boxes still tell the size the
    // project gets.
    ChooseCustom();
    // This value must be forgotten: going back to Auto brings back the project's 800 by 1000.
    TypeInto(dialog->WidthEdit(), QStringLiteral("300"));
    ChooseUnit(kUnitInches);
    dialog->PresetBox()->setCurrentIndex(dialog->PresetBox()->findData(CPagePreset::kAuto));
    QApplication::processEvents();
    // The boxes hold two decimals, so the way back to pixels is not exact: 800 / 96 shows as 8.33,
    // which gives 799.68, and 1000 / 96 shows as 10.42, which gives 1000.32. Hence the tolerance
    // of one pixel further down.
    const double shownWidth = UnitToPixels(dialog->WidthEdit()->GetValue(), kUnitInches, 96);
    const double shownHeight = UnitToPixels(dialog->HeightEdit()->GetValue(), kUnitInches, 96);
    Fill(QStringLiteral("Auto"), folder.path());
    ClickOk();
    ASSERT_TRUE(project.IsOpen());
    EXPECT_TRUE(project.AutoPageSize());
    // Exact, unlike the boxes: the project keeps its own size and does not take it from the
    // rounded text.
    EXPECT_EQ(project.PageWidth(), 800);
    EXPECT_EQ(project.PageHeight(), 1000);
    EXPECT_NEAR(shownWidth, project.PageWidth(), 1.0);
    EXPECT_NEAR(shownHeight, project.PageHeight(), 1.0);
}

TEST_F(NewProjectDialogTest, AlbumFormatsFollowAutoAndCustom)
{
    CPagePreset *box = dialog->PresetBox();
    const QStringList expected = {
        QStringLiteral("Auto"),
        QStringLiteral("Custom"),
        QStringLiteral("A4 portrait, 300 DPI"),
        QStringLiteral("A4 landscape, 300 DPI"),
        QStringLiteral("A5 portrait, 300 DPI"),
        QStringLiteral("A5 landscape, 300 DPI"),
        QStringLiteral("20 x 20 cm, 300 DPI"),
        QStringLiteral("30 x 30 cm, 300 DPI"),
        QStringLiteral("Screen 1600 x 1200"),
        QStringLiteral("Screen 1920 x 1080"),
    };
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
        // Row and code are the same number in this box, which tests that select Auto by index 0
        // rely on.
        EXPECT_EQ(box->itemData(i).toInt(), i) << i;
    }
    EXPECT_EQ(texts, expected);

    // Open the list and take a look at it.
    box->setFocus();
    box->showPopup();
    QWidget *popup = box->view()->window();
    // The popup is a window of its own and has to be on screen before it is grabbed, or the
    // picture could be empty.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    controls_test::SaveArtifact(popup->grab().toImage(), QStringLiteral("new_project_presets.png"));
    box->hidePopup();
}

TEST_F(NewProjectDialogTest, ChoosingAFormatFillsTheSizeInTheChosenUnit)
{
    // With the keys, from "Auto": Down twice is A4 portrait, in pixels.
    CPagePreset *box = dialog->PresetBox();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QApplication::processEvents();
    // Fatal, because the sizes below make sense only for this format.
    ASSERT_EQ(box->CurrentPreset(), int(CPagePreset::kA4Portrait));
    EXPECT_FALSE(dialog->IsAuto());
    EXPECT_FALSE(dialog->AutoSizeNote()->isVisible());
    EXPECT_TRUE(dialog->WidthEdit()->isEnabled());
    EXPECT_FALSE(dialog->WidthEdit()->isReadOnly());
    // A4 is 210 by 297 mm. At 300 DPI that is 2480.3 by 3507.9 pixels, rounded to the nearest.
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("2480"));
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("3508"));

    // The unit converts the format's size as it converts a typed one ...
    ChooseUnit(kUnitCentimetres);
    // Converted at the screen's 96 dpi, not the format's 300, so the box does not show the paper's
    // 21 cm: 2480 / 96 * 2.54 = 65.62.
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("65.62"));
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("92.82"));
    // ... and a format chosen in another unit comes in that unit.
    box->setCurrentIndex(box->findData(CPagePreset::kScreen1920));
    QApplication::processEvents();
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("50.80"));
    // 1080 / 96 * 2.54 is 28.575, right on the edge between two texts, so even a reordered
    // conversion could tip the last digit.
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("28.57"));
    ChooseUnit(kUnitInches);
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("11.25"));

    // The user may still change a format's size; OK creates the album with
    // the size in pixels.
    ChooseUnit(kUnitPixels);
    box->setCurrentIndex(box->findData(CPagePreset::kSquare30));
    QApplication::processEvents();
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("3543"));
    TypeInto(dialog->HeightEdit(), QStringLiteral("3000"));
    Fill(QStringLiteral("Square"), folder.path());
    ClickOk();
    ASSERT_TRUE(project.IsOpen());
    EXPECT_TRUE(prompt.messages.isEmpty());
    // Only Auto marks the project as automatic. A format counts as a chosen size, changed or not.
    EXPECT_FALSE(project.AutoPageSize());
    EXPECT_EQ(project.PageWidth(), 3543);
    EXPECT_EQ(project.PageHeight(), 3000);
}

TEST_F(NewProjectDialogTest, CancelLeavesTheOpenProjectAlone)
{
    ASSERT_TRUE(project.Create(folder.path() + QStringLiteral("/"), QStringLiteral("Open")));
    // The opposite of what the second dialog starts with, so a write that slipped through on
    // Cancel would be seen.
    project.SetAutoPageSize(false);
    // A fresh dialog on the open project: its "Auto" must not reach the
    // project unless a new project is created.
    CNewProjectDialog second(&project);
    dialogs_test::ShowAndWait(&second);
    QApplication::processEvents();
    QTest::mouseClick(second.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_FALSE(project.AutoPageSize());
    EXPECT_EQ(project.Name(), QStringLiteral("Open"));
}

TEST_F(NewProjectDialogTest, BrowsePicksTheLocation)
{
    // A value the dialog would not pass, so that a chooser called with an empty path can be told
    // from one that was not called at all.
    QString askedWith = QStringLiteral("unset");
    SetFolderChooser([&](QWidget *, const QString &initial) {
        askedWith = initial;
        return folder.path();
    });
    QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(askedWith, QString());
    // The chooser returned the path without a slash, so the closing slash is added after it
    // answers.
    EXPECT_EQ(dialog->LocationEdit()->text(), folder.path() + QStringLiteral("/"));

    // An empty answer stands for a cancelled choice and must leave the earlier location in place.
    SetFolderChooser([](QWidget *, const QString &) { return QString(); });
    QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->LocationEdit()->text(), folder.path() + QStringLiteral("/"));
}

TEST_F(NewProjectDialogTest, TheFolderPickerIsTitledPickALocation)
{
    // The real chooser: Qt's own folder dialog on this desktop.
    const auto chooseFolder = dialogs_test::WhenModal<QFileDialog>([this](QFileDialog *chooser) {
        EXPECT_EQ(chooser->windowTitle(), kPickLocationTitle);
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(chooser->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(QDir(chooser->directory()).absolutePath(), QDir(folder.path()).absolutePath());
        // Choose with nothing selected: the folder it shows. (Selecting the
        // folder by its path would move the dialog to the parent and race
        // with the listing of it.)
        QMetaObject::invokeMethod(chooser, "accept");
    });
    // This call returns only when the chooser is closed, so the handler that checks and accepts it
    // has to be set up beforehand.
    EXPECT_EQ(PickFolder(dialog.get(), folder.path()), folder.path() + QStringLiteral("/"));
    const auto cancelChooser = dialogs_test::WhenModal<QFileDialog>([](QFileDialog *chooser) { chooser->reject(); });
    EXPECT_EQ(PickFolder(dialog.get(), folder.path()), QString());
}

} // namespace
