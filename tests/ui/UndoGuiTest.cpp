// The album's undo history in the main window: every kind of edit is one
// step named in the Edit menu; undo puts the album back as it was before
// (the saved project file, the page images, the files of the project) and
// redo as it was after; deleted files come back; the title carries a "*"
// while there are unsaved changes; the keys work wherever the focus is.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/FloatRect.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CAlbumHistory.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPageThumbnailCache.h"
#include "page/CPhotoPanel.h"
#include "page/CWText.h"
#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/canvas/CNoteEditor.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/lists/DragFormats.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"
#include "ui/menus/CLayoutMenu.h"

using namespace mainwin;
using namespace mainwin_test;

namespace {

// The album as a user could tell it apart: the project file (without which
// page is shown and whether its snapshot is current), every page rendered
// at page size, and the files of the project's photo and page folders.
struct Album {
    // Text of the saved file, decoded from UTF-16, with the attributes cut out that Snapshot()
    // treats as volatile.
    QString projectFile;
    // In the order of the page list, so moving a page makes two albums differ even though the set
    // of pages is the same.
    std::vector<QImage> pages;
    QStringList files; // relative path and content hash

    // Exact comparison: QImage compares size and pixels, so one changed pixel on one page makes
    // the albums unequal. The files are compared as sorted lists, which is why Snapshot() sorts
    // them.
    bool operator==(const Album &other) const
    {
        return projectFile == other.projectFile && pages == other.pages && files == other.files;
    }
};

// GoogleTest prints both albums with this when a comparison fails. Only the number of pages is
// written, so a failure whose printed texts are identical means that the rendered pixels differ.
std::ostream &operator<<(std::ostream &out, const Album &album)
{
    return out << album.projectFile.toStdString() << "\n" << album.pages.size() << " pages\n"
               << album.files.join(QLatin1Char('\n')).toStdString();
}

// Finds the command id that stands for a layout by trying each id of the menu's range, both ends
// included. The result is 0 when no entry has this layout, so callers can test for 0 before they
// send the command.
int MenuIdOfLayout(quint32 layoutId)
{
    // Called for its side effect as well as its result: before the menu exists, the search below
    // would have no numbering to go by.
    if (!CLayoutMenu::Instance()) // builds the menu and its numbering
        return 0;
    for (int id = CLayoutMenu::kFirstCommandId; id <= kLastLayoutCommand; ++id) {
        const CLayout *layout = LayoutFromMenuId(id);
        if (layout && layout->Id() == layoutId)
            return id;
    }
    return 0;
}

class UndoGuiTest : public ::testing::Test {
public:
    // Public: the table of edits drives the fixture from lambdas.
    void SetUp() override
    {
        controls_test::EnsureApplication();
        ASSERT_TRUE(LoadTestConfiguration());
        controls_test::LoadSkin();
        ASSERT_TRUE(m_temp.isValid());
    }
    void TearDown() override
    {
        // The window goes first, since it was built on the project and must not outlive the
        // application's shutdown. The text editor hook is static and would otherwise carry one
        // test's lambda into the next.
        m_window.reset();
        CWText::SetPropertiesEditor(nullptr);
        ShutdownApplication();
    }

    // A fatal assertion in here leaves only Settle(), not the caller. The failure stays recorded,
    // and the tests look for it with HasFatalFailure() where going on would make no sense.
    static void Settle() { ASSERT_TRUE(test_wait::RunQueuedWork()); }

    CManiDialog &Window() { return *m_window; }
    CKestrineProject &Project() { return CKestrineProject::Instance(); }
    // Asked of the window at each call, so it follows the selection in the page list and any page
    // object that undo puts in place of an old one. Don't hold the pointer across an undo or redo.
    CPageItem *Page() { return m_window->CurrentPage(); }
    CImageViewWnd *Canvas() { return m_window->Canvas(); }

