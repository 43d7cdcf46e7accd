// The "Project" sheet with its "Basic" page on an open project: what it
// shows, its range checks, the frame and margin limit that corrects and
// still closes, and Cancel.

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/base/CRecordingPrompt.h"
#include "ui/dialogs/CColourPicker.h"
#include "ui/dialogs/CProjectPropertiesDialog.h"
#include "ui/dialogs/CPropertySheet.h"
#include "ui/dialogs/ProjectRules.h"
#include "WaitDialogTestSupport.h"

namespace {

// Shows the project property sheet over a freshly created project and checks what passes between
// its fields and the project. SetUp gives the project known values, clears its modified flag and
// only then builds the page, so each test can tell a written value from an untouched one. ClickOk
// sends the fields through the page's checks, and the recording prompt collects the messages. The
// last test needs no fixture: it runs the sheet modally and works it from a callback inside the
// modal loop.
class ProjectPropertiesTest : public ::testing::Test {
protected:
    // Widgets need a running QApplication, and SetUp creates the first of them.
    ProjectPropertiesTest() { dialogs_test::EnsureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(project.Create(folder.path() + QStringLiteral("/"), QStringLiteral("Trip")));
        // The numbers all differ, so a field that showed its neighbour's value would be noticed.
        project.SetPageWidth(600);
        project.SetPageHeight(900);
        project.SetFrameSize(7);
        project.SetPanelMargin(3);
        project.SetFrameColor(0xFF0000FF);
        project.SetBackgroundColor(0xFFEEEEEE);
        // Creating and filling the project must not count as a change; the OK and Cancel tests
        // both read this flag at the end.
        project.SetModified(false);
        sheet = std::make_unique<CPropertySheet>(QStringLiteral("Project"));
        // The page is handed to the sheet, and the fixture keeps only a bare pointer that it never
        // deletes.
        page = new CProjectPropertiesDialog(&project);
        sheet->AddPage(page);
        dialogs_test::ShowAndWait(sheet.get());
    }

