// Editing on the page canvas under a real X server, beyond placing photos:
// the wheel and + / - zoom a photo inside its panel (limits, the point under
// the pointer, panning both ways, double-click back to the fill, the same
// crop in a published page), image files dropped from the file manager onto
// a panel, a note's text edited in place, and the focus frame.

#include <cmath>
#include <memory>

#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "page/CWText.h"
#include "page/PanelZoom.h"
#include "tests/support/Wait.h"
#include "tests/ui/CanvasTestSupport.h"
#include "ui/canvas/CNoteEditor.h"
#include "ui/lists/CPhotoImporter.h"

using namespace editing_test;

namespace {

// A photo whose colour tells where in it a pixel is: red grows to the
// right, green downwards.
QImage GradientPhoto(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1), 128);
    }
    return image;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

void Wheel(QWidget *widget, const QPoint &point, int notches, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent event(QPointF(point), QPointF(widget->mapToGlobal(point)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class CanvasEditingGuiTest : public testing::Test {
protected:
    CanvasEditingGuiTest() : app(EnsureApplication())
    {
        // Layout 13 on an 800 x 1000 page in a 400 x 500 canvas: panel 0 the
        // left half, 1 the right top quarter (400 x 500 page pixels), 2 the
        // right bottom one.
        SetLastSpecifiedLayout(ScopedConfig::Layout(13));
        ui.canvas->SetPhotoList(ui.photos);
        ui.window.show();
        ui.window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&ui.window));
        EXPECT_EQ(ui.pages->AddItem(project.project.NewPagePath()), 0);
    }

    // The 2000 x 1500 gradient photo, as a JPEG (the publish decodes JPEGs
    // reduced where the panel allows), dropped into panel 1.
    void PlaceGradient()
    {
        const QString path = project.Folder() + QStringLiteral("/gradient.jpg");
        ASSERT_TRUE(GradientPhoto(QSize(2000, 1500)).save(path, "JPEG", 95));
        ASSERT_EQ(ui.photos->AddItem(path), 0);
        ASSERT_TRUE(ui.DropPhoto(0, QPoint(300, 100)));
        ASSERT_TRUE(test_wait::RunQueuedWork());
        ASSERT_TRUE(ui.Panel(1)->IsSourceCalced());
    }

    QApplication *app;
    ScopedConfig config;
    TestProject project;
    CRecordingPrompt prompt;
    QTemporaryDir dirOutside; // a file manager's folder
    EditingWindow ui{project.project};
};

TEST_F(CanvasEditingGuiTest, TheWheelZoomsAPhotoBetweenItsFillAndOnePhotoPixelPerPagePixel)
{
    PlaceGradient();
    if (HasFatalFailure())
        return;
    CPhotoPanel *panel = ui.Panel(1);
    // A 400 x 500 panel of a 2000 x 1500 photo: the fill is 1200 x 1500.
    const FloatRect fill{400, 0, 1200, 1500};
    ASSERT_EQ(panel->SourcePart(), fill);

    // One notch in around the panel's top left corner: that photo point
    // stays in the corner.
    const QPoint corner(200, 0);
    Wheel(ui.canvas, corner, 1);
    EXPECT_FLOAT_EQ(panel->SourcePart().width, 1200 / float(panelzoom::kStep));
    EXPECT_FLOAT_EQ(panel->SourcePart().x, 400);
    EXPECT_FLOAT_EQ(panel->SourcePart().y, 0);
    EXPECT_EQ(ui.Page()->SelectedPanel(), panel);
    // On to the limit and past it: one photo pixel per page pixel.
    Wheel(ui.canvas, corner, 10);
    const FloatRect most{400, 0, 400, 500};
    EXPECT_EQ(panel->SourcePart(), most);
    Wheel(ui.canvas, corner, 3);
    EXPECT_EQ(panel->SourcePart(), most);

    // The published page shows those photo pixels one to one: the panel's
    // page pixel (400 + x, y) is the photo's pixel (400 + x, y).
    const QString published = project.Folder() + QStringLiteral("/published.png");
    CPageRenderer::PrepareExportBitmap(*ui.Page());
    ASSERT_TRUE(CPageRenderer::ExportPageTo(*ui.Page(), published, CBitmapHolder::kPng));
    const QImage page(published);
    ASSERT_EQ(page.size(), QSize(800, 1000));
    const QImage photo = GradientPhoto(QSize(2000, 1500));
    // The screen shows the same crop at half size.
    ASSERT_TRUE(test_wait::RunQueuedWork());
    const QImage shown = ui.canvas->grab().toImage();
    SaveArtifact(shown, QStringLiteral("canvas_zoomed_panel.png"));
    for (const QPoint at : {QPoint(20, 20), QPoint(200, 250), QPoint(380, 480), QPoint(100, 400)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        const QRgb expected = photo.pixel(400 + at.x(), at.y());
        EXPECT_TRUE(Near(page.pixel(400 + at.x(), at.y()), expected, 6))
            << std::hex << page.pixel(400 + at.x(), at.y()) << " for " << expected;
        const QPoint onScreen(200 + at.x() / 2, at.y() / 2);
        EXPECT_TRUE(Near(shown.pixel(onScreen * shown.devicePixelRatio()), expected, 8))
            << std::hex << shown.pixel(onScreen) << " for " << expected;
    }

    // Zoomed, the photo pans both ways (against the pointer).
    const QPoint middle(300, 125);
    QTest::mousePress(ui.canvas, Qt::LeftButton, {}, middle);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(ui.canvas, middle - QPoint(10 * step, 10 * step));
    QTest::mouseRelease(ui.canvas, Qt::LeftButton, {}, middle - QPoint(40, 40));
    EXPECT_FLOAT_EQ(panel->SourcePart().x, 440);
    EXPECT_FLOAT_EQ(panel->SourcePart().y, 40);

    // - zooms the selected photo out around its middle, + in again.
    ui.canvas->setFocus();
    QTest::keyClick(ui.canvas, Qt::Key_Minus);
    EXPECT_FLOAT_EQ(panel->SourcePart().width, 400 * float(panelzoom::kStep));
    QTest::keyClick(ui.canvas, Qt::Key_Plus);
    EXPECT_FLOAT_EQ(panel->SourcePart().width, 400);
    // A double click gives the fill back, and the wheel out stops there.
    QTest::mouseDClick(ui.canvas, Qt::LeftButton, {}, middle);
    EXPECT_EQ(panel->SourcePart(), fill);
    Wheel(ui.canvas, corner, -2);
    EXPECT_EQ(panel->SourcePart(), fill);
    // Over an empty panel the wheel changes nothing.
    Wheel(ui.canvas, QPoint(100, 250), 2);
    EXPECT_FALSE(ui.Panel(0)->HasPhoto());
    EXPECT_EQ(panel->SourcePart(), fill);
}

TEST_F(CanvasEditingGuiTest, ImageFilesDroppedOnAPanelAreImportedAndPlacedThere)
{
    const QString outside = dirOutside.path();
    const QString photo = MakePhoto(outside, QStringLiteral("beach.png"), QSize(600, 450), 0xFF3060D0);
    const QString text = outside + QStringLiteral("/notes.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a photo");
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(photo)});
    // Only over a panel.
    EXPECT_EQ(ui.canvas->DragEnterAt(&data, QPoint(300, 400)), Qt::CopyAction);
    EXPECT_EQ(ui.canvas->DragOverAt(&data, QPoint(300, 400)), Qt::CopyAction);
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/beach.png"))});
    EXPECT_EQ(ui.canvas->DragOverAt(&remote, QPoint(300, 400)), Qt::IgnoreAction);
    EXPECT_FALSE(ui.canvas->DropAt(&remote, QPoint(300, 400)));

    ASSERT_TRUE(ui.canvas->DropAt(&data, QPoint(300, 400)));
    // The photo comes in as the photo list takes it: copied into the
    // project; the text file is refused with the list's message.
    EXPECT_EVENTUALLY_TRUE(ui.Panel(2)->HasPhoto());
    ASSERT_EQ(ui.photos->GetCount(), 1);
    const QString imported = ui.photos->GetText(0);
    EXPECT_TRUE(imported.startsWith(project.project.PhotosFolder())) << imported.toStdString();
    EXPECT_EQ(ui.Panel(2)->PhotoPath(), imported);
    EXPECT_FALSE(ui.Panel(0)->HasPhoto());
    EXPECT_FALSE(ui.Panel(1)->HasPhoto());
    ASSERT_EQ(prompt.Texts().size(), 1);
    EXPECT_EQ(prompt.Texts().first(),
              QString::fromLatin1(CPhotoImporter::kNotImagesMessage).arg(QStringLiteral("notes.txt")));

    // The same photo again onto another panel: it is the album's already
    // and goes in without a second copy.
    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(photo)});
    ASSERT_TRUE(ui.canvas->DropAt(&again, QPoint(100, 100)));
    EXPECT_EVENTUALLY_TRUE(ui.Panel(0)->HasPhoto());
    EXPECT_EQ(ui.Panel(0)->PhotoPath(), imported);
    EXPECT_EQ(ui.photos->GetCount(), 1);

    // Files that are no photos: nothing is placed.
    QMimeData refused;
    refused.setUrls({QUrl::fromLocalFile(text)});
    ASSERT_TRUE(ui.canvas->DropAt(&refused, QPoint(300, 100)));
    EXPECT_EVENTUALLY_EQ(prompt.Texts().size(), 2);
    EXPECT_FALSE(ui.Panel(1)->HasPhoto());
}

