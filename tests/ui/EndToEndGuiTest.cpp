// A new user's first album, in the real main window with the real dialogs:
// New project, add photos, add pages, drop photos into the panels, pan one,
// turn one, adjust one, add a text note, save, close, open it again, and
// publish it as HTML and as EXE. Each step is checked where the user would
// see it: in the project, on disk and in the published images.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "app/AppStartup.h"
#include "app/CApplicationConfig.h"
#include "app/CKestrineProject.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/CWText.h"
#include "publish/IResultOpener.h"
#include "tests/support/Wait.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/controls/CDUIToolbar.h"
#include "ui/controls/CImageButton.h"
#include "ui/dialogs/CImageEditorPage.h"
#include "ui/dialogs/CNewProjectDialog.h"
#include "ui/dialogs/CNumberEdit.h"
#include "ui/dialogs/CPageText.h"
#include "ui/dialogs/CPagePreset.h"
#include "ui/dialogs/CPropertySheet.h"
#include "ui/dialogs/CPublishPage.h"
#include "ui/dialogs/CTrackbarCtrl.h"
#include "ui/dialogs/DialogHooks.h"
#include "ui/dialogs/FolderPicker.h"
#include "ui/dialogs/PublishFromWindow.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"
#include "WaitDialogTestSupport.h"

using namespace mainwin;

namespace {

const QString kLibrary = QStringLiteral(PAGORA_BIN_DIR "/libtessary.so");

class CRecordingOpener final : public IResultOpener {
public:
    void OpenResult(const QString &open, const QString &) override { opened.append(open); }
    QStringList opened;
};

// What a panel looked like before the window was closed.
struct PanelState {
    QString photo;
    FloatRect source;
    bool adjusted = false;
    float hue = 0;
};

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs_test::EnsureApplication();
        ASSERT_TRUE(work.isValid() && temp.isValid());
        FreeApplicationConfig();
        StartupOptions options;
        options.registerFileAssociation = false;
        options.configPath = QStringLiteral(PAGORA_BIN_DIR "/Config/App.config");
        ASSERT_TRUE(StartApplication(options)) << "build the pagora_config target first";
        dialogs_test::LoadSkinModule();
        ASSERT_TRUE(QFile::exists(kLibrary)) << "build the tessary target first";
        WindowPublishSeams seams;
        seams.opener = &opener;
        seams.libraryPath = kLibrary;
        seams.tempFolder = temp.path();
        SetWindowPublishSeams(seams);
    }

    void TearDown() override
    {
        window.reset();
        SetWindowPublishSeams({});
        SetFolderChooser(nullptr);
        CWText::SetPropertiesEditor(nullptr);
        ShutdownApplication();
    }

    // Photos far wider than any panel, so every one can be panned sideways;
    // each has its own colour.
    QStringList WritePhotos()
    {
        const QRgb colours[] = {0xFF30C030, 0xFF808080, 0xFFC03030, 0xFFC0C030, 0xFF3030C0};
        QStringList paths;
        for (int i = 0; i < 5; ++i) {
            QImage image(1200, 400, QImage::Format_RGB32);
            image.fill(colours[i]);
            // A lighter stripe on the left third shows where the crop is.
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 400; ++x)
                    image.setPixel(x, y, QColor::fromRgb(colours[i]).lighter(160).rgb());
            const QString path = work.path() + QStringLiteral("/camera/IMG_%1.jpg").arg(i + 1);
            QDir().mkpath(QFileInfo(path).absolutePath());
            EXPECT_TRUE(image.save(path, "JPEG", 95));
            paths.append(path);
        }
        return paths;
    }

    void OpenWindow()
    {
        window = std::make_unique<CManiDialog>(run.get());
        InstallWindowDialogs(*window);
        window->FileChoosers().photoFiles = [this](QWidget *, const QString &) { return photos; };
        window->FileChoosers().openProjectFile = [this](QWidget *) { return projectFile; };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        Settle();
    }

    // Lets the work a command queued run: the idle pass, posted updates.
    static void Settle() { ASSERT_TRUE(test_wait::RunQueuedWork()); }

    void ClickToolbar(CDUIToolbar *bar, unsigned id)
    {
        const QRect button = bar->ButtonRect(id);
        ASSERT_FALSE(button.isEmpty()) << id;
        ASSERT_TRUE(bar->IsButtonEnabled(id)) << id;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, button.center());
        Settle();
    }

    CImageViewWnd *Canvas() const { return window->Canvas(); }
    CPageItem *Page() const { return window->CurrentPage(); }

    // The centre of a panel of the current page, in canvas coordinates.
    QPoint PanelCentre(int index) const
    {
        const CPageItem *page = Page();
        const CPhotoPanel *panel = page->Layout().PanelAt(index);
        const FloatRect rect = panel->PanelRect(page->FrameSize(), page->PannelMargin(),
                                                page->PageWidth(), page->PageHeight());
        const QSize canvas = Canvas()->ClientSize();
        return QPoint(int((rect.x + rect.width / 2) * canvas.width() / page->PageWidth()),
                      int((rect.y + rect.height / 2) * canvas.height() / page->PageHeight()));
    }

    void DropPhoto(int photo, int panel)
    {
        window->PhotoList()->SetCurSel(photo);
        std::unique_ptr<QMimeData> data(window->PhotoList()->CreateDragData());
        ASSERT_TRUE(data);
        ASSERT_TRUE(Canvas()->DropAt(data.get(), PanelCentre(panel)));
        Settle();
    }

    void ClickCanvas(const QPoint &point)
    {
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, point);
        Settle();
    }

    std::vector<PanelState> PanelsOf(const CPageItem *page) const
    {
        std::vector<PanelState> states;
        for (const auto &panel : page->Layout().Panels())
            states.push_back({panel->PhotoPath(), panel->SourcePart(), panel->IsAdjusted(), panel->Hue()});
        return states;
    }

    void Publish(PublishType type, const QString &out)
    {
        SetFolderChooser([out](QWidget *, const QString &) { return out; });
        const auto publishSheet = dialogs_test::WhenModal<CPropertySheet>([type](CPropertySheet *sheet) {
            auto *page = qobject_cast<CPublishPage *>(sheet->Page(0));
            ASSERT_NE(page, nullptr);
            QTest::mouseClick(page->LocationButton(), Qt::LeftButton);
            page->AutoOpenBox()->setChecked(false);
            QTest::mouseClick(page->TypeButton(type), Qt::LeftButton);
            QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
        });
        ClickToolbar(window->MainToolbar(), ID_TB_PUBLISH);
    }

    QTemporaryDir work;
    QTemporaryDir temp;
    // One project object per run of the program, as in the program.
    std::unique_ptr<CKestrineProject> run = std::make_unique<CKestrineProject>();
    CKestrineProject &Project() { return *run; }
    CRecordingPrompt prompt;
    CRecordingOpener opener;
    std::unique_ptr<CManiDialog> window;
    QStringList photos;
    QString projectFile;
};

