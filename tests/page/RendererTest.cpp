/*
 * Draws small album pages whose right pixels can be worked out by hand, then reads back the window
 * image, the canvas cache, the exported image or the written files. The Album fixture builds a
 * project in a temporary directory with a test canvas and owner. AddPage makes pages there, Paint
 * takes them down the window path and Export down the export path. The canvas cache, export bitmap
 * and image cache are shared by the whole process, so the fixture empties them around each test.
 * An export needs PrepareExportBitmap before its render or write call. The last two tests use
 * CBitmapHolder and CTgaWriter without a page.
 */
#include <memory>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "page/CTgaWriter.h"
#include "page/CWText.h"
#include "ui/lumbric/CPaintManager.h"
#include "PageTestSupport.h"

namespace {

// Opaque on purpose: pixel() on an opaque image returns alpha 0xFF, so these compare exactly with
// EXPECT_EQ.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreyBorder = 0xFF808080;

// Fractions of the page, not pixels: left 0.25 lands at x 100 on a canvas 400 wide and at x 200 on
// a page 800 wide.
struct PanelPlace {
    float left, top, width, height;
};

// Compares red, green and blue one by one and ignores alpha. The tolerance is the largest
// difference allowed in a single channel, not a sum over the three.
bool Close(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance
           && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
           && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// Colours compared with a tolerance, for smoothed and compressed pixels.
::testing::AssertionResult Near(QRgb actual, QRgb expected, int tolerance = 8)
{
    if (Close(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
}

// A project with its pages on a recording canvas. The page list order is
// the order pages were added.
class Album : public ::testing::Test {
protected:
    // The shared bitmaps are emptied here as well as in TearDown, so a test starts clean whatever
    // ran before it. The owner gets its canvas before any page is made.
    void SetUp() override
    {
        EnsureGuiApplication();
        CPageRenderer::CanvasCache().Release();
        CPageRenderer::ExportBitmap().Release();
        CImageCache::Instance().Clear();
        owner.canvas = &canvas;
        ASSERT_TRUE(project.Create(dir.path(), QStringLiteral("Album")));
    }
    // Pages are destroyed first, while the owner and project they were created with still exist,
    // and only then are the shared caches emptied.
    void TearDown() override
    {
        pages.clear();
        CPageRenderer::CanvasCache().Release();
        CPageRenderer::ExportBitmap().Release();
        CImageCache::Instance().Clear();
    }

    // Builds the layout through the same text attributes for each panel, then creates the page
    // from it. The returned pointer is owned by pages and stays valid as that vector grows,
    // because the vector holds unique_ptrs.
    CPageItem *AddPage(const std::vector<PanelPlace> &panels, QSize pageSize = QSize(800, 600), int frame = 0,
                       int margin = 0, quint32 background = 0xFFFFFFFF, quint32 frameColour = 0xFF0000FF)
    {
        CLayout layout;
        for (const PanelPlace &place : panels) {
            auto panel = std::make_unique<CPanelGeometry>();
            panel->SetAttribute(QStringLiteral("left"), QString::number(place.left));
            panel->SetAttribute(QStringLiteral("top"), QString::number(place.top));
            panel->SetAttribute(QStringLiteral("width"), QString::number(place.width));
            panel->SetAttribute(QStringLiteral("height"), QString::number(place.height));
            layout.AppendPanel(std::move(panel));
        }
        CPageItem::Settings settings;
        settings.pageSize = pageSize;
        settings.frameSize = frame;
        settings.margin = margin;
        settings.frameColor = frameColour;
        settings.backgroundColor = background;
        const QString path = project.NewPagePath();
        // The path joins the owner's list before the page is created. The export test relies on
        // this order: the first page added becomes file 1, the second file 2.
        owner.AppendKey(path);
        pages.push_back(CPageItem::Create(&layout, &owner, &project, path, owner.ThumbnailSize(), settings));
        // A fatal ASSERT cannot be used in a function that returns a value, so after a failure the
        // caller receives null.
        EXPECT_NE(pages.back(), nullptr);
        return pages.back().get();
    }

    // With no format given, Qt picks the codec from the name's suffix. Quality 100 keeps JPEG
    // photos as close to the source as the codec allows.
    QString SavePhoto(const QImage &image, const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, nullptr, 100));
        return path;
    }

    // Renders page on the canvas as the window's paint does; returns the
    // window's pixels.
    QImage Paint(CPageItem &page)
    {
        QImage screen(canvas.size, QImage::Format_ARGB32_Premultiplied);
        // A fill colour that no test expects, so a pixel the paint did not reach cannot pass for
        // page content.
        screen.fill(0xFF123456);
        QPainter painter(&screen);
        CPageRenderer::RenderToCanvas(page, &painter, QRect(QPoint(0, 0), canvas.size));
        return screen;
    }

    // Preparing comes first because it sets up the shared bitmap. The QImage taken from it is a
    // copy that detaches when drawn on, so the result remains the caller's own after the next
    // export or release.
    QImage Export(CPageItem &page)
    {
        CPageRenderer::PrepareExportBitmap(page);
        QImage image = CPageRenderer::ExportBitmap().Image();
        CPageRenderer::RenderExport(page, image);
        return image;
    }

    // Members are destroyed in reverse order, so pages, declared last, go before the owner,
    // project and directory they depend on.
    QTemporaryDir dir;
    CKestrineProject project;
    CTestCanvas canvas;
    CTestOwner owner;
    std::vector<std::unique_ptr<CPageItem>> pages;
};

// 400 x 300: a red band 50 pixels wide on the left, green in the middle, a
// blue band on the right. Fitted into a square panel only the green part
// shows.
QImage WidePhoto()
{
    // The bands are exactly as wide as the crop: a square panel shows 300 of the 400 columns, so
    // (400 - 300) / 2 = 50 are lost on either side.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(kGreen);
    QPainter painter(&photo);
    painter.fillRect(0, 0, 50, 300, QColor(kRed));
    painter.fillRect(350, 0, 50, 300, QColor(kBlue));
    return photo;
}

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops. The area must lie within the image.
int CountNear(const QImage &image, const QRect &area, QRgb colour, int tolerance = 40)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += Close(image.pixel(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(Album, FrameLiesAlongTheEdgesInside)
{
    // Canvas and page have the same size, so frame widths are not scaled and the edges can be
    // checked to the pixel.
    for (const int frame : {1, 10}) {
        SCOPED_TRACE(frame);
        canvas.size = QSize(800, 600);
        CPageItem *page = AddPage({}, QSize(800, 600), frame, 0, 0xFFFFFFFF, 0xFF0000FF);
        const QImage screen = Paint(*page);
        // The frame covers pixels 0 to frame - 1 from each edge, so (frame - 1, frame - 1) is its
        // last corner pixel and (frame, frame) the first inside. On the right with frame 10,
        // columns 790 to 799 are blue and 789 is white.
        for (const QPoint p : {QPoint(0, 0), QPoint(799, 300), QPoint(400, 599), QPoint(frame - 1, frame - 1)})
            EXPECT_EQ(screen.pixel(p), kBlue) << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(frame, frame), QPoint(799 - frame, 300), QPoint(400, 599 - frame)})
            EXPECT_EQ(screen.pixel(p), kWhite) << p.x() << "," << p.y();
        const QImage exported = Export(*page);
        EXPECT_EQ(exported.pixel(799, 599), kBlue);
        EXPECT_EQ(exported.pixel(799 - frame, 599 - frame), kWhite);
        // Drops this page's canvas so that the page with the next frame width starts without one.
        CPageRenderer::CanvasCache().Release();
    }
}

TEST_F(Album, EmptyPanelsShowTheirPlaceholder)
{
    canvas.size = QSize(400, 300);
    // A blue background makes the white panel and its edges stand out.
    CPageItem *page = AddPage({{0.25f, 0.25f, 0.5f, 0.5f}}, QSize(800, 600), 0, 0, 0xFF0000FF);
    const QImage screen = Paint(*page);
    // Panel (100, 75, 200, 150): white, grey border inside, black hint text.
    EXPECT_EQ(screen.pixel(50, 50), kBlue);
    // The panel spans columns 100 to 299 and rows 75 to 224. Its first and last pixels are border,
    // (300, 225) is already background and (101, 76) is inside the one-pixel border.
    EXPECT_EQ(screen.pixel(100, 75), kGreyBorder);
    EXPECT_EQ(screen.pixel(299, 224), kGreyBorder);
    EXPECT_EQ(screen.pixel(300, 225), kBlue);
    EXPECT_EQ(screen.pixel(101, 76), kWhite);
    // The panel's middle row is 75 + 150 / 2 = 150, and the searched strip of rows 130 to 169
    // surrounds it. A tolerance of 100 accepts smoothed text but not the border grey, whose
    // channels are 128.
    const int ink = CountNear(screen, QRect(110, 130, 180, 40), 0xFF000000, 100);
    EXPECT_GT(ink, 50);
    EXPECT_EQ(CountNear(screen, QRect(110, 80, 180, 40), 0xFF000000, 100), 0) << "the hint is centred";

    // The placeholder thumbnail of a new page shows the same arrangement.
    const QImage &thumbnail = page->Thumbnail();
    // The 800 x 600 page fits the 120 x 110 box as 120 x 90, with 10 rows above and below. The
    // panel then starts at x 30 and y 10 + 22.5, so (40, 47) is inside it, away from the middle
    // where the hint stands, and (20, 40) is left of it.
    ASSERT_EQ(thumbnail.size(), QSize(120, 110));
    EXPECT_TRUE(Near(thumbnail.pixel(40, 47), kWhite, 60));
    EXPECT_TRUE(Near(thumbnail.pixel(20, 40), kBlue, 40));

    // An export leaves the panel as background.
    const QImage exported = Export(*page);
    // The middle of the panel at page scale, where a window paint would show the placeholder.
    EXPECT_EQ(exported.pixel(400, 300), kBlue);

    // A canvas window not laid out yet does not keep a page from being made.
    canvas.size = QSize(0, 0);
    CPageItem *early = AddPage({{0.25f, 0.25f, 0.5f, 0.5f}});
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->Thumbnail().size(), QSize(120, 110));
}

TEST_F(Album, PhotoFillsItsPanelCroppedToTheMiddle)
{
    canvas.size = QSize(400, 400);
    CPageItem *page = AddPage({{0.25f, 0.25f, 0.5f, 0.5f}}, QSize(800, 800));
    CPhotoPanel *panel = page->Layout().PanelAt(0);
    panel->SetPhoto(SavePhoto(WidePhoto(), QStringLiteral("wide.png")));

    const QImage screen = Paint(*page);
    // Panel (100, 100, 200, 200) inside its grey border: green only.
    EXPECT_EQ(CountNear(screen, QRect(102, 102, 196, 196), kGreen, 30), 196 * 196);
    // The crop is in photo pixels and is read after the paint. The square takes the full height of
    // 300 and the same width, starting at (400 - 300) / 2 = 50.
    EXPECT_EQ(panel->SourcePart(), (FloatRect{50, 0, 300, 300}));
    EXPECT_TRUE(panel->DragFlag());

    const QImage exported = Export(*page);
    // At page scale the panel covers 200 to 599 both ways. The count leaves out its outermost
    // pixels, and columns 199 and 600 just outside must still be background.
    EXPECT_EQ(CountNear(exported, QRect(201, 201, 398, 398), kGreen, 30), 398 * 398);
    EXPECT_EQ(exported.pixel(199, 400), kWhite);
    EXPECT_EQ(exported.pixel(600, 400), kWhite);
}

TEST_F(Album, RotatedPhotoTurnsAboutThePanelCentre)
{
    CPageItem *page = AddPage({{0, 0, 0.5f, 1}}, QSize(400, 200));
    QImage photo(200, 200, QImage::Format_RGB32);
    photo.fill(kBlue);
    // The temporary painter is destroyed at the end of this statement, so drawing has finished
    // before the photo is saved.
    QPainter(&photo).fillRect(0, 0, 200, 100, QColor(kRed)); // top half red
    CPhotoPanel *panel = page->Layout().PanelAt(0);
    panel->SetPhoto(SavePhoto(photo, QStringLiteral("halves.png")));
    panel->SetRotate(90);

    const QImage exported = Export(*page);
    // Turned clockwise: red on the right half of the panel, blue on the left.
    EXPECT_TRUE(Near(exported.pixel(150, 100), kRed, 30));
    EXPECT_TRUE(Near(exported.pixel(50, 100), kBlue, 30));
    // The wide tolerance accepts red or a blend of the two halves at the seam but still rejects
    // pure blue, which differs from red by 255 in two channels.
    EXPECT_TRUE(Near(exported.pixel(100, 20), kRed, 200)); // the seam runs top to bottom
    EXPECT_EQ(exported.pixel(300, 100), kWhite);           // nothing spills out of the panel
}

TEST_F(Album, FastPathCopiesTheCacheAndPanningRedrawsOnlyTheSelectedPanel)
{
    canvas.size = QSize(400, 200);
    CPageItem *page = AddPage({{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}}, QSize(400, 200));
    page->Layout().PanelAt(0)->SetPhoto(SavePhoto(WidePhoto(), QStringLiteral("a.png")));
    page->Layout().PanelAt(1)->SetPhoto(SavePhoto(WidePhoto(), QStringLiteral("b.png")));
    Paint(*page);
    // The first paint must leave a usable cache and a snapshot file behind, because the steps
    // below detect a redraw by changes to these two.
    ASSERT_TRUE(page->UseCanvasDirectly());
    ASSERT_TRUE(QFileInfo(page->Path()).size() > 0);

    // Nothing changed: the cache is copied, the snapshot is not rewritten.
    QFile::remove(page->Path());
    QImage &cache = CPageRenderer::CanvasCache().Image();
    // Red probes are put into the cache, one in each panel, where the photos are green. A probe
    // that reaches the window shows that its panel was copied, and one that turns green shows that
    // it was drawn again.
    cache.setPixel(50, 100, kRed);
    cache.setPixel(250, 100, kRed);
    EXPECT_EQ(Paint(*page).pixel(50, 100), kRed);
    EXPECT_FALSE(QFile::exists(page->Path()));

    // Panning the right panel redraws it alone.
    page->SelectPanel(page->Layout().PanelAt(1));
    // Panning is on only during this one paint. Together with the selected panel it limits the
    // redraw to the right half.
    page->SetPanning(true);
    const QImage screen = Paint(*page);
    page->SetPanning(false);
    EXPECT_EQ(screen.pixel(50, 100), kRed) << "left panel kept from the cache";
    EXPECT_TRUE(Near(screen.pixel(250, 100), kGreen, 30)) << "selected panel redrawn";
    EXPECT_TRUE(QFile::exists(page->Path())) << "a redraw rewrites the snapshot";
    // The selection marks are on the window only, never in the cache.
    EXPECT_EQ(screen.pixel(201, 100), kRed);
    EXPECT_EQ(screen.pixel(398, 4), kRed); // pan squares top-right (DragFlag)
    // The cache is fetched again, since it is the stored image and not the window that must be
    // free of marks.
    EXPECT_NE(CPageRenderer::CanvasCache().Image().pixel(201, 100), kRed);

    // One pixel more canvas: a new cache, every panel drawn again.
    canvas.size = QSize(401, 200);
    // The left probe gives way to the photo's green, so the old cache was not carried over into
    // the new size.
    const QImage resized = Paint(*page);
    EXPECT_EQ(CPageRenderer::CanvasCache().Size(), QSize(401, 200));
    EXPECT_TRUE(Near(resized.pixel(50, 100), kGreen, 30));
}

TEST_F(Album, CanvasRescalesWidgetsAndDrawsThemOnTheWindowOnly)
{
    canvas.size = QSize(400, 300);
    CPageItem *page = AddPage({}, QSize(800, 600), 0, 0, 0xFFFFFFFF);
    auto note = std::make_unique<CWText>();
    note->SetRect({100, 100, 300, 160});
    // Records the page and canvas sizes the rectangle refers to. Here they are equal, so painting
    // on a canvas of half the size has to halve the rectangle.
    note->RecordScale(QSize(800, 600), QSize(800, 600));
    note->SetFontSize(30);
    note->SetText(QStringLiteral("HHHH"));
    CWidget *widget = page->Widgets().Append(std::move(note));

    const QImage screen = Paint(*page);
    // The canvas is half the page: the note was brought to canvas pixels.
    EXPECT_EQ(widget->GetRect(), (WidgetRect{50, 50, 150, 80}));
    EXPECT_EQ(screen.pixel(50, 50), 0xFF000000u); // its dotted outline
    // No text colour was set on the note, so the count relies on its default red. The loose
    // tolerance takes in smoothed edges.
    EXPECT_GT(CountNear(screen, QRect(50, 50, 100, 30), kRed, 60), 20);
    EXPECT_EQ(CountNear(CPageRenderer::CanvasCache().Image(), QRect(50, 50, 100, 30), kRed, 60), 0);
    // The page list's thumbnail (120 x 90 in a 120 x 110 box) shows the note
    // as the window does, without its outline.
    const QImage &thumbnail = page->Thumbnail();
    ASSERT_EQ(thumbnail.size(), QSize(120, 110));
    // The thumbnail is 120 / 400 = 0.3 of the canvas, with 10 rows of band above. The note's (50,
    // 50) becomes (15, 15 + 10), its width of 100 becomes 30 and its height of 30 becomes 9.
    EXPECT_GT(CountNear(thumbnail, QRect(15, 25, 30, 9), kRed, 80), 0);
    EXPECT_FALSE(Near(thumbnail.pixel(15, 25), 0xFF000000u, 60)) << "no dotted outline";
}

TEST_F(Album, ExportDrawsTextAtPageScaleWithoutMarksAndLeavesWidgetsAlone)
{
    canvas.size = QSize(400, 300);
    CPageItem *page = AddPage({}, QSize(800, 600));
    auto note = std::make_unique<CWText>();
    note->SetRect({50, 50, 150, 80}); // canvas pixels, canvas half the page
    // The recorded canvas is half the page, so the export must double the rectangle to (100, 100,
    // 300, 160) for drawing.
    note->RecordScale(QSize(800, 600), QSize(400, 300));
    note->SetFontSize(30);
    note->SetForeColor(0xFF000000);
    note->SetText(QStringLiteral("H"));
    // Selected, so that selection marks would appear in the export if it drew them.
    note->SetSelected(true);
    CWidget *widget = page->Widgets().Append(std::move(note));

    const QImage exported = Export(*page);
    // 30 points at 96 dpi: a capital H about 29 pixels tall, inside the note's
    // page rectangle (100, 100, 300, 160).
    QRect ink;
    // Grows a box around each dark pixel. If no text is drawn the box stays null, which contains()
    // rejects, so a blank export fails as well.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (qRed(exported.pixel(x, y)) < 100)
                ink |= QRect(x, y, 1, 1);
    EXPECT_TRUE(QRect(100, 100, 200, 60).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width()
                                                         << "x" << ink.height();
    // 30 points are 30 * 96 / 72 = 40 pixels of font size, and a capital is a little under three
    // quarters of that. The margin of 3 allows for different fonts.
    EXPECT_NEAR(ink.height(), 29, 3);
    EXPECT_EQ(CountNear(exported, exported.rect(), kRed, 60), 0) << "no selection marks";
    // The export must leave the widget in canvas pixels with its recorded size and its selection
    // visible, or the next window paint would start from page-scale values.
    EXPECT_EQ(widget->GetRect(), (WidgetRect{50, 50, 150, 80}));
    EXPECT_EQ(widget->RecordedCanvasSize(), QSize(400, 300));
    EXPECT_FALSE(widget->HideSelection());
}

TEST_F(Album, ThumbnailOfAWidePageHasGreyBands)
{
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(kGreen);
    // Scaled to fit, 400 x 100 becomes 100 x 25, which leaves about 37 grey rows above and below.
    // Rows 5 and 95 fall in the bands, row 50 in the picture.
    const QImage thumbnail = CPageRenderer::MakeThumbnail(wide, QSize(100, 100));
    ASSERT_EQ(thumbnail.size(), QSize(100, 100));
    EXPECT_EQ(thumbnail.pixel(50, 5), 0xFF646464u);
    EXPECT_EQ(thumbnail.pixel(50, 95), 0xFF646464u);
    EXPECT_EQ(thumbnail.pixel(50, 50), kGreen);
    EXPECT_EQ(thumbnail.pixel(0, 50), kGreen);
    // A default QSize is invalid, and the result is a null image rather than an empty picture.
    EXPECT_TRUE(CPageRenderer::MakeThumbnail(wide, QSize()).isNull());
}

TEST_F(Album, ExportWritesEveryFormatReadableByItsCodec)
{
    CPageItem *page = AddPage({{0, 0, 0.5f, 1}}, QSize(120, 80), 4, 0, 0xFFFFFFFF, 0xFF0000FF);
    QImage photo(60, 80, QImage::Format_RGB32);
    photo.fill(0xFFC08040);
    page->Layout().PanelAt(0)->SetPhoto(SavePhoto(photo, QStringLiteral("p.png")));
    // Prepared once for the whole loop: every format is written from the same export bitmap.
    CPageRenderer::PrepareExportBitmap(*page);

    const struct {
        int format;
        const char *suffix;
        const char *codec;
        int tolerance;
    } cases[] = {
        {1, "bmp", "bmp", 0}, {2, "gif", "gif", 48}, {3, "jpg", "jpeg", 6},
        {4, "png", "png", 0}, {6, "tif", "tiff", 0}, {7, "tga", "tga", 0},
    };
    // The tolerance follows the codec: zero for the lossless true-colour formats, a little for
    // JPEG, and more for GIF with its palette of at most 256 colours. Reading TIFF and TGA back
    // needs Qt's image format plugins.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suffix);
        const QString path = dir.filePath(QStringLiteral("out/%1.%2").arg(c.format).arg(QLatin1String(c.suffix)));
        // The test does not make the out directory, so ExportPageTo has to create it for the first
        // file.
        ASSERT_TRUE(CPageRenderer::ExportPageTo(*page, path, c.format));
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(c.codec));
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(back.size(), QSize(120, 80));
        EXPECT_TRUE(Near(back.pixel(1, 40), kBlue, c.tolerance));          // frame
        EXPECT_TRUE(Near(back.pixel(30, 40), 0xFFC08040, c.tolerance));    // photo
        EXPECT_TRUE(Near(back.pixel(90, 40), kWhite, c.tolerance));        // background
    }
}