TEST_F(CanvasEditingGuiTest, ARealDragOfAFileThatEntersBetweenPanelsLandsInThePanelOfTheRelease)
{
    // Layout 21: two tall panels with an empty band between them (canvas x
    // 160 to 240).
    SetLastSpecifiedLayout(ScopedConfig::Layout(21));
    ASSERT_EQ(ui.pages->AddItem(project.project.NewPagePath()), 1);
    ui.pages->SetCurSel(1);
    ASSERT_TRUE(test_wait::RunQueuedWork());
    ASSERT_EQ(ui.canvas->CurrentPage(), ui.Page());
    ASSERT_EQ(ui.Page()->Layout().PanelCount(), 2);
    const QString photo = MakePhoto(dirOutside.path(), QStringLiteral("dunes.png"), QSize(300, 500), 0xFFE0B020);

    // The file manager: a drag of the file's address from a widget below
    // the canvas, entering the canvas in the band.
    QWidget source(&ui.window);
    source.setGeometry(200, 525, 40, 30);
    source.show();
    auto *drag = new QDrag(&source);
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(photo)});
    drag->setMimeData(data);
    bool released = false;
    QTimer::singleShot(200, ui.canvas, [&] {
        QTest::mouseMove(ui.canvas, QPoint(200, 400));
        QTest::mouseMove(ui.canvas, QPoint(200, 250));
        QTest::mouseMove(ui.canvas, QPoint(300, 250));
        QTest::mouseMove(ui.canvas, QPoint(320, 260));
        QTest::mouseRelease(ui.canvas, Qt::LeftButton, {}, QPoint(320, 260));
        released = true;
    });
    QTimer::singleShot(5000, ui.canvas, [&] { QTest::keyClick(ui.canvas, Qt::Key_Escape); });
    drag->exec(Qt::CopyAction);
    ASSERT_TRUE(released);
    EXPECT_EVENTUALLY_TRUE(ui.Panel(1)->HasPhoto());
    ASSERT_EQ(ui.photos->GetCount(), 1);
    EXPECT_EQ(ui.Panel(1)->PhotoPath(), ui.photos->GetText(0));
    EXPECT_FALSE(ui.Panel(0)->HasPhoto());
    EXPECT_TRUE(prompt.Texts().isEmpty()) << prompt.Texts().join(u'|').toStdString();
}

