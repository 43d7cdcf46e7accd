// The "Publish Setting" sheet and the window's publish run: what the page
// shows and stores, the location it insists on, the music and location
// choosers, and a real publish of a small album through the sheet and the
// progress dialog.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CPageCollection.h"
#include "page/IPageOwner.h"
#include "publish/IResultOpener.h"
#include "ui/dialogs/CColourPicker.h"
#include "ui/dialogs/CPropertySheet.h"
#include "ui/dialogs/CPublishPage.h"
#include "ui/dialogs/FolderPicker.h"
#include "ui/dialogs/PublishFromWindow.h"
#include "WaitDialogTestSupport.h"

namespace {

// Works the publish sheet over a copy of a two page album, from single fields up to whole publish
// runs. SetUp opens the copy and points the window's publishing at a recording opener, the built
// viewer library and a temporary folder of its own. OpenSheet builds a new page that reads the
// project, and OK writes the choices back. Full runs go through PublishFromWindow, where a
// callback registered beforehand fills in the modal sheet. The seams and choosers outlive a test
// object, so TearDown must take them back.
const QString kLibrary = QStringLiteral(PAGORA_BIN_DIR "/libtessary.so");

// Stands in for the desktop: it notes what would have been opened and starts no viewer or browser.
// The second argument is ignored.
class CRecordingOpener final : public IResultOpener {
public:
    void OpenResult(const QString &open, const QString &) override { opened.append(open); }
    QStringList opened;
};

class PublishDialogTest : public ::testing::Test {
protected:
    PublishDialogTest() { dialogs_test::EnsureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(work.isValid() && temp.isValid());
        const QString album = work.path() + QStringLiteral("/Album");
        // The tests save the album and publish beside it, so they work on a copy and leave the
        // test data alone.
        dialogs_test::CopyAlbum(QStringLiteral(PAGORA_TEST_DATA "/publish/two_page_album"), album);
        ASSERT_TRUE(project.Open(&pages, album + QStringLiteral("/Album.kst"), &photos))
            << project.ErrorString().toStdString();
        WindowPublishSeams seams;
        // The seams keep a bare pointer to this fixture's member, which is one reason why TearDown
        // has to replace them.
        seams.opener = &opener;
        seams.libraryPath = kLibrary;
        seams.tempFolder = temp.path();
        SetWindowPublishSeams(seams);
    }

    void TearDown() override
    {
        // The choosers set by the tests capture the fixture or locals of a test, and these seams
        // point into the fixture. Left in place, they would be called by a later test after those
        // objects are gone.
        SetWindowPublishSeams({});
        SetFolderChooser(nullptr);
        CPublishPage::SetMusicChooser(nullptr);
    }

    // May be called again within a test: the earlier sheet is destroyed and page then points into
    // the new one. As the new page reads its values from the project, this shows what was really
    // stored.
    void OpenSheet()
    {
        sheet = std::make_unique<CPropertySheet>(QStringLiteral("Publish Setting"));
        page = new CPublishPage(&project);
        sheet->AddPage(page);
        dialogs_test::ShowAndWait(sheet.get());
    }