    // A new album with four photos and two pages of two panels, three of
    // them filled, and a text note on the first page.
    void MakeAlbum()
    {
        // The assertions in this function return only from it, so each test checks
        // HasFatalFailure() straight after the call. Otherwise it would go on with a half-built
        // album or no window at all.
        m_window = std::make_unique<CManiDialog>(&Project());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_EVENTUALLY_TRUE(m_window->IsPlaced());
        // Takes the place of the chooser dialog, which would block the test. The project is
        // created inside the temporary folder, and its name "Trip" is what the title test expects
        // to read in the window title.
        m_window->FileChoosers().newProject = [this](QWidget *, CKestrineProject &project) {
            return project.Create(m_temp.path() + QLatin1Char('/'), QStringLiteral("Trip"));
        };
        m_window->OnCommand(ID_FILE_NEW);
        Settle();
        const QRgb colours[] = {0xFF30C030, 0xFFC03030, 0xFF3030C0, 0xFFC0C030};
        QStringList sources;
        // The sizes come out as 1200x1800 for photo 0, 300x200 for photos 1 and 3, and 200x300 for
        // photo 2. Together with the four colours this keeps swapped, turned or replaced photos
        // apart in the rendered pages.
        for (int i = 0; i < 4; ++i) {
            // The first has more pixels than its panel, so that it can be
            // zoomed in.
            QImage image(i == 0 ? QSize(1200, 1800) : i % 2 ? QSize(300, 200) : QSize(200, 300),
                         QImage::Format_RGB32);
            image.fill(colours[i]);
            // A darker quarter shows which way a photo is turned and panned.
            for (int y = 0; y < image.height() / 2; ++y)
                for (int x = 0; x < image.width() / 2; ++x)
                    image.setPixel(x, y, QColor::fromRgb(colours[i]).darker(200).rgb());
            const QString path = m_temp.path() + QStringLiteral("/camera/photo%1.png").arg(i);
            QDir().mkpath(QFileInfo(path).absolutePath());
            ASSERT_TRUE(image.save(path));
            sources.append(path);
        }
        // The list is captured by value because the chooser stays installed in the window after
        // this function has returned.
        m_window->FileChoosers().photoFiles = [sources](QWidget *, const QString &) { return sources; };
        m_window->OnCommand(ID_ADD_PHOTO);
        // The import goes on after the command has returned, so the photo count means something
        // only once it has ended.
        ASSERT_EVENTUALLY_TRUE(!m_window->IsImporting());
        ASSERT_EQ(m_window->PhotoList()->GetCount(), 4);

        const int twoPanels = MenuIdOfLayout(401);
        ASSERT_NE(twoPanels, 0) << "layout 401 is a two-panel layout of the shipped templates";
        m_window->OnCommand(twoPanels);
        // Each of the two commands adds a page of its own with this layout; the count below
        // confirms that the second didn't just change the first page.
        m_window->OnCommand(twoPanels);
        Settle();
        ASSERT_EQ(m_window->PageList()->GetCount(), 2);
        m_window->PageList()->SetCurSel(0);
        Settle();
        // The filling matters to the tests: photos 0 and 1 go to panels 0 and 1 of the first page,
        // photo 2 to panel 0 of the second. Panel 1 of the second page stays empty and photo 3 is
        // shown nowhere.
        DropPhoto(0, 0);
        DropPhoto(1, 1);
        // Inserting takes two actions: the command, then the click on the canvas that places the
        // note.
        m_window->OnInsertText();
        ClickCanvas(QPoint(30, 30));
        ASSERT_EQ(Page()->Widgets().Count(), 1);
        m_window->PageList()->SetCurSel(1);
        Settle();
        DropPhoto(2, 0);
        m_window->PageList()->SetCurSel(0);
        Settle();
        // Saved at the end so that every test starts from an album without unsaved changes. The
        // history isn't emptied by this: the steps made above can still be undone.
        ASSERT_TRUE(m_window->SaveProject(false));
    }

    QPoint PanelCentre(int panel)
    {
        // The panel's rectangle is worked out for the canvas at its present size, so the point can
        // be used directly for mouse events and drops. It refers to the page now shown; select the
        // page before asking. Fractions are cut off: x 10 and width 101 give 60.
        const FloatRect r = Page()->Layout().PanelAt(panel)->PanelRect(
            Page()->FrameSize(), Page()->PannelMargin(), Canvas()->width(), Canvas()->height());
        return QPoint(int(r.x + r.width / 2), int(r.y + r.height / 2));
    }

    void DropPhoto(int photo, int panel)
    {
        // The drag data is made from the list's current selection, so the photo is selected first.
        // Both arguments count from 0, and the drop goes to the page now shown. This changes the
        // selection in the photo list as a side effect.
        m_window->PhotoList()->SetCurSel(photo);
        std::unique_ptr<QMimeData> data(m_window->PhotoList()->CreateDragData());
        ASSERT_TRUE(Canvas()->DropAt(data.get(), PanelCentre(panel)));
        Settle();
    }

    void ClickCanvas(const QPoint &point)
    {
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, point);
        Settle();
    }