    void ClickOk()
    {
        QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
        // Lets anything the click has posted to the event queue run before the test looks at the
        // result.
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    CKestrineProject project;
    CRecordingPrompt prompt;
    std::unique_ptr<CPropertySheet> sheet;
    CProjectPropertiesDialog *page = nullptr;
};

TEST_F(ProjectPropertiesTest, ShowsTheOpenProject)
{
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Project"));
    EXPECT_EQ(sheet->Tabs()->tabText(0), QStringLiteral("Basic"));
    // OK and Cancel, no Apply.
    auto *box = sheet->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(page->NameEdit()->text(), QStringLiteral("Trip"));
    EXPECT_TRUE(page->NameEdit()->isReadOnly());
    EXPECT_EQ(page->LocationEdit()->text(), project.ProjectFolder());
    EXPECT_TRUE(page->LocationEdit()->isReadOnly());
    EXPECT_EQ(page->WidthEdit()->text(), QStringLiteral("600"));
    EXPECT_EQ(page->HeightEdit()->text(), QStringLiteral("900"));
    EXPECT_EQ(page->FrameBox()->value(), 7);
    EXPECT_EQ(page->MarginBox()->value(), 3);
    EXPECT_EQ(page->FrameColourPicker()->Colour(), 0xFF0000FFu);
    EXPECT_EQ(page->BackColourPicker()->Colour(), 0xFFEEEEEEu);
    dialogs_test::SaveScreenshot(sheet.get(), QStringLiteral("project_properties.png"));
}

TEST_F(ProjectPropertiesTest, OkWritesEverythingIntoTheProject)
{
    page->WidthEdit()->setText(QStringLiteral("1200"));
    page->HeightEdit()->setText(QStringLiteral("800"));
    page->FrameBox()->setValue(20);
    page->MarginBox()->setValue(9);
    page->FrameColourPicker()->SetColour(0xFF112233);
    // A top byte of zero must come back from the picker as it went in, not raised to 0xFF.
    page->BackColourPicker()->SetColour(0x00FFFFFF);
    ClickOk();
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(project.PageWidth(), 1200);
    EXPECT_EQ(project.PageHeight(), 800);
    EXPECT_EQ(project.FrameSize(), 20);
    EXPECT_EQ(project.PanelMargin(), 9);
    EXPECT_EQ(project.FrameColor(), 0xFF112233u);
    EXPECT_EQ(project.BackgroundColor(), 0x00FFFFFFu);
    EXPECT_TRUE(project.IsModified());
}

TEST_F(ProjectPropertiesTest, FrameAndMarginBeyondASixthAreCorrectedAndAccepted)
{
    // A sixth of 300 is 50, so a frame of 80 and a margin of 51, the first value over the limit,
    // both come down to 50. The height stays at 900, whose sixth of 150 would have let both
    // through.
    page->WidthEdit()->setText(QStringLiteral("300"));
    page->FrameBox()->setValue(80);
    page->MarginBox()->setValue(51);
    ClickOk();
    // Each corrected field has its own message, the frame's before the margin's, and neither keeps
    // the sheet open.
    EXPECT_EQ(prompt.Texts(), (QStringList{kPageFrameTooLarge, kPhotoMarginTooLarge}));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(project.FrameSize(), 50);
    EXPECT_EQ(project.PanelMargin(), 50);
    EXPECT_EQ(project.PageWidth(), 300);
}

TEST_F(ProjectPropertiesTest, PageSidesOutsideTheirRangeKeepTheSheetOpen)
{
    // Each case has one bad side and one good one: 50 is under the minimum, 5001 is one over the
    // maximum, and an empty field is no number and gets a different message.
    struct Case {
        const char *width;
        const char *height;
        QString message;
    } cases[] = {
        {"50", "900", QStringLiteral("Please enter an integer between 100 and 5000.")},
        {"600", "5001", QStringLiteral("Please enter an integer between 100 and 5000.")},
        {"", "900", QStringLiteral("Please enter an integer.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height);
        // The sheet and prompt serve every round, so an earlier message would spoil the comparison
        // with exactly one.
        prompt.messages.clear();
        page->WidthEdit()->setText(QString::fromLatin1(c.width));
        page->HeightEdit()->setText(QString::fromLatin1(c.height));
        ClickOk();
        EXPECT_EQ(prompt.Texts(), QStringList{c.message});
        EXPECT_TRUE(sheet->isVisible());
        // The good side must not be stored either: a refused OK leaves the project at the 600 by
        // 900 from SetUp.
        EXPECT_EQ(project.PageWidth(), 600);
        EXPECT_EQ(project.PageHeight(), 900);
    }
    // Letters cannot even be typed.
    page->WidthEdit()->clear();
    page->WidthEdit()->setFocus();
    // Key clicks pass through the field's input checking, which setText does not. Of "7a0b0" the
    // letters are dropped and the digits stay, giving "700".
    QTest::keyClicks(page->WidthEdit(), QStringLiteral("7a0b0"));
    EXPECT_EQ(page->WidthEdit()->text(), QStringLiteral("700"));
}

TEST_F(ProjectPropertiesTest, CancelChangesNothing)
{
    page->WidthEdit()->setText(QStringLiteral("1200"));
    page->FrameBox()->setValue(30);
    QTest::mouseClick(sheet->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_EQ(project.PageWidth(), 600);
    EXPECT_EQ(project.FrameSize(), 7);
    // Holds only because SetUp cleared the flag after filling in the project.
    EXPECT_FALSE(project.IsModified());
}

TEST(ProjectPropertiesSheet, RunsModallyOnTheProject)
{
    dialogs_test::EnsureApplication();
    QTemporaryDir folder;
    CKestrineProject project;
    ASSERT_TRUE(project.Create(folder.path() + QStringLiteral("/"), QStringLiteral("Modal")));
    project.SetFrameSize(4);
    CRecordingPrompt prompt;
    // Has to be set up before RunSheet, which does not return until the sheet is closed. ASSERT_NE
    // leaves only the lambda here, not the test.
    const auto answer = dialogs_test::WhenModal<CPropertySheet>([](CPropertySheet *sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Project"));
        auto *page = qobject_cast<CProjectPropertiesDialog *>(sheet->Page(0));
        ASSERT_NE(page, nullptr);
        page->FrameBox()->setValue(12);
        // Return presses the sheet's default button, so this also checks that the keyboard alone
        // can accept it.
        QTest::keyClick(sheet, Qt::Key_Return);
    });
    EXPECT_TRUE(CProjectPropertiesDialog::RunSheet(nullptr, project));
    EXPECT_EQ(project.FrameSize(), 12);
}

} // namespace