    QTemporaryDir work;
    QTemporaryDir temp;
    CKestrineProject project;
    CPlainPageOwner owner;
    // Built with the address of owner, so owner must stay declared above it: members are
    // constructed in this order and destroyed in reverse.
    CPageCollection pages{&owner};
    CPlainPhotoList photos;
    CRecordingOpener opener;
    CRecordingPrompt prompt;
    std::unique_ptr<CPropertySheet> sheet;
    CPublishPage *page = nullptr;
};

TEST_F(PublishDialogTest, StartsWithHtmlAndTheProjectsLocation)
{
    OpenSheet();
    EXPECT_EQ(sheet->Tabs()->tabText(0), QStringLiteral("Publish"));
    EXPECT_TRUE(page->TypeButton(PublishType::Html)->isChecked());
    EXPECT_EQ(page->LocationEdit()->text(), project.PublishLocation());
    EXPECT_FALSE(page->LocationEdit()->isReadOnly()) << "a folder can be typed";
    EXPECT_EQ(page->TitleEdit()->text(), QStringLiteral("https://pagora.zintu.org")) << "the About box's address";
    EXPECT_TRUE(page->TitleEdit()->isEnabled());
    EXPECT_EQ(page->BackColourPicker()->Colour(), 0xFFC0C0C0u);
    EXPECT_TRUE(page->AutoOpenBox()->isChecked());
    EXPECT_TRUE(page->SoundEdit()->isReadOnly());
    // The image format belongs to PLAIN alone, so it starts disabled under HTML.
    EXPECT_FALSE(page->FormatBox()->isEnabled());
    QStringList formats;
    for (int i = 0; i < page->FormatBox()->count(); ++i)
        formats << page->FormatBox()->itemText(i);
    EXPECT_EQ(formats, (QStringList{"BMP", "JPG", "PNG", "TGA", "TIF"}));
    EXPECT_EQ(page->FormatBox()->currentText(), QStringLiteral("BMP"));
    dialogs_test::SaveScreenshot(sheet.get(), QStringLiteral("publish_setting.png"));
}

TEST_F(PublishDialogTest, PlainSwitchesTheOptionsAndStoresTheFormatAtOnce)
{
    OpenSheet();
    QTest::mouseClick(page->TypeButton(PublishType::Plain), Qt::LeftButton);
    EXPECT_EQ(page->OutputType(), PublishType::Plain);
    EXPECT_TRUE(page->FormatBox()->isEnabled());
    EXPECT_FALSE(page->TitleEdit()->isEnabled());
    EXPECT_FALSE(page->BackColourPicker()->isEnabled());
    EXPECT_FALSE(page->SoundButton()->isEnabled());

    // Chosen by its text, so the test does not depend on the order of the list.
    page->FormatBox()->setCurrentIndex(page->FormatBox()->findText(QStringLiteral("PNG")));
    // Stored without pressing OK. The stored number is not the list index: PNG stands at index 2
    // and is stored as 4, TGA at index 3 and is stored as 7.
    EXPECT_EQ(project.PublishImageFormat(), 4);
    QTest::mouseClick(page->TypeButton(PublishType::Html), Qt::LeftButton);
    EXPECT_FALSE(page->FormatBox()->isEnabled());
    EXPECT_TRUE(page->TitleEdit()->isEnabled());
    // Going back to HTML disables the box but does not undo the format already stored.
    EXPECT_EQ(project.PublishImageFormat(), 4);

    // OK with PLAIN stores the location and the format.
    QTest::mouseClick(page->TypeButton(PublishType::Plain), Qt::LeftButton);
    page->FormatBox()->setCurrentIndex(page->FormatBox()->findText(QStringLiteral("TGA")));
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(project.PublishImageFormat(), 7);
    const PublishSettings settings = page->Settings();
    EXPECT_EQ(settings.type, PublishType::Plain);
    // The settings handed to the publish run carry the same number as the project.
    EXPECT_EQ(settings.plainFormat, 7);
}

TEST_F(PublishDialogTest, TheLocationMustBeSet)
{
    // Must come before OpenSheet, as the page takes its location from the project when it is
    // built.
    project.SetPublishLocation(QString());
    OpenSheet();
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    EXPECT_EQ(prompt.Texts(), QStringList{CPublishPage::kNoLocation});
    EXPECT_TRUE(sheet->isVisible());

    // The chooser's path has no slash at its end; the page adds one, so "/x/work" is shown as
    // "/x/work/".
    SetFolderChooser([this](QWidget *, const QString &) { return work.path(); });
    QTest::mouseClick(page->LocationButton(), Qt::LeftButton);
    EXPECT_EQ(page->LocationEdit()->text(), work.path() + QStringLiteral("/"));
    // A folder that does not exist is not taken.
    SetFolderChooser([this](QWidget *, const QString &) { return work.path() + QStringLiteral("/gone"); });
    QTest::mouseClick(page->LocationButton(), Qt::LeftButton);
    // The earlier choice stays when the new one is refused.
    EXPECT_EQ(page->LocationEdit()->text(), work.path() + QStringLiteral("/"));

    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(project.PublishLocation(), work.path() + QStringLiteral("/"));
}

TEST_F(PublishDialogTest, ATypedLocationIsTheOneUsed)
{
    // The first path is absolute, names a folder that does not exist yet, and only gains its
    // closing slash. The second loses its outer spaces and, being relative, is placed under the
    // folder of the album file: "  Book/Web/ " becomes that folder followed by "/Book/Web/".
    const struct {
        QString typed;
        QString used;
    } cases[] = {
        {work.path() + QStringLiteral("/typed"), work.path() + QStringLiteral("/typed/")},
        {QStringLiteral("  Book/Web/ "), QFileInfo(project.ProjectFile()).absolutePath() + QStringLiteral("/Book/Web/")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.typed));
        // A new sheet for each round, as the OK below closes it. The second round therefore starts
        // with the first round's location in the field.
        OpenSheet();
        // The field already shows the project's location, which has to go before typing or the two
        // would run together.
        page->LocationEdit()->selectAll();
        QTest::keyClick(page->LocationEdit(), Qt::Key_Delete);
        QTest::keyClicks(page->LocationEdit(), c.typed);
        // The path is already completed when the settings are read, before OK stores it.
        EXPECT_EQ(page->Settings().location, c.used);
        QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(project.PublishLocation(), c.used);
    }
}