    // Taking a snapshot saves the project, so the album counts as unmodified afterwards. Don't
    // call it where the unsaved state is being tested. The checks are EXPECT_ because fatal
    // assertions can't be used in a function that returns a value.
    Album Snapshot()
    {
        Album album;
        EXPECT_TRUE(m_window->SaveProject(false));
        QFile file(Project().ProjectFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The length is counted in 16-bit units, hence half the number of bytes: 600 bytes are 300
        // units.
        album.projectFile = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                               bytes.size() / 2);
        // Which page is shown, and whether its snapshot is current, are no
        // part of what an edit changes.
        static const QRegularExpression volatileAttributes(
            QStringLiteral(R"( (Activate|UseCanvasDirectly)="[^"]*")"));
        // The pattern includes the space before the attribute, so nothing is left behind: '
        // Activate="1"' and ' Activate="0"' both vanish entirely and the texts around them compare
        // equal.
        album.projectFile.remove(volatileAttributes);
        // Pages are drawn afresh from their objects instead of read from their snapshot files, so
        // the comparison shows what the page holds now. Each image has its own page's size, which
        // makes a change of page size visible too.
        for (int i = 0; i < m_window->PageList()->GetCount(); ++i) {
            CPageItem *page = m_window->PageList()->GetPageAt(i);
            QImage image(page->PageSize(), QImage::Format_RGB32);
            CPageRenderer::RenderExport(*page, image);
            album.pages.push_back(image);
        }
        for (const QString &folder : {Project().PhotosFolder(), Project().PagesFolder()}) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // The page list's thumbnail cache comes and goes as entries
                // are drawn.
                if (path.startsWith(Project().PagesFolder() + CPageThumbnailCache::FolderName() + QLatin1Char('/')))
                    continue;
                QFile content(path);
                EXPECT_TRUE(content.open(QIODevice::ReadOnly));
                // Page snapshots are caches, redrawn at will: only their names count.
                const bool snapshot = path.startsWith(Project().PagesFolder());
                // A photo gives its path, a space and the hash of its content; a page snapshot
                // gives its path and the space alone. A page file missing after undo is therefore
                // noticed, while one redrawn with other bytes is not.
                album.files.append(QDir(Project().ProjectFolder()).relativeFilePath(path) +
                                   QLatin1Char(' ') +
                                   (snapshot ? QString()
                                             : QString::fromLatin1(QCryptographicHash::hash(
                                                   content.readAll(), QCryptographicHash::Md5).toHex())));
            }
        }
        // The directory iterator promises no order, so without sorting two equal folders could
        // give unequal lists.
        album.files.sort();
        return album;
    }

    // Queued work runs first, so that the text is read after any pending update of the menu.
    // RedoText() does the same.
    QString UndoText() { Settle(); return m_window->MenuAction(ID_EDIT_UNDO)->text(); }
    QString RedoText() { Settle(); return m_window->MenuAction(ID_EDIT_REDO)->text(); }

    // Answers the questions the program asks. An edit that needs a confirmation sets its answers
    // before it sends the command, as the question comes up while the command runs.
    CRecordingPrompt m_prompt;
    QTemporaryDir m_temp;
    std::unique_ptr<CManiDialog> m_window;
};