TEST_F(EndToEndTest, ANewUsersFirstAlbum)
{
    photos = WritePhotos();
    OpenWindow();

    // New project: 800 x 600 pixels, a named album in a folder of its own.
    const QString albums = work.path() + QStringLiteral("/albums");
    const auto newProject = dialogs_test::WhenModal<CNewProjectDialog>([&](CNewProjectDialog *dialog) {
        QApplication::processEvents();
        dialog->NameEdit()->setText(QStringLiteral("Summer"));
        dialog->LocationEdit()->setText(albums);
        dialog->PresetBox()->setCurrentIndex(dialog->PresetBox()->findData(CPagePreset::kCustom));
        QApplication::processEvents();
        dialog->WidthEdit()->SetValue(800);
        dialog->HeightEdit()->SetValue(600);
        dialog->FrameBox()->setValue(10);
        dialogs_test::SaveScreenshot(dialog, QStringLiteral("end_to_end_new_project.png"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    ClickToolbar(window->MainToolbar(), ID_TB_NEW);
    ASSERT_TRUE(Project().IsOpen()) << prompt.Texts().join('|').toStdString();
    projectFile = albums + QStringLiteral("/Summer/Summer.kst");
    EXPECT_EQ(Project().ProjectFile(), projectFile);
    EXPECT_EQ(Project().PageWidth(), 800);
    EXPECT_EQ(Project().PageHeight(), 600);
    // Not saved yet: the title says so.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zintu Pagora - Summer*"));

    // Photos: imported into the project.
    QTest::mouseClick(window->Button(IDC_ADD_IMAGE), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->IsImporting(); }, 20000));
    Settle();
    ASSERT_EQ(window->PhotoList()->GetCount(), 5);
    for (const QString &photo : window->PhotoList()->GetTexts())
        EXPECT_TRUE(photo.startsWith(Project().PhotosFolder())) << photo.toStdString();
    EXPECT_EQ(Project().PageWidth(), 800); // a typed size is kept

    // Two pages.
    QTest::mouseClick(window->Button(IDC_ADD_PAGE), Qt::LeftButton);
    Settle();
    QTest::mouseClick(window->Button(IDC_ADD_PAGE), Qt::LeftButton);
    Settle();
    ASSERT_EQ(window->PageList()->GetCount(), 2);

    // Photos into both panels of each page.
    window->PageList()->SetCurSel(0);
    Settle();
    ASSERT_GE(Page()->Layout().PanelCount(), 2);
    DropPhoto(0, 0);
    DropPhoto(1, 1);
    window->PageList()->SetCurSel(1);
    Settle();
    DropPhoto(2, 0);
    DropPhoto(3, 1);
    EXPECT_TRUE(Page()->Layout().PanelAt(1)->HasPhoto());
    window->PageList()->SetCurSel(0);
    Settle();
    EXPECT_TRUE(Page()->Layout().PanelAt(0)->HasPhoto());

    // Pan panel 0 of page 1: press on it, drag up and to the left, let go.
    // The photo moves along the one direction its crop leaves free.
    const FloatRect unpanned = Page()->Layout().PanelAt(0)->SourcePart();
    ASSERT_TRUE(Page()->Layout().PanelAt(0)->IsSourceCalced());
    const QPoint pan = PanelCentre(0);
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, pan);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(Canvas(), pan - QPoint(10 * step, 10 * step));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, pan - QPoint(40, 40));
    Settle();
    const FloatRect panned = Page()->Layout().PanelAt(0)->SourcePart();
    EXPECT_TRUE(panned.x != unpanned.x || panned.y != unpanned.y);
    EXPECT_EQ(panned.width, unpanned.width);

    // Turn panel 1's photo clockwise: the file itself turns (only it shows it).
    ClickCanvas(PanelCentre(1));
    ASSERT_EQ(Page()->SelectedPanel(), Page()->Layout().PanelAt(1));
    const QString turned = Page()->Layout().PanelAt(1)->PhotoPath();
    ClickToolbar(window->CanvasToolbar(), ID_TB_ROTATE_RIGHT);
    EXPECT_EQ(QImageReader(turned).size(), QSize(400, 1200));
    const std::vector<PanelState> firstBefore = PanelsOf(Page());

    // Adjust the red photo of page 2: the hue all the way up, then OK.
    window->PageList()->SetCurSel(1);
    Settle();
    ClickCanvas(PanelCentre(0));
    ASSERT_EQ(Page()->SelectedPanel(), Page()->Layout().PanelAt(0));
    const auto imageSheet = dialogs_test::WhenModal<CPropertySheet>([](CPropertySheet *sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Image Setting"));
        auto *editor = qobject_cast<CImageEditorPage *>(sheet->Page(0));
        ASSERT_NE(editor, nullptr);
        editor->Hue()->setFocus();
        QTest::keyClick(editor->Hue(), Qt::Key_End);
        dialogs_test::SaveScreenshot(sheet, QStringLiteral("end_to_end_image_setting.png"));
        QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    });
    ClickToolbar(window->CanvasToolbar(), ID_TB_BRIGHTNESS);
    EXPECT_TRUE(Page()->Layout().PanelAt(0)->IsAdjusted());
    EXPECT_FLOAT_EQ(Page()->Layout().PanelAt(0)->Hue(), 45);
    const QPoint adjustedCentre = PanelCentre(0);

    // A text note near the top left, then its "Text" sheet.
    ClickToolbar(window->CanvasToolbar(), ID_TB_TEXT);
    const QPoint note(30, 20);
    ClickCanvas(note);
    ASSERT_EQ(Page()->Widgets().Count(), 1);
    const auto textSheet = dialogs_test::WhenModal<CPropertySheet>([](CPropertySheet *sheet) {
        auto *text = qobject_cast<CPageText *>(sheet->Page(0));
        ASSERT_NE(text, nullptr);
        text->TextBox()->setPlainText(QStringLiteral("Our summer"));
        QTest::mouseClick(text->BoldButton(), Qt::LeftButton);
        QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    });
    // The sheet comes from the note's context menu (a double click edits
    // the text in place).
    ClickCanvas(note + QPoint(8, 8));
    Canvas()->OnCommand(CPageItem::kCommandProperties);
    Settle();
    auto *written = dynamic_cast<CWText *>(Page()->Widgets().At(0));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->Text(), QStringLiteral("Our summer"));
    EXPECT_TRUE(written->IsBold());
    dialogs_test::SaveScreenshot(window.get(), QStringLiteral("end_to_end_window.png"));

    // Save and close.
    const std::vector<PanelState> secondBefore = PanelsOf(Page());
    ClickToolbar(window->MainToolbar(), ID_TB_SAVE);
    ASSERT_TRUE(QFile::exists(projectFile));
    window->OnCommand(ID_APP_EXIT);
    window.reset();
    run = std::make_unique<CKestrineProject>();
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();

    // Open it again: the pages, photos, pan, turn, adjustment and note are back.
    OpenWindow();
    ClickToolbar(window->MainToolbar(), ID_TB_OPEN);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->IsBusy(); }, 20000));
    Settle();
    ASSERT_EQ(window->PageList()->GetCount(), 2);
    EXPECT_EQ(window->PhotoList()->GetCount(), 5);
    const auto same = [](const std::vector<PanelState> &after, const std::vector<PanelState> &before) {
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(after[i].photo, before[i].photo);
            // The project file keeps six significant digits.
            EXPECT_NEAR(after[i].source.x, before[i].source.x, 0.01);
            EXPECT_NEAR(after[i].source.y, before[i].source.y, 0.01);
            EXPECT_EQ(after[i].adjusted, before[i].adjusted);
            EXPECT_FLOAT_EQ(after[i].hue, before[i].hue);
        }
    };
    window->PageList()->SetCurSel(0);
    Settle();
    same(PanelsOf(Page()), firstBefore);
    window->PageList()->SetCurSel(1);
    Settle();
    same(PanelsOf(Page()), secondBefore);
    ASSERT_EQ(Page()->Widgets().Count(), 1);
    auto *reread = dynamic_cast<CWText *>(Page()->Widgets().At(0));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Text(), QStringLiteral("Our summer"));

    // Publish as HTML.
    const QString out = work.path() + QStringLiteral("/web/");
    QDir().mkpath(out);
    Publish(PublishType::Html, out);
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();
    for (const char *file : {"HTML/Images/1.jpg", "HTML/Images/2.jpg", "HTML/setting.xml",
                             "HTML/index.html", "HTML/main.swf", "HTML/book.html"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(QFile::exists(out + QLatin1String(file)));
    }
    const QImage first(out + QStringLiteral("HTML/Images/1.jpg"));
    EXPECT_EQ(first.size(), QSize(800, 600));
    const QImage second(out + QStringLiteral("HTML/Images/2.jpg"));
    ASSERT_EQ(second.size(), QSize(800, 600));
    // The adjusted red photo is drawn with its hue turned half way round.
    const QPoint adjusted(adjustedCentre.x() * 800 / Canvas()->width(),
                          adjustedCentre.y() * 600 / Canvas()->height());
    const QColor shifted = second.pixelColor(adjusted);
    EXPECT_GT(shifted.green() + shifted.blue(), 2 * shifted.red()) << shifted.name().toStdString();
    // The note's red text is on its page where it was placed, without the
    // dotted outline or grips of the screen.
    const QRect noteRect = reread->GetRect().ToQRect();
    const QRect notePage(noteRect.left() * 800 / Canvas()->width(), noteRect.top() * 600 / Canvas()->height(),
                         noteRect.width() * 800 / Canvas()->width(), noteRect.height() * 600 / Canvas()->height());
    int red = 0;
    for (int y = notePage.top(); y <= notePage.bottom(); ++y) {
        for (int x = notePage.left(); x <= notePage.right(); ++x) {
            const QColor c = second.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    }
    EXPECT_GT(red, 30);

    // Publish as EXE: one Windows program in the location, nothing left behind.
    Publish(PublishType::Exe, out);
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.Texts().join('|').toStdString();
    QFile exe(out + QStringLiteral("Orvane.exe"));
    ASSERT_TRUE(exe.open(QIODevice::ReadOnly));
    EXPECT_EQ(exe.read(2), QByteArray("MZ"));
    EXPECT_GT(exe.size(), 1000);
    // Auto open was off: only the EXE's folder is shown, as it always is.
    EXPECT_EQ(opener.opened, QStringList{out});
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