TEST_F(PublishDialogTest, TheTitleAndAutoOpenAreRememberedWithTheAlbum)
{
    OpenSheet();
    // A book turns left to right with sharp zoom images unless asked.
    EXPECT_FALSE(page->RightToLeftBox()->isChecked());
    EXPECT_TRUE(page->LargeImagesBox()->isChecked());
    // With the old title selected, the first key typed replaces it.
    page->TitleEdit()->selectAll();
    QTest::keyClicks(page->TitleEdit(), QStringLiteral("Our summer"));
    // A click toggles the box, and it starts checked, so this turns auto open off. The two clicks
    // further down likewise reverse the defaults checked above.
    QTest::mouseClick(page->AutoOpenBox(), Qt::LeftButton);
    ASSERT_FALSE(page->AutoOpenBox()->isChecked());
    QTest::mouseClick(page->RightToLeftBox(), Qt::LeftButton);
    QTest::mouseClick(page->LargeImagesBox(), Qt::LeftButton);
    const PublishSettings chosen = page->Settings();
    EXPECT_TRUE(chosen.rightToLeft);
    EXPECT_FALSE(chosen.largeImages);
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    ASSERT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(project.PublishTitle(), QStringLiteral("Our summer"));
    EXPECT_FALSE(project.PublishAutoOpen());
    EXPECT_TRUE(project.PublishRightToLeft());
    EXPECT_FALSE(project.PublishLargeImages());

    // The next publish starts from them, also after the album was saved and
    // opened again.
    CPlainPhotoList photos;
    // These locals hide the fixture's members of the same names. Save and Open work on the new
    // collections here, which is enough because only the publish choices are compared afterwards.
    CPlainPageOwner owner;
    CPageCollection pages(&owner);
    ASSERT_TRUE(project.Save(&photos, &pages));
    // A copy of the path, taken before Open replaces the project's state.
    const QString file = project.ProjectFile();
    ASSERT_TRUE(project.Open(&pages, file, &photos));
    // The sheet from before the save still holds the typed values, so only a new one can show what
    // came back from the file.
    OpenSheet();
    EXPECT_EQ(page->TitleEdit()->text(), QStringLiteral("Our summer"));
    EXPECT_FALSE(page->AutoOpenBox()->isChecked());
    EXPECT_TRUE(page->RightToLeftBox()->isChecked());
    EXPECT_FALSE(page->LargeImagesBox()->isChecked());
    // Only an HTML book has sharp zoom images; no loose image has a direction.
    QTest::mouseClick(page->TypeButton(PublishType::Exe), Qt::LeftButton);
    // An EXE keeps the reading direction but not the sharp images; PLAIN, checked next, loses the
    // direction as well.
    EXPECT_FALSE(page->LargeImagesBox()->isEnabled());
    EXPECT_TRUE(page->RightToLeftBox()->isEnabled());
    QTest::mouseClick(page->TypeButton(PublishType::Plain), Qt::LeftButton);
    EXPECT_FALSE(page->RightToLeftBox()->isEnabled());
}