// Each kind of edit, made as a user makes it; undo gives the album before,
// redo the album after, and the Edit menu names the step.
TEST_F(UndoGuiTest, EveryKindOfEditIsOneStepThatUndoAndRedoTakeBackAndMakeAgain)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    // Stands in for the Text sheet: it changes the properties as a user would and returns true to
    // accept them. It is installed after MakeAlbum(), so the note in the starting album keeps its
    // own text.
    CWText::SetPropertiesEditor([](CWTextProperties &properties) {
        properties.text = QStringLiteral("Edited note");
        return true;
    });
    m_window->PropertySheets().imageSettings = [](QWidget *, CPageItem &, CPhotoPanel &panel) {
        panel.SetBrightness(40);
        panel.SetHue(20);
        return true;
    };
    m_window->PropertySheets().projectProperties = [](QWidget *, CKestrineProject &project) {
        project.SetPageWidth(900);
        project.SetBackgroundColor(0xFF102030);
        return true;
    };

    // The name serves twice: it labels failures and is the exact text expected after "Undo " and
    // "Redo " in the menu. Two entries may share a name when different actions lead to the same
    // kind of step.
    struct Edit {
        const char *name;
        std::function<void(UndoGuiTest &)> make;
    };
    const auto selectPanel = [](UndoGuiTest &t, int panel) { t.ClickCanvas(t.PanelCentre(panel)); };
    const auto note = [](UndoGuiTest &t) {
        const WidgetRect r = t.Page()->Widgets().At(0)->GetRect();
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // The entries don't build on each other. The loop below takes every edit back before the next
    // one, so each finds the album of MakeAlbum() with the first page shown, and an entry can be
    // added or moved freely if it relies on nothing else.
    const std::vector<Edit> edits = {
        {"Add Page", [](UndoGuiTest &t) { t.Window().OnCommand(ID_ADD_PAGE); }},
        {"Delete Page",
         [](UndoGuiTest &t) {
             t.Window().PageList()->SetCurSel(1);
             t.Window().OnCommand(IDC_DELETE_PAGE);
         }},
        {"Clear Pages",
         [](UndoGuiTest &t) {
             t.m_prompt.answers = {PromptAnswer::Yes};
             t.Window().OnCommand(ID_CLEAR_PAGES);
         }},
        {"Move Page",
         [](UndoGuiTest &t) {
             CPageListBox *pages = t.Window().PageList();
             pages->SetCurSel(0);
             std::unique_ptr<QMimeData> data(pages->CreateDragData());
             ASSERT_TRUE(pages->DropAt(data.get(), pages->ItemRect(1).center()));
             // Only the first page carries a note, so finding one note on the page at index 1
             // shows that the page really moved there.
             ASSERT_EQ(pages->GetPageAt(1)->Widgets().Count(), 1);
         }},
        {"Change Layout",
         [](UndoGuiTest &t) {
             t.Window().PageList()->SetCurSel(0);
             // Sent to the page list, a layout command changes the selected page. The window's own
             // OnCommand() added a new page for such an id in MakeAlbum().
             t.Window().PageList()->OnLayoutCommand(MenuIdOfLayout(101));
         }},
        {"Place Photo", [](UndoGuiTest &t) { t.DropPhoto(3, 0); }},
        {"Swap Photos",
         [](UndoGuiTest &t) {
             // Filled in by CreateSwapData() and kept in this scope, so that it lives until the
             // drop is over, as the data does.
             std::unique_ptr<CDragToken> token;
             std::unique_ptr<QMimeData> data(
                 t.Canvas()->CreateSwapData(t.Page()->Layout().PanelAt(0), token));
             ASSERT_TRUE(t.Canvas()->DropAt(data.get(), t.PanelCentre(1)));
         }},
        {"Erase Photo",
         [selectPanel](UndoGuiTest &t) {
             selectPanel(t, 1);
             t.m_prompt.answers = {PromptAnswer::Yes};
             t.Canvas()->OnCommand(CPageItem::kCommandDelete);
         }},
        {"Pan Photo",
         [](UndoGuiTest &t) {
             const QPoint at = t.PanelCentre(0);
             // The pointer goes down 8 pixels at a time, to 8, 16, 24 and 32, and is released at
             // 32. The whole drag, from press to release, must come out as a single step.
             QTest::mousePress(t.Canvas(), Qt::LeftButton, Qt::NoModifier, at);
             for (int step = 1; step <= 4; ++step)
                 QTest::mouseMove(t.Canvas(), at + QPoint(0, 8 * step));
             QTest::mouseRelease(t.Canvas(), Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 32));
         }},
        {"Turn Left",
         [selectPanel](UndoGuiTest &t) {
             selectPanel(t, 0);
             t.Window().OnCommand(ID_TB_ROTATE_LEFT);
         }},
        {"Turn Right",
         [selectPanel](UndoGuiTest &t) {
             selectPanel(t, 1);
             t.Window().OnCommand(ID_TB_ROTATE_RIGHT);
         }},
        {"Adjust Photo",
         [selectPanel](UndoGuiTest &t) {
             selectPanel(t, 0);
             t.Window().OnCommand(ID_TB_BRIGHTNESS);
         }},
        {"Add Text",
         [](UndoGuiTest &t) {
             t.Window().OnInsertText();
             t.ClickCanvas(QPoint(60, 200));
         }},
        {"Edit Text",
         [note](UndoGuiTest &t) {
             // The Text sheet, from the note's context menu.
             t.ClickCanvas(note(t));
             // The command works on the selected note, which is why the click comes first.
             t.Canvas()->OnCommand(CPageItem::kCommandProperties);
         }},
        {"Edit Text",
         [note](UndoGuiTest &t) {
             // In place: a double click, the text typed, Enter.
             QTest::mouseDClick(t.Canvas(), Qt::LeftButton, {}, note(t));
             CNoteEditor *editor = t.Canvas()->NoteEditor();
             ASSERT_TRUE(editor->IsEditing());
             QTest::keyClicks(editor, QStringLiteral("Typed in place"));
             EXPECT_EQ(editor->toPlainText(), QStringLiteral("Typed in place"));
             EXPECT_TRUE(editor->IsEditing());
             // Until Enter is pressed the text lives in the editor, which the checks above find
             // still open; only then is the page's note expected to carry it.
             QTest::keyClick(editor, Qt::Key_Return);
             ASSERT_EQ(static_cast<CWText *>(t.Page()->Widgets().At(0))->Text(),
                       QStringLiteral("Typed in place"));
         }},
        {"Zoom Photo",
         [](UndoGuiTest &t) {
             // An angle of 120 is one notch of a common wheel, and a positive one zooms in. Panel
             // 0 is used because its photo has pixels to spare; at its largest zoom a photo
             // wouldn't change and there would be no step.
             const QPoint at = t.PanelCentre(0);
             QWheelEvent wheel(QPointF(at), QPointF(t.Canvas()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(t.Canvas(), &wheel);
         }},
        {"Place Photo",
         [](UndoGuiTest &t) {
             // Dropped from the file manager onto the empty panel of page 1.
             const QString file = t.m_temp.path() + QStringLiteral("/camera/dropped.png");
             QImage image(240, 160, QImage::Format_RGB32);
             image.fill(0xFF808020);
             ASSERT_TRUE(image.save(file));
             t.Window().PageList()->SetCurSel(1);
             t.Settle();
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(file)});
             ASSERT_TRUE(t.Canvas()->DropAt(&data, t.PanelCentre(1)));
             // A file from outside is brought into the project after DropAt() has returned, so the
             // panel is watched until its photo arrives. Going back to the first page earlier
             // would make Page() look at the wrong one.
             ASSERT_EVENTUALLY_TRUE(t.Page()->Layout().PanelAt(1)->HasPhoto());
             t.Window().PageList()->SetCurSel(0);
         }},
        {"Move Text",
         [note](UndoGuiTest &t) {
             // Taken once before the drag, because the note's centre moves along with it. The
             // moves are then counted from the starting point: 10, 20, 30 and 40 pixels both ways.
             const QPoint at = note(t);
             t.ClickCanvas(at); // selects it
             QTest::mousePress(t.Canvas(), Qt::LeftButton, Qt::NoModifier, at);
             for (int step = 1; step <= 4; ++step)
                 QTest::mouseMove(t.Canvas(), at + QPoint(10 * step, 10 * step));
             QTest::mouseRelease(t.Canvas(), Qt::LeftButton, Qt::NoModifier, at + QPoint(40, 40));
         }},
        {"Delete Text",
         [note](UndoGuiTest &t) {
             t.ClickCanvas(note(t));
             t.Canvas()->setFocus();
             QTest::keyClick(t.Canvas(), Qt::Key_Delete);
         }},
        {"Project Properties", [](UndoGuiTest &t) { t.Window().OnCommand(ID_PROPERTIES); }},
        {"Delete Photo",
         [](UndoGuiTest &t) {
             // Photo 3 is in no panel, so this edit touches the photo list and the project's files
             // but leaves the pages as they are.
             t.Window().PhotoList()->SetCurSel(3);
             t.Window().OnCommand(ID_DELETE_PHOTO);
         }},
        {"Clear Photos",
         [](UndoGuiTest &t) {
             t.m_prompt.answers = {PromptAnswer::Yes};
             t.Window().OnCommand(ID_CLEAR_PHOTOS);
         }},
        {"Move Photo",
         [](UndoGuiTest &t) {
             CImageListBox *photos = t.Window().PhotoList();
             photos->SetCurSel(0);
             std::unique_ptr<QMimeData> data(photos->CreateDragData());
             ASSERT_TRUE(photos->DropAt(data.get(), photos->ItemRect(2).center()));
         }},
    };

    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        m_window->PageList()->SetCurSel(0);
        Settle();
        // Snapshot() saves, so the edit starts from a saved album. The snapshot taken after the
        // edit saves again, which means that each undo below also has to work across a save.
        const Album before = Snapshot();
        edit.make(*this);
        Settle();
        // A failed ASSERT_ inside an edit ends only its lambda. Without this check the loop would
        // go on to compare an edit that was made by halves.
        if (HasFatalFailure())
            return;
        EXPECT_EQ(UndoText(), QStringLiteral("Undo ") + QLatin1String(edit.name));
        const Album after = Snapshot();
        // Guards the checks that follow: if the edit had done nothing, an undo that does nothing
        // would pass as well.
        EXPECT_NE(after, before) << "the edit changed nothing";

        m_window->OnCommand(ID_EDIT_UNDO);
        Settle();
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(RedoText(), QStringLiteral("Redo ") + QLatin1String(edit.name));

        m_window->OnCommand(ID_EDIT_REDO);
        Settle();
        EXPECT_EQ(Snapshot(), after);

        // The next edit starts from the album before this one.
        m_window->OnCommand(ID_EDIT_UNDO);
        Settle();
    }
}