TEST_F(CanvasEditingGuiTest, ANoteIsEditedInPlaceEnterKeepsTheTextAndEscRestoresIt)
{
    ui.canvas->OnCommand(CPageItem::kCommandInsertText);
    QTest::mouseClick(ui.canvas, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_EQ(ui.Page()->Widgets().Count(), 1);
    auto *note = static_cast<CWText *>(ui.Page()->Widgets().At(0));
    const QString original = note->Text();
    const QRect placed = note->GetRect().ToQRect();
    CNoteEditor *editor = ui.canvas->NoteEditor();
    ASSERT_NE(editor, nullptr);

    // Esc: the text the note had.
    QTest::mouseDClick(ui.canvas, Qt::LeftButton, {}, placed.center());
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EVENTUALLY_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->toPlainText(), original);
    QTest::keyClicks(editor, QStringLiteral("Gone"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(note->Text(), original);
    EXPECT_TRUE(ui.canvas->hasFocus());

    // Enter: the typed text (all of the old one was selected), two lines
    // with Shift+Enter; the box grows to hold it.
    QTest::mouseDClick(ui.canvas, Qt::LeftButton, {}, placed.center());
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("Summer at the lake, every morning"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, QStringLiteral("and the boats at dusk"));
    SaveArtifact(ui.canvas->grab().toImage(), QStringLiteral("canvas_note_editor_open.png"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(note->Text(), QStringLiteral("Summer at the lake, every morning\nand the boats at dusk"));
    const QRect grown = note->GetRect().ToQRect();
    EXPECT_GT(grown.height(), placed.height());
    EXPECT_GE(grown.width(), placed.width());
    EXPECT_TRUE(ui.canvas->rect().contains(grown));
    ASSERT_TRUE(test_wait::RunQueuedWork());
    SaveArtifact(ui.canvas->grab().toImage(), QStringLiteral("canvas_note_edited_in_place.png"));

    // Clicking elsewhere ends an edit as Enter does.
    QTest::mouseDClick(ui.canvas, Qt::LeftButton, {}, grown.center());
    ASSERT_TRUE(editor->isVisible());
    // The canvas zoomed meanwhile: the editor stays over the note.
    ui.canvas->resize(600, 750);
    EXPECT_NE(note->GetRect().ToQRect().topLeft(), grown.topLeft());
    EXPECT_EQ(editor->geometry().topLeft(), note->GetRect().ToQRect().topLeft());
    QTest::keyClicks(editor, QStringLiteral("Lake"));
    ui.photos->setFocus();
    EXPECT_EVENTUALLY_TRUE(!editor->isVisible());
    EXPECT_EQ(note->Text(), QStringLiteral("Lake"));
}

TEST_F(CanvasEditingGuiTest, TheCanvasShowsAFocusFrameWhileItHasTheKeyboard)
{
    const QColor highlight = ui.canvas->palette().color(QPalette::Active, QPalette::Highlight);
    const auto framed = [&] {
        const QImage shown = ui.canvas->grab().toImage();
        const QPoint edges[] = {{1, 250}, {200, 1}, {398, 250}, {200, 498}};
        for (const QPoint &edge : edges) {
            if (!Near(shown.pixel(edge * shown.devicePixelRatio()), highlight.rgb(), 2))
                return false;
        }
        return true;
    };
    ui.photos->setFocus();
    ASSERT_EVENTUALLY_TRUE(!ui.canvas->hasFocus());
    EXPECT_FALSE(framed());
    // Tab reaches the canvas as a click does.
    ui.canvas->setFocus(Qt::TabFocusReason);
    ASSERT_EVENTUALLY_TRUE(ui.canvas->hasFocus());
    EXPECT_TRUE(framed());
    EXPECT_EQ(ui.canvas->focusPolicy(), Qt::StrongFocus);
    ui.photos->setFocus();
    ASSERT_EVENTUALLY_TRUE(!ui.canvas->hasFocus());
    EXPECT_FALSE(framed());
}