TEST_F(PublishDialogTest, PdfTakesAResolutionAndBleedRememberedWithTheAlbum)
{
    OpenSheet();
    EXPECT_EQ(page->TypeButton(PublishType::Pdf)->text(), QStringLiteral("PDF"));
    EXPECT_FALSE(page->DpiBox()->isEnabled()) << "only a PDF has a resolution";
    QTest::mouseClick(page->TypeButton(PublishType::Pdf), Qt::LeftButton);
    EXPECT_EQ(page->OutputType(), PublishType::Pdf);
    EXPECT_TRUE(page->DpiBox()->isEnabled());
    EXPECT_TRUE(page->BleedBox()->isEnabled());
    // Title, image format and direction do not apply to a PDF, so choosing it turns these off
    // while resolution and bleed come on.
    EXPECT_FALSE(page->TitleEdit()->isEnabled());
    EXPECT_FALSE(page->FormatBox()->isEnabled());
    EXPECT_FALSE(page->RightToLeftBox()->isEnabled());
    // The defaults of an album that has stored neither value: 300 and no bleed.
    EXPECT_EQ(page->DpiBox()->value(), 300);
    EXPECT_EQ(page->BleedBox()->value(), 0.0);
    EXPECT_EQ(page->DpiBox()->accessibleName(), QStringLiteral("Resolution"));
    EXPECT_EQ(page->BleedBox()->accessibleName(), QStringLiteral("Bleed"));

    // Typed as a user types them, out-of-range values held to the range.
    page->DpiBox()->setFocus();
    // Without the selection the digits would be added to the 300 already there instead of
    // replacing it.
    page->DpiBox()->selectAll();
    QTest::keyClicks(page->DpiBox(), QStringLiteral("150"));
    page->BleedBox()->setFocus();
    page->BleedBox()->selectAll();
    QTest::keyClicks(page->BleedBox(), QStringLiteral("3"));
    dialogs_test::SaveScreenshot(sheet.get(), QStringLiteral("publish_setting_pdf.png"));
    const PublishSettings chosen = page->Settings();
    EXPECT_EQ(chosen.type, PublishType::Pdf);
    EXPECT_EQ(chosen.pdfDpi, 150);
    EXPECT_DOUBLE_EQ(chosen.pdfBleedMm, 3.0);
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    ASSERT_EQ(sheet->result(), QDialog::Accepted);
    // The project keeps the type as a plain int, hence the cast.
    EXPECT_EQ(project.PublishType(), int(PublishType::Pdf));
    EXPECT_EQ(project.PublishDpi(), 150);
    EXPECT_DOUBLE_EQ(project.PublishBleedMm(), 3.0);

    // Saved and opened again, the sheet starts where it was left.
    ASSERT_TRUE(project.Save(&photos, &pages));
    const QString file = project.ProjectFile();
    ASSERT_TRUE(project.Open(&pages, file, &photos));
    OpenSheet();
    // The restored type must also bring its options to life: the resolution box is enabled here
    // without any click on PDF.
    EXPECT_TRUE(page->TypeButton(PublishType::Pdf)->isChecked());
    EXPECT_TRUE(page->DpiBox()->isEnabled());
    EXPECT_EQ(page->DpiBox()->value(), 150);
    EXPECT_DOUBLE_EQ(page->BleedBox()->value(), 3.0);
}