TEST_F(UndoGuiTest, TheNotchesOfOneTurnOfTheWheelAreOneZoomStep)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    // Sends whole notches to the canvas: 1 becomes an angle of 120 and zooms in, -1 becomes -120
    // and zooms out.
    const auto wheel = [this](const QPoint &at, int notches = 1) {
        QWheelEvent event(QPointF(at), QPointF(Canvas()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Canvas(), &event);
    };
    CPhotoPanel *panel = Page()->Layout().PanelAt(0);
    const FloatRect fill = panel->SourcePart();
    const QString before = UndoText();
    wheel(PanelCentre(0));
    const FloatRect once = panel->SourcePart();
    wheel(PanelCentre(0));
    const FloatRect twice = panel->SourcePart();
    // Both notches must have changed the visible part. If the second had met the zoom limit, one
    // undo would lead back to the start even with a step for each notch.
    ASSERT_NE(once, fill);
    ASSERT_NE(twice, once);
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Zoom Photo"));

    // One undo takes the whole turn back, one redo makes it again.
    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    // Were each notch a step of its own, this undo would stop at the state after the first one.
    // The panel is fetched anew because undo may have replaced the object behind the earlier
    // pointer.
    EXPECT_EQ(Page()->Layout().PanelAt(0)->SourcePart(), fill);
    EXPECT_EQ(UndoText(), before);
    m_window->OnCommand(ID_EDIT_REDO);
    Settle();
    EXPECT_EQ(Page()->Layout().PanelAt(0)->SourcePart(), twice);

    // Another kind of step in between ends the burst.
    const WidgetRect note = Page()->Widgets().At(0)->GetRect();
    ClickCanvas(QPoint((note.left + note.right) / 2, (note.top + note.bottom) / 2));
    Canvas()->setFocus();
    QTest::keyClick(Canvas(), Qt::Key_Delete);
    Settle();
    ASSERT_EQ(UndoText(), QStringLiteral("Undo Delete Text"));
    wheel(PanelCentre(0), -1); // out: the photo is at its most zoom
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Zoom Photo"));
    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    // Only the last notch is taken back, not the two before the deletion; the deleted text is then
    // next in line.
    EXPECT_EQ(Page()->Layout().PanelAt(0)->SourcePart(), twice);
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Delete Text"));
}

