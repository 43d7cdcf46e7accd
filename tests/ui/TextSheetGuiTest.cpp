// The "Text" sheet of a text note: what it shows for the note's values, what
// OK hands back (sizes that are no number above 1 keep the old one), Cancel,
// and the note's Properties running the sheet once the dialogs are
// installed.

#include <QComboBox>
#include <QFontComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "page/CWText.h"
#include "ui/dialogs/CColourPicker.h"
#include "ui/dialogs/CPageText.h"
#include "ui/dialogs/CPropertySheet.h"
#include "ui/dialogs/DialogHooks.h"
#include "WaitDialogTestSupport.h"

namespace {

// A note whose values differ from what the sheet falls back to. The size of 37.5 is deliberately
// not whole: a result of 38 came from the size box, a result of 37.5 was kept from the note.
CWTextProperties Note()
{
    CWTextProperties values;
    values.text = QStringLiteral("Summer 2024");
    values.fontName = QStringLiteral("Arial");
    values.fontSize = 37.5;
    values.foreColor = 0xFFFF0000;
    values.bold = false;
    values.italic = true;
    values.alignStyle = CWText::AlignCentre;
    return values;
}

class TextSheetTest : public ::testing::Test {
protected:
    TextSheetTest() { dialogs_test::EnsureApplication(); }

    // Can be called several times in one test: assigning sheet destroys the previous one, and page
    // then points at the newest page. Pointers taken from an earlier sheet must not be used
    // afterwards.
    void Open(const CWTextProperties &values)
    {
        sheet = std::make_unique<CPropertySheet>(QStringLiteral("Text"));
        page = new CPageText(values);
        sheet->AddPage(page);
        dialogs_test::ShowAndWait(sheet.get());
        QApplication::processEvents();
    }
    // Accepting closes the dialog but does not destroy it, because sheet still owns it, so the
    // page can be asked for its values after the click.
    CWTextProperties Ok()
    {
        QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        return page->Values();
    }