TEST_F(PublishDialogTest, PublishesAPdfThroughTheSheetAndTheProgressDialog)
{
    const QString out = work.path() + QStringLiteral("/out/");
    // The folder has to exist, because the page does not take a chosen folder that is missing.
    QDir().mkpath(out);
    // Registered ahead of PublishFromWindow, which blocks in the modal sheet; the clicks then
    // happen from inside that call.
    const auto answer = dialogs_test::WhenModal<CPropertySheet>([&](CPropertySheet *modal) {
        auto *publish = qobject_cast<CPublishPage *>(modal->Page(0));
        ASSERT_NE(publish, nullptr);
        QTest::mouseClick(publish->TypeButton(PublishType::Pdf), Qt::LeftButton);
        // Set before the click on the location button, which would otherwise bring up a real
        // folder dialog.
        SetFolderChooser([&](QWidget *, const QString &) { return out; });
        QTest::mouseClick(publish->LocationButton(), Qt::LeftButton);
        QTest::mouseClick(modal->OkButton(), Qt::LeftButton);
    });
    const PublishOutcome outcome = PublishFromWindow(nullptr, project, pages);
    QApplication::processEvents();
    EXPECT_TRUE(outcome.complete) << outcome.error.toStdString();
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();
    const QString pdf = out + QStringLiteral("PDF/Album.pdf");
    // Hidden files are listed too, so a partly written file left beside the finished PDF would
    // fail the test.
    EXPECT_EQ(QDir(out + QStringLiteral("PDF")).entryList(QDir::Files | QDir::Hidden), QStringList{"Album.pdf"});
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every PDF file begins with these five bytes, so this tells a real document from an empty or
    // foreign file.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // The box was not touched, so auto open is on by default, and the opener gets the full path of
    // the file.
    EXPECT_EQ(opener.opened, QStringList{pdf}) << "Auto open shows the PDF";
    EXPECT_EQ(project.PublishType(), int(PublishType::Pdf));
}