TEST_F(UndoGuiTest, AnEditThatGrowsANoteIsOneStepAndUndoGivesBackItsBox)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    CWText::SetPropertiesEditor([](CWTextProperties &properties) {
        properties.text = QStringLiteral(
            "Summer at the lake: we swam every morning, walked the shore at dusk and counted the "
            "boats coming home.");
        return true;
    });
    auto *note = static_cast<CWText *>(Page()->Widgets().At(0));
    // Box and text are copied before the edit, since the note object itself changes and may be
    // replaced by undo. For the same reason the note is looked up again after the undo.
    const WidgetRect before = note->GetRect();
    const QString oldText = note->Text();
    const Album album = Snapshot();
    const QRect r = before.ToQRect();
    ClickCanvas(r.center());
    Canvas()->OnCommand(CPageItem::kCommandProperties);
    Settle();
    ASSERT_NE(note->Text(), oldText);
    // Makes sure the new text really was too long for the old box; otherwise getting the box back
    // would prove nothing.
    EXPECT_GT(note->GetRect().Height(), before.Height()) << "the box grew with its text";
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Edit Text"));

    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    ASSERT_EQ(Page()->Widgets().Count(), 1);
    auto *restored = static_cast<CWText *>(Page()->Widgets().At(0));
    EXPECT_EQ(restored->Text(), oldText);
    EXPECT_EQ(restored->GetRect(), before);
    EXPECT_EQ(Snapshot(), album);
}