    std::unique_ptr<CPropertySheet> sheet;
    CPageText *page = nullptr;
};

TEST_F(TextSheetTest, ShowsTheNotesValues)
{
    Open(Note());
    EXPECT_EQ(page->TextBox()->toPlainText(), QStringLiteral("Summer 2024"));
    EXPECT_TRUE(page->TextBox()->hasFocus());
    // 37.5 points show rounded; the size is added in front of the list.
    EXPECT_EQ(page->SizeBox()->currentText(), QStringLiteral("38"));
    EXPECT_EQ(page->SizeBox()->itemText(0), QStringLiteral("38"));
    // The 38 put in front makes 13 entries; a note that needs no added size shows 12.
    EXPECT_EQ(page->SizeBox()->count(), 13);
    EXPECT_EQ(page->FontBox()->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(page->ColourPicker()->Colour(), 0xFFFF0000u);
    EXPECT_EQ(page->ColourPicker()->DefaultColour(), 0xFFFFFFFFu);
    EXPECT_FALSE(page->BoldButton()->isChecked());
    EXPECT_TRUE(page->ItalicButton()->isChecked());
    EXPECT_TRUE(page->AlignButton(CWText::AlignCentre)->isChecked());
    // alignment() may carry vertical flags too, so only the horizontal part is compared.
    EXPECT_EQ(page->TextBox()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(page->Sample()->toPlainText(), QStringLiteral("A"));
    QTextCursor sample(page->Sample()->document());
    // charFormat() describes the character before the cursor, so the cursor first steps past the
    // "A".
    sample.movePosition(QTextCursor::NextCharacter);
    EXPECT_DOUBLE_EQ(sample.charFormat().fontPointSize(), 38);
    EXPECT_TRUE(sample.charFormat().fontItalic());
    dialogs_test::SaveScreenshot(sheet.get(), QStringLiteral("text_sheet.png"));
}

TEST_F(TextSheetTest, OkHandsBackTheEditedValues)
{
    Open(Note());
    // OK without any edit still changes the size: the box shows 38 for 37.5, and the shown number
    // is what is read back.
    EXPECT_DOUBLE_EQ(Ok().fontSize, 38);

    Open(Note());
    page->TextBox()->setPlainText(QStringLiteral("Beach day"));
    page->SizeBox()->setEditText(QStringLiteral("15"));
    page->ColourPicker()->SetColour(0xFF0000FF);
    // Both buttons toggle. Bold starts off and ends on, italic starts on and ends off, so the two
    // directions are covered by one click each.
    QTest::mouseClick(page->BoldButton(), Qt::LeftButton);
    QTest::mouseClick(page->ItalicButton(), Qt::LeftButton);
    QTest::mouseClick(page->AlignButton(CWText::AlignRight), Qt::LeftButton);
    const CWTextProperties values = Ok();
    EXPECT_EQ(values.text, QStringLiteral("Beach day"));
    EXPECT_DOUBLE_EQ(values.fontSize, 15);
    EXPECT_EQ(values.foreColor, 0xFF0000FFu);
    EXPECT_TRUE(values.bold);
    EXPECT_FALSE(values.italic);
    EXPECT_EQ(values.alignStyle, unsigned(CWText::AlignRight));
    // The font was not touched and comes back as it went in.
    EXPECT_EQ(values.fontName, QStringLiteral("Arial"));
}

TEST_F(TextSheetTest, SizesThatAreNoNumberAboveOneKeepTheOldSize)
{
    // The limit is exclusive, so "1" is refused just like 0.5, text and an empty box. What comes
    // back is the note's own 37.5, not the rounded 38 the box showed on opening.
    for (const char *typed : {"abc", "1", "0.5", ""}) {
        SCOPED_TRACE(typed);
        Open(Note());
        page->SizeBox()->setEditText(QString::fromLatin1(typed));
        EXPECT_DOUBLE_EQ(Ok().fontSize, 37.5);
    }
    CWTextProperties fresh = Note();
    // A size of 0 is not shown as such: the box offers 20 and nothing is added in front, so the
    // list has 12 entries, and OK returns the 20.
    fresh.fontSize = 0;
    Open(fresh);
    EXPECT_EQ(page->SizeBox()->currentText(), QStringLiteral("20"));
    EXPECT_EQ(page->SizeBox()->count(), 12);
    EXPECT_DOUBLE_EQ(Ok().fontSize, 20);
}

TEST_F(TextSheetTest, AFontThisMachineLacksKeepsItsName)
{
    CWTextProperties values = Note();
    // The name has to survive a plain OK although no such font can be selected, so that a note
    // keeps its font when it is edited on a machine without it.
    values.fontName = QStringLiteral("Some Font Nobody Has");
    Open(values);
    EXPECT_EQ(Ok().fontName, QStringLiteral("Some Font Nobody Has"));

    // An empty name is not kept in this way; OK replaces it with Arial.
    values.fontName.clear();
    Open(values);
    EXPECT_EQ(Ok().fontName, QStringLiteral("Arial"));
}

TEST_F(TextSheetTest, CancelHandsNothingBack)
{
    CWTextProperties values = Note();
    // RunSheet blocks until the sheet is closed, so the steps to take inside it are arranged
    // beforehand and run while it is modal.
    const auto answer = dialogs_test::WhenModal<CPropertySheet>([](CPropertySheet *modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Text"));
        auto *text = qobject_cast<CPageText *>(modal->Page(0));
        ASSERT_NE(text, nullptr);
        text->TextBox()->setPlainText(QStringLiteral("changed"));
        modal->reject();
    });
    // The page's text was changed before the reject, so this shows that edits stay in the page and
    // reach the caller's values only on OK.
    EXPECT_FALSE(CPageText::RunSheet(nullptr, values));
    EXPECT_EQ(values.text, QStringLiteral("Summer 2024"));
}

TEST_F(TextSheetTest, TheNotesPropertiesRunTheSheet)
{
    // Installs the editor for CWText as a whole, not for one note, which is why the test takes it
    // out again at its end.
    InstallTextSheet();
    CWText note;
    note.SetFontSize(37.5);
    note.SetText(QStringLiteral("Type in here"));
    const auto answer = dialogs_test::WhenModal<CPropertySheet>([](CPropertySheet *modal) {
        auto *text = qobject_cast<CPageText *>(modal->Page(0));
        ASSERT_NE(text, nullptr);
        text->TextBox()->setPlainText(QStringLiteral("Hello"));
        QTest::mouseClick(text->BoldButton(), Qt::LeftButton);
        QTest::mouseClick(modal->OkButton(), Qt::LeftButton);
    });
    note.Properties();
    EXPECT_EQ(note.Text(), QStringLiteral("Hello"));
    EXPECT_TRUE(note.IsBold());
    // The size was not edited, yet 37.5 becomes 38 on the way through the sheet's rounded size
    // box.
    EXPECT_DOUBLE_EQ(note.FontSize(), 38);
    CWText::SetPropertiesEditor(nullptr);
}

} // namespace