TEST_F(PublishDialogTest, MusicChoice)
{
    OpenSheet();
    // One chosen file is shown with its full path.
    CPublishPage::SetMusicChooser([](QWidget *) {
        return QStringList{QStringLiteral("/music/song.mp3")};
    });
    QTest::mouseClick(page->SoundButton(), Qt::LeftButton);
    EXPECT_EQ(page->SoundEdit()->text(), QStringLiteral("/music/song.mp3"));
    // Two files at once name their folder.
    CPublishPage::SetMusicChooser([](QWidget *) {
        return QStringList{QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3")};
    });
    QTest::mouseClick(page->SoundButton(), Qt::LeftButton);
    EXPECT_EQ(page->SoundEdit()->text(), QStringLiteral("/music"));
    // An empty list is what a cancelled dialog gives; the earlier choice must survive it.
    CPublishPage::SetMusicChooser([](QWidget *) { return QStringList(); });
    QTest::mouseClick(page->SoundButton(), Qt::LeftButton);
    EXPECT_EQ(page->SoundEdit()->text(), QStringLiteral("/music"));
    EXPECT_EQ(page->Settings().backgroundSound, QStringLiteral("/music"));
}

TEST_F(PublishDialogTest, TheMusicDialogOffersMp3Files)
{
    // No music chooser is set in this test, so the click further down brings up the real file
    // dialog.
    OpenSheet();
    const QString song = work.path() + QStringLiteral("/song.mp3");
    // Creates an empty file; the temporary QFile closes it at the end of the statement. The dialog
    // accepts existing files only, so the song must be there.
    QFile(song).open(QIODevice::WriteOnly);
    const auto answer = dialogs_test::WhenModal<QFileDialog>([&](QFileDialog *chooser) {
        EXPECT_EQ(chooser->nameFilters(), QStringList{CPublishPage::kMusicFilter});
        EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFiles);
        // Typed as a user types it: selectFile leaves nothing chosen while
        // the folder's listing is still being read, and accept then only
        // opens the folder.
        auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(song);
        // Called by name through the meta-object, because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(page->SoundButton(), Qt::LeftButton);
    EXPECT_EQ(page->SoundEdit()->text(), song);
}

TEST_F(PublishDialogTest, PublishesHtmlThroughTheSheetAndTheProgressDialog)
{
    // The HTML viewer files are made with this library, so stop early with a clear hint if it has
    // not been built.
    ASSERT_TRUE(QFile::exists(kLibrary)) << "build the tessary target first";
    const QString out = work.path() + QStringLiteral("/out/");
    QDir().mkpath(out);
    const auto answer = dialogs_test::WhenModal<CPropertySheet>([&](CPropertySheet *modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Publish Setting"));
        auto *publish = qobject_cast<CPublishPage *>(modal->Page(0));
        ASSERT_NE(publish, nullptr);
        publish->TitleEdit()->setText(QStringLiteral("Our Trip"));
        // Opaque red: the top byte is opacity and the rest is the colour, which the page must
        // carry as "#ff0000".
        publish->BackColourPicker()->SetColour(0xFFFF0000);
        SetFolderChooser([&](QWidget *, const QString &) { return out; });
        QTest::mouseClick(publish->LocationButton(), Qt::LeftButton);
        QTest::mouseClick(modal->OkButton(), Qt::LeftButton);
    });
    const PublishOutcome outcome = PublishFromWindow(nullptr, project, pages);
    QApplication::processEvents();
    EXPECT_TRUE(outcome.rendered);
    EXPECT_TRUE(outcome.complete) << outcome.error.toStdString();
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();
    for (const char *file : {"HTML/Images/1.jpg", "HTML/Images/2.jpg", "HTML/setting.xml",
                             "HTML/index.html", "HTML/main.swf", "HTML/book.html"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(QFile::exists(out + QLatin1String(file)));
    }
    QFile settings(out + QStringLiteral("HTML/setting.xml"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // The title typed into the sheet travels through the settings into this file.
    EXPECT_TRUE(settings.readAll().contains("Our Trip"));
    QFile index(out + QStringLiteral("HTML/index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // Lowered first, so the case of the hex digits does not matter.
    EXPECT_TRUE(index.readAll().toLower().contains("#ff0000"));
    // Both index.html and book.html are written, but the one to be shown is book.html.
    EXPECT_EQ(opener.opened, QStringList{out + QStringLiteral("HTML/book.html")});
    EXPECT_EQ(project.PublishLocation(), out);
    EXPECT_EQ(project.PublishImageFormat(), 3);
}

TEST_F(PublishDialogTest, CancellingTheSheetPublishesNothing)
{
    // Taken before the run and compared by name afterwards, so any file or folder added by a
    // cancelled run would show up.
    const QStringList before = QDir(project.PublishLocation()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    const auto answer = dialogs_test::WhenModal<CPropertySheet>([](CPropertySheet *modal) { modal->reject(); });
    const PublishOutcome outcome = PublishFromWindow(nullptr, project, pages);
    // Cancelling ends the run before any page is rendered, and is not reported as an error.
    EXPECT_FALSE(outcome.rendered);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(QDir(project.PublishLocation()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
}

TEST_F(PublishDialogTest, ABookThatCannotBeMadeIsTold)
{
    // Without the viewer library neither an EXE nor the HTML viewer files
    // can be made: the window says so, and shows nothing.
    WindowPublishSeams seams;
    seams.opener = &opener;
    // The folder in this path does not exist, so loading the library has to fail.
    seams.libraryPath = work.path() + QStringLiteral("/missing/libtessary.so");
    seams.tempFolder = temp.path();
    // Replaces the seams from SetUp as a whole, which is why the opener and temporary folder are
    // given again above.
    SetWindowPublishSeams(seams);
    for (PublishType type : {PublishType::Exe, PublishType::Html}) {
        SCOPED_TRACE(int(type));
        prompt.messages.clear();
        PublishSettings settings;
        settings.type = type;
        settings.location = project.PublishLocation();
        // Starts with ready settings and no sheet, so no modal callback is needed here.
        const PublishOutcome outcome = RunWindowPublish(nullptr, project, pages, settings);
        // The pages are rendered before the library is needed, so rendered is true although the
        // run as a whole fails.
        EXPECT_TRUE(outcome.rendered);
        EXPECT_FALSE(outcome.complete);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, QStringLiteral("Publish failed!\n") + outcome.error);
        // The error names the library file, so the user can tell what is absent.
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("libtessary.so"))) << qPrintable(outcome.error);
        EXPECT_FALSE(QFile::exists(project.PublishLocation() + QStringLiteral("Orvane.exe")));
        EXPECT_FALSE(QFile::exists(project.PublishLocation() + QStringLiteral("HTML/book.html")));
        // Auto open is still on, but a failed run has nothing to show.
        EXPECT_TRUE(opener.opened.isEmpty());
        // Nothing of the run is left in the temporary folder.
        EXPECT_TRUE(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}

} // namespace