TEST_F(Album, JpegIsTwentyFourBitAtQualityHundredUnlessGrey)
{
    // Number of components in the JPEG frame header (SOF0..SOF2).
    auto components = [](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray data = file.readAll();
        // The component count is the tenth byte from the marker, after the two marker bytes, two
        // of length, one of precision and two each of height and width. The loop bound keeps that
        // index inside the data. The lambda returns -1 if the file cannot be opened or has no such
        // header.
        for (qsizetype i = 0; i + 9 < data.size(); ++i)
            if (uchar(data[i]) == 0xFF && (uchar(data[i + 1]) & 0xFC) == 0xC0 && uchar(data[i + 1]) != 0xC4)
                return int(uchar(data[i + 9]));
        return -1;
    };
    QImage colour(64, 64, QImage::Format_RGB32);
    // The factors keep each channel in range: at 63, red and green reach 252 and blue falls to
    // 129.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            colour.setPixel(x, y, qRgb(x * 4, y * 4, 255 - x * 2));
    const QString colourPath = dir.filePath(QStringLiteral("colour.jpg"));
    ASSERT_TRUE(CBitmapHolder::WriteImage(colour, colourPath, CBitmapHolder::kJpeg));
    EXPECT_EQ(components(colourPath), 3);
    // Quality 100 keeps a smooth ramp within a couple of levels.
    const QImage back(colourPath);
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            worst = std::max({worst, std::abs(qRed(back.pixel(x, y)) - qRed(colour.pixel(x, y))),
                              std::abs(qBlue(back.pixel(x, y)) - qBlue(colour.pixel(x, y)))});
    EXPECT_LE(worst, 4);

    // The same RGB32 format as the colour image, so the single component must come from the pixels
    // all being grey, not from the image type.
    QImage grey(64, 64, QImage::Format_RGB32);
    grey.fill(qRgb(90, 90, 90));
    const QString greyPath = dir.filePath(QStringLiteral("grey.jpg"));
    ASSERT_TRUE(CBitmapHolder::WriteImage(grey, greyPath, CBitmapHolder::kJpeg));
    EXPECT_EQ(components(greyPath), 1);
}