TEST_F(UndoGuiTest, TheEditMenuSitsBetweenFileAndProjectAndItsKeysWorkWhereverTheFocusIs)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    QStringList menus;
    for (QAction *action : m_window->MenuBar()->actions())
        menus.append(action->text());
    EXPECT_EQ(menus, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                                  QStringLiteral("Project")}));

    // With every step taken back there is nothing more to undo.
    while (m_window->History()->CanUndo())
        m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    EXPECT_FALSE(m_window->MenuAction(ID_EDIT_UNDO)->isEnabled());
    EXPECT_EQ(m_window->MenuAction(ID_EDIT_UNDO)->text(), QStringLiteral("Undo"));
    EXPECT_EQ(m_window->PageList()->GetCount(), 0);
    // A new step ends what could be redone.
    EXPECT_TRUE(m_window->MenuAction(ID_EDIT_REDO)->isEnabled());

    // The count is 0 here. Adding gives 1, Ctrl+Z 0, Ctrl+Y 1, the second Ctrl+Z 0 and
    // Ctrl+Shift+Z 1 again, so every key press has a visible effect.
    const int pages = m_window->PageList()->GetCount();
    m_window->OnCommand(ID_ADD_PAGE);
    Settle();
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Add Page"));
    EXPECT_TRUE(m_window->MenuAction(ID_EDIT_UNDO)->isEnabled());
    EXPECT_FALSE(m_window->MenuAction(ID_EDIT_REDO)->isEnabled());

    // Ctrl+Z with the focus in the photo list, Ctrl+Y in the page list,
    // Ctrl+Shift+Z on the canvas.
    m_window->activateWindow();
    m_window->PhotoList()->setFocus();
    QTest::keyClick(m_window->PhotoList(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EVENTUALLY_EQ(m_window->PageList()->GetCount(), pages);
    Settle();
    EXPECT_FALSE(m_window->MenuAction(ID_EDIT_UNDO)->isEnabled());
    EXPECT_EQ(RedoText(), QStringLiteral("Redo Add Page"));
    m_window->PageList()->setFocus();
    QTest::keyClick(m_window->PageList(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EVENTUALLY_EQ(m_window->PageList()->GetCount(), pages + 1);
    Settle();
    // Undone once more so that there is a step for Ctrl+Shift+Z to redo.
    QTest::keyClick(m_window->PageList(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EVENTUALLY_EQ(m_window->PageList()->GetCount(), pages);
    Settle();
    Canvas()->setFocus();
    QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EVENTUALLY_EQ(m_window->PageList()->GetCount(), pages + 1);
}

TEST_F(UndoGuiTest, TitleMarksUnsavedChangesAndUndoToTheSavedStateClearsTheMark)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    const QString clean = CManiDialog::kTitle + QStringLiteral(" - Trip");
    Settle();
    EXPECT_EQ(m_window->windowTitle(), clean);

    m_window->OnCommand(ID_ADD_PAGE);
    Settle();
    EXPECT_EQ(m_window->windowTitle(), clean + QLatin1Char('*'));
    EXPECT_TRUE(Project().IsModified());

    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(m_window->windowTitle(), clean);
    // Nothing was saved here: the album counts as unmodified because undo has led back to the very
    // state that was saved.
    EXPECT_FALSE(Project().IsModified());

    // The save now includes the added page, so the saved state moves one step forward. The next
    // undo leaves that state, where the earlier one returned to it.
    m_window->OnCommand(ID_EDIT_REDO);
    ASSERT_TRUE(m_window->SaveProject(false));
    Settle();
    EXPECT_EQ(m_window->windowTitle(), clean);
    // Undoing past the save is a change again.
    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(m_window->windowTitle(), clean + QLatin1Char('*'));
}

TEST_F(UndoGuiTest, DeletedFilesComeBackWithUndoEvenAfterASaveAndGoForGoodWithTheSavedAlbum)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    CImageListBox *photos = m_window->PhotoList();
    photos->SetCurSel(3); // the photo no panel shows
    const QString photo = photos->GetText(3);
    // The page list's text is the path of the page's snapshot file, as the photo list's text is
    // the path of the photo.
    const QString snapshot = m_window->PageList()->GetText(1);
    ASSERT_TRUE(QFileInfo::exists(photo));
    QFile original(photo);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    m_window->OnCommand(ID_DELETE_PHOTO);
    m_window->PageList()->SetCurSel(1);
    m_window->OnCommand(ID_DELETE_PAGE);
    Settle();
    // The files leave the project's folders with the deletion itself, before any save.
    EXPECT_FALSE(QFileInfo::exists(photo));
    EXPECT_FALSE(QFileInfo::exists(snapshot));
    // Saving must not drop the files the history still needs, so both undos below come after it.
    ASSERT_TRUE(m_window->SaveProject(false));

    m_window->OnCommand(ID_EDIT_UNDO);
    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    EXPECT_TRUE(QFileInfo::exists(snapshot));
    ASSERT_TRUE(QFileInfo::exists(photo));
    QFile back(photo);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), bytes);
    EXPECT_EQ(photos->GetText(3), photo);

    // Deleted again and the window closed: the saved album names it no more,
    // and nothing of it is kept.
    m_window->OnCommand(ID_EDIT_REDO);
    Settle();
    EXPECT_FALSE(QFileInfo::exists(photo));
    // The path is asked for while the window is still in use, to check the folder both before and
    // after OnExit().
    const QString keep = m_window->History()->KeepFolder();
    ASSERT_FALSE(keep.isEmpty());
    EXPECT_TRUE(QFileInfo(keep).isDir());
    m_window->OnExit();
    EXPECT_FALSE(QFileInfo::exists(keep));
    EXPECT_FALSE(QFileInfo::exists(photo));
}

TEST_F(UndoGuiTest, SeveralSelectedPhotosGoWithOneDeleteAndComeBackWithOneUndo)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    // Two more photos that no panel shows, after the fourth.
    QStringList sources;
    for (int i = 0; i < 2; ++i)
        sources << WriteTestPhoto(m_temp.path() + QStringLiteral("/more/q%1.png").arg(i), QSize(40, 30));
    m_window->FileChoosers().photoFiles = [sources](QWidget *, const QString &) { return sources; };
    m_window->OnCommand(ID_ADD_PHOTO);
    ASSERT_EVENTUALLY_TRUE(!m_window->IsImporting());
    CImageListBox *photos = m_window->PhotoList();
    ASSERT_EQ(photos->GetCount(), 6);
    ASSERT_EQ(UndoText(), QStringLiteral("Undo Add Photos"));
    const QStringList all = photos->GetTexts();

    photos->SetCurSel(3);
    // Shift+End stretches the selection from row 3 to the last row, 5, which are the photos that
    // no panel shows.
    QTest::keyClick(photos, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(photos->SelectedIndexes(), (QList<int>{3, 4, 5}));
    const QStringList chosen = photos->SelectedPhotos();
    for (const QString &photo : chosen) {
        // The list must name the project's own copies. If it named the source files, the checks
        // for deletion and return would look at the wrong files.
        ASSERT_TRUE(photo.startsWith(Project().PhotosFolder())) << photo.toStdString();
        ASSERT_TRUE(QFileInfo::exists(photo)) << photo.toStdString();
    }

    m_window->OnCommand(ID_DELETE_PHOTO);
    Settle();
    EXPECT_EQ(photos->GetTexts(), all.mid(0, 3));
    for (const QString &photo : chosen)
        EXPECT_FALSE(QFileInfo::exists(photo)) << photo.toStdString();
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Delete Photo"));

    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(photos->GetTexts(), all);
    for (const QString &photo : chosen)
        EXPECT_TRUE(QFileInfo::exists(photo)) << photo.toStdString();
    // The step below the deletion is on top again, so the three photos went in one step, not
    // three.
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Add Photos"));
}

TEST_F(UndoGuiTest, PhotosComingInAreOneStepAndNothingIsUndoneMeanwhile)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    // Gives undo something to take back. If it ran during the import, the page count would drop
    // and show it.
    m_window->OnCommand(ID_ADD_PAGE);
    const int pages = m_window->PageList()->GetCount();
    QStringList sources;
    for (int i = 0; i < 6; ++i)
        sources << WriteTestPhoto(m_temp.path() + QStringLiteral("/more/p%1.png").arg(i), QSize(40, 30));
    m_window->FileChoosers().photoFiles = [sources](QWidget *, const QString &) { return sources; };
    m_window->OnCommand(ID_ADD_PHOTO);
    // Checked without Settle() before it, because running queued work here could let the import
    // finish too early for the test.
    ASSERT_TRUE(m_window->IsImporting());
    m_window->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(m_window->PageList()->GetCount(), pages) << "an undo ran under the import";

    ASSERT_EVENTUALLY_TRUE(!m_window->IsImporting());
    // The four photos of the album and the six new ones; the undo that was refused has not been
    // made up for later.
    ASSERT_EQ(m_window->PhotoList()->GetCount(), 10);
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Add Photos"));
    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(m_window->PhotoList()->GetCount(), 4);
    m_window->OnCommand(ID_EDIT_REDO);
    Settle();
    EXPECT_EQ(m_window->PhotoList()->GetCount(), 10);
}

} // namespace