// A page image decodes of an upright photo in a wide panel only the rows
// the panel shows; the page comes out exactly as drawn from the whole photo
// (as a PDF page draws it), panned or centred, turned or not. Every row of
// the photo differs, so a row too few at a crop's edge would show.
TEST_F(Album, ExportDecodingOnlyTheRowsShownDrawsAsTheWholePhoto)
{
    QImage upright(1200, 1600, QImage::Format_RGB32);
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            upright.setPixel(x, y, qRgb((y * 5) & 0xFF, (x / 5 + y) & 0xFF, (y / 3) & 0xFF));
    // JPEG loss does not disturb the exact comparison, because both drawings decode this same
    // file.
    const QString photo = SavePhoto(upright, QStringLiteral("upright.jpg"));
    CPageItem *page = AddPage({{0, 0, 1, 0.25f}, {0, 0.25f, 1, 0.25f}, {0, 0.5f, 0.5f, 0.5f}}, QSize(400, 600), 4,
                              2, 0xFF101010);
    for (int i = 0; i < 3; ++i)
        page->Layout().PanelAt(i)->SetPhoto(photo);
    // Rows 1013 to 1465 of 1600 at full width, well below where a centred crop of that height
    // would begin, at about 573.
    page->Layout().PanelAt(1)->SetSourcePart(FloatRect{0, 1013, 1200, 453}); // panned near the bottom
    page->Layout().PanelAt(2)->SetRotate(90);

    const QImage shownRows = Export(*page);
    QImage wholePhotos(page->PageSize(), QImage::Format_RGB32);
    // The reference page gets its background by hand, since DrawPage is called directly here
    // instead of through RenderExport.
    wholePhotos.fill(page->BackgroundColor());
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&wholePhotos);
        CPageRenderer::DrawPage(painter, *page, wholePhotos.size(), CPageRenderer::DecodeExportPhotos(*page),
                                DrawTarget::Export);
    }
    ASSERT_EQ(shownRows.size(), wholePhotos.size());
    int differing = 0;
    for (int y = 0; y < shownRows.height(); ++y)
        for (int x = 0; x < shownRows.width(); ++x)
            differing += shownRows.pixel(x, y) != wholePhotos.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // The photo shows, rows apart.
    EXPECT_NE(shownRows.pixel(200, 75) | 0xFF000000, page->BackgroundColor() | 0xFF000000);
    // Guards against a hollow match: two drawings without the photo would be equal too, but would
    // not change from row to row here.
    EXPECT_NE(shownRows.pixel(200, 70), shownRows.pixel(200, 80));
}

TEST_F(Album, ExportPageNamesFilesByListPositionAndKeepsMissingPhotos)
{
    CPageItem *first = AddPage({{0, 0, 1, 1}}, QSize(100, 80), 0, 0, 0xFF00FF00);
    CPageItem *second = AddPage({{0, 0, 1, 1}}, QSize(100, 80), 0, 0, 0xFF0000FF);
    const QString photo = SavePhoto(WidePhoto(), QStringLiteral("gone.png"));
    second->Layout().PanelAt(0)->SetPhoto(photo);
    // The photo is deleted after the panel has taken its path, so the export meets a path whose
    // file is gone.
    QFile::remove(photo);

    const QString images = project.PublishLocation() + QStringLiteral("/Images/");
    ASSERT_TRUE(QDir().mkpath(images));
    // An old file already has the first page's name. It is not a readable image, so the green
    // pixel read below shows that it was replaced.
    QFile stale(images + QStringLiteral("1.png"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    for (CPageItem *page : {first, second}) {
        // Each page is prepared just before its own export, because the export bitmap is shared
        // between pages.
        CPageRenderer::PrepareExportBitmap(*page);
        EXPECT_TRUE(CPageRenderer::ExportPage(*page, project.PublishLocation(), CBitmapHolder::kPng));
    }
    EXPECT_EQ(QImage(images + QStringLiteral("1.png")).pixel(50, 40), kGreen);
    // The deleted photo leaves the background there and stays in its panel.
    EXPECT_EQ(QImage(images + QStringLiteral("2.png")).pixel(50, 40), kBlue);
    EXPECT_EQ(second->Layout().PanelAt(0)->PhotoPath(), photo);

    // Any other format code is written as JPEG under ".jpg".
    CPageRenderer::PrepareExportBitmap(*first);
    EXPECT_TRUE(CPageRenderer::ExportPage(*first, project.PublishLocation(), 5));
    QImageReader jpeg(images + QStringLiteral("1.jpg"));
    EXPECT_EQ(jpeg.format(), QByteArray("jpeg"));

    // Without an export bitmap nothing is written.
    CPageRenderer::ExportBitmap().Release();
    // ExportPage does not prepare the bitmap itself. Once it is released, the call reports
    // failure.
    EXPECT_FALSE(CPageRenderer::ExportPage(*second, project.PublishLocation(), CBitmapHolder::kPng));
}

TEST(BitmapHolder, ReadsSnapshotsStraightFromTheirFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.pag"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(kRed);
    // The format is named because the .pag suffix tells Qt nothing. The file holds plain BMP data.
    ASSERT_TRUE(image.save(path, "BMP"));
    {
        CBitmapHolder holder;
        ASSERT_TRUE(holder.LoadFromFile(path));
        EXPECT_EQ(holder.Size(), QSize(8, 6));
        // The RGB32 source comes back premultiplied, so callers can count on one format, while
        // HasAlpha still reports an opaque picture.
        EXPECT_EQ(holder.Image().format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(holder.Image().pixel(7, 5), kRed);
        EXPECT_FALSE(holder.HasAlpha());
        EXPECT_EQ(thePaintManager.GetImage(path), nullptr) << "snapshots are no skin images";
    }
    QImage translucent(2, 2, QImage::Format_ARGB32);
    translucent.fill(0xFFFFFFFF);
    // One translucent pixel among opaque ones is enough for HasAlpha to be true.
    translucent.setPixel(1, 1, 0x80FFFFFF);
    const QString png = dir.filePath(QStringLiteral("t.png"));
    ASSERT_TRUE(translucent.save(png, "PNG"));

    CBitmapHolder holder;
    ASSERT_TRUE(holder.LoadFromFile(png));
    EXPECT_TRUE(holder.HasAlpha());
    // A failed load also drops the picture held before, so the holder ends up invalid instead of
    // keeping the PNG.
    EXPECT_FALSE(holder.LoadFromFile(dir.filePath(QStringLiteral("missing.pag"))));
    EXPECT_FALSE(holder.IsValid());
    EXPECT_FALSE(holder.CreateSolid(0, 10, 0));
    // With nothing loaded there is nothing to save, even with a valid path and format.
    EXPECT_FALSE(holder.SaveToFile(dir.filePath(QStringLiteral("x.png")), CBitmapHolder::kPng));
    ASSERT_TRUE(holder.CreateSolid(4, 4, 0x00112233)); // alpha ignored: opaque
    EXPECT_EQ(holder.Image().pixel(3, 3), 0xFF112233u);
    // The holder has a valid picture again, so the two refusals come from the arguments. Format
    // code 5 is rejected here, whereas ExportPage turns it into JPEG.
    EXPECT_FALSE(holder.SaveToFile(dir.filePath(QStringLiteral("x.bin")), 5));
    EXPECT_FALSE(holder.SaveToFile(QString(), CBitmapHolder::kPng));
}

TEST(TgaWriter, WritesBottomUpTrueColourWithTheFooter)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, kRed);
    image.setPixel(1, 0, kGreen);
    image.setPixel(2, 0, kBlue);
    image.setPixel(0, 1, 0xFF010203);
    image.setPixel(1, 1, kWhite);
    image.setPixel(2, 1, 0xFF000000);
    const QByteArray tga = CTgaWriter::Encode(image);
    // An 18-byte header, 3 x 2 pixels of 3 bytes without compression or row padding, and a 26-byte
    // footer: 62 bytes.
    ASSERT_EQ(tga.size(), 18 + 3 * 2 * 3 + 26);
    // Byte 2 is the image type, where 2 means uncompressed true colour. Byte 16 is the number of
    // bits per pixel.
    EXPECT_EQ(tga[2], char(2));
    EXPECT_EQ(tga[16], char(24));
    // First stored row is the bottom one, in blue-green-red order.
    EXPECT_EQ(tga.mid(18, 3), QByteArray("\x03\x02\x01", 3));
    // The explicit length of 18 makes the signature's closing zero byte part of the comparison.
    EXPECT_TRUE(tga.endsWith(QByteArray("TRUEVISION-XFILE.\0", 18)));
    // TGA stores width and height in 16 bits, so 70000 exceeds the limit of 65535 and Encode
    // returns an empty array.
    EXPECT_TRUE(CTgaWriter::Encode(QImage(70000, 1, QImage::Format_RGB32)).isEmpty());

    QImage alpha(2, 2, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 128));
    const QByteArray withAlpha = CTgaWriter::Encode(alpha);
    EXPECT_EQ(withAlpha[16], char(32));
    // The low four bits of the descriptor byte give the alpha depth. Bit 5 stays clear, which
    // marks the rows as stored from the bottom up.
    EXPECT_EQ(withAlpha[17], char(8));
    // Pixels are stored as blue, green, red, alpha, so the first alpha is at 18 + 3 = 21.
    EXPECT_EQ(uchar(withAlpha[21]), 128);
}
