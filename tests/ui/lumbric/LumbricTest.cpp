/*
 * Exercises the ui/lumbric layer without a window: images and fonts go into a local CPaintManager,
 * CRenderEngine draws with them onto an in-memory QImage, and the test reads pixels back. Small
 * helpers build the pictures and archives in code, so no fixture file has to lie beside the tests.
 * Painters sit in inner scopes or are ended by hand, which finishes the drawing before the canvas
 * is read. LumbricRect takes left, top, right and bottom, with right and bottom just outside the
 * area, and the expected pixels rest on that.
 */
#include <memory>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include "ui/lumbric/Lumbric.h"

namespace {

void EnsureGuiApp()
{
    // Static because QGuiApplication keeps references to argc and argv, which must stay valid as
    // long as the application object does.
    static int argc = 1;
    static char name[] = "test_ui_lumbric";
    static char *argv[] = {name, nullptr};
    // Left alive until the process ends: destroying it from an exit handler
    // runs after Qt's own globals are gone.
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

// The fill is written as a raw pixel value into a premultiplied image, so a translucent colour
// would have to be passed premultiplied; opaque ones are the same in both forms.
QImage Canvas(int w, int h, QRgb fill = 0xFFFFFFFF)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// A 4 x 2 picture whose every pixel is different, so a drawn part can be
// recognised by its colours.
QImage Pattern()
{
    QImage image(4, 2, QImage::Format_ARGB32);
    // Red tells the column and green the row: (0, 0) is (10, 20, 200) and (3, 1) is (130, 120,
    // 200). qRgb sets alpha to 255, so the picture is opaque although its format has an alpha
    // channel.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(40 * x + 10, 100 * y + 20, 200));
    return image;
}

QByteArray PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix from which Qt could choose it.
    image.save(&buffer, "PNG");
    return bytes;
}

// A ZIP archive with the given entries, written by minizip to a file and read
// back, as the skin module would carry it.
QByteArray MakeZip(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    // Deleted with its contents on return. The QFile below is declared later and so is closed
    // first, after readAll has copied the bytes out.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("a.zip")).toUtf8();
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto &[name, data] : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, 9, 0),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())), ZIP_OK);
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory and the end record; the file is not a readable archive
    // before this.
    zipClose(zip, nullptr);
    QFile file(QString::fromUtf8(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Gives each test its own store and temporary folder. TearDown runs before the members are
// destroyed, so the store is emptied while the folder still exists.
class ImageStore : public ::testing::Test {
protected:
    void TearDown() override { store.RemoveAllImages(); }
    CPaintManager store;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ImageStore, AddsFilesByPathAndReportsAlpha)
{
    const QString opaque = dir.filePath(QStringLiteral("opaque.png"));
    const QString translucent = dir.filePath(QStringLiteral("translucent.png"));
    ASSERT_TRUE(Pattern().save(opaque));
    QImage glass = Pattern();
    // One translucent pixel is the whole difference from the opaque file, so hasAlpha has to
    // notice a single pixel.
    glass.setPixel(3, 1, qRgba(1, 2, 3, 128));
    ASSERT_TRUE(glass.save(translucent));

    const TImageInfo *a = store.AddImage(opaque, nullptr, 0);
    const TImageInfo *b = store.AddImage(translucent);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->width, 4);
    EXPECT_EQ(a->height, 2);
    EXPECT_FALSE(a->hasAlpha);
    EXPECT_TRUE(b->hasAlpha);
    // The path given to AddImage is the key, and the lookup returns the same record, not a second
    // one.
    EXPECT_EQ(store.GetImage(opaque), a);
    EXPECT_EQ(a->bitmap.pixel(1, 1), Pattern().pixel(1, 1));

    // A file that cannot be loaded gives null instead of an empty record.
    EXPECT_EQ(store.AddImage(dir.filePath(QStringLiteral("missing.png"))), nullptr);
    EXPECT_TRUE(store.RemoveImage(opaque));
    // Removing a path that is no longer stored is harmless and reported as false. The pointer a
    // must not be used from here on.
    EXPECT_FALSE(store.RemoveImage(opaque));
    EXPECT_EQ(store.GetImage(opaque), nullptr);
    store.RemoveAllImages();
    EXPECT_EQ(store.ImageCount(), 0);
}

TEST_F(ImageStore, ReloadingAFileRefreshesTheRecordInPlace)
{
    // A page snapshot is rewritten and loaded again under the same path: the
    // store must not hand back the old pixels, and a record already handed
    // out must stay usable.
    const QString path = dir.filePath(QStringLiteral("1.pag"));
    // The format is passed by name because the suffix .pag tells Qt nothing; the store likewise
    // has to load the file without help from its suffix.
    ASSERT_TRUE(Canvas(3, 3, 0xFF0000FF).save(path, "BMP"));
    const TImageInfo *first = store.AddImage(path);
    ASSERT_NE(first, nullptr);
    // A QImage copy shares its pixels until one side changes. It stands for a holder that took the
    // bitmap before the reload, and must keep the blue 3 x 3 picture through both the reload and
    // the removal.
    const QImage heldByHolder = first->bitmap;

    ASSERT_TRUE(Canvas(5, 2, 0xFF00FF00).save(path, "BMP"));
    const TImageInfo *second = store.AddImage(path);
    // Same address, new contents: whoever kept the record pointer sees the 5 x 2 green picture
    // without asking again.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->width, 5);
    EXPECT_EQ(second->bitmap.pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(heldByHolder.pixel(0, 0), 0xFF0000FFu);
    store.RemoveImage(path);
    EXPECT_EQ(heldByHolder.width(), 3);
}

TEST_F(ImageStore, TakesEveryPngOfAZipInMemory)
{
    const QByteArray zip = MakeZip({{"vl_normal.png", PngBytes(Pattern())},
                                    {"icons/turn_left.png", PngBytes(Canvas(16, 16))},
                                    {"readme.txt", "not an image"},
                                    {"broken.png", "\x89PNG but cut short"},
                                    {"LOGO.PNG", PngBytes(Canvas(2, 2))}});
    // Three of five entries count: readme.txt has the wrong suffix and broken.png does not decode.
    // LOGO.PNG comes after the broken one, so a bad picture must not end the walk, and the suffix
    // is matched without regard to case.
    EXPECT_EQ(store.AddImageFromZIP(zip.constData(), kZipFromMemory, zip.size()), 3);
    ASSERT_NE(store.GetImage(QStringLiteral("vl_normal.png")), nullptr);
    EXPECT_EQ(store.GetImage(QStringLiteral("vl_normal.png"))->width, 4);
    // The key is the entry's full name, folder included.
    EXPECT_NE(store.GetImage(QStringLiteral("icons/turn_left.png")), nullptr);
    EXPECT_NE(store.GetImage(QStringLiteral("LOGO.PNG")), nullptr);
    EXPECT_EQ(store.GetImage(QStringLiteral("readme.txt")), nullptr);
    EXPECT_EQ(store.GetImage(QStringLiteral("broken.png")), nullptr);
    EXPECT_EQ(store.GetImage(QStringLiteral("VL_NORMAL.png")), nullptr); // names are exact
}

TEST_F(ImageStore, RefusesDamagedArchivesWithoutReadingOutside)
{
    const QByteArray zip = MakeZip({{"a.png", PngBytes(Pattern())}, {"b.png", PngBytes(Pattern())}});
    struct Case {
        const char *what;
        QByteArray data;
    };
    QByteArray corruptDirectory = zip;
    // Point the central directory's offset far beyond the end.
    const qsizetype eocd = corruptDirectory.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GT(eocd, 0);
    // Bytes 16 to 19 of the end record hold the directory's offset, lowest byte first. Setting the
    // first to FF and the last to 7F gives at least 0x7F0000FF, far past this small archive yet
    // still positive as a signed 32-bit number.
    corruptDirectory[eocd + 16] = char(0xFF);
    corruptDirectory[eocd + 19] = char(0x7F);
    // Half an archive has lost its end record; the end record alone still promises two entries,
    // but no directory stands before it.
    const Case cases[] = {
        {"cut in half", zip.left(zip.size() / 2)},
        {"only the end record", zip.mid(eocd)},
        {"directory offset out of range", corruptDirectory},
        {"empty", QByteArray()},
        {"text", QByteArray("hello")},
    };
    for (const Case &c : cases) {
        // At least one byte is allocated so that the empty case also passes a real pointer, with a
        // size of 0. For the other cases the buffer is exactly as long as the data.
        SCOPED_TRACE(c.what);
        // Copied so that the sanitizers see reads past the buffer.
        const std::unique_ptr<char[]> copy(new char[size_t(qMax<qsizetype>(c.data.size(), 1))]);
        memcpy(copy.get(), c.data.constData(), size_t(c.data.size()));
        EXPECT_EQ(store.AddImageFromZIP(copy.get(), kZipFromMemory, c.data.size()), 0);
    }
    // The archive itself is intact here, so the 0 comes from the unsupported source kind 7.
    EXPECT_EQ(store.AddImageFromZIP(zip.constData(), 7, zip.size()), 0);
    // The store is shared by all the cases above, so this also catches a refused archive that left
    // a picture behind.
    EXPECT_EQ(store.ImageCount(), 0);

    const QString onDisk = dir.filePath(QStringLiteral("skin.zip"));
    QFile file(onDisk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zip);
    // Closed first so that buffered bytes reach the disk before the store opens the file by name.
    file.close();
    // With kZipFromFile the first argument is a UTF-8 path instead of archive bytes, and a size of
    // 0 is accepted.
    EXPECT_EQ(store.AddImageFromZIP(onDisk.toUtf8().constData(), kZipFromFile, 0), 2);
}

TEST(PaintManagerFonts, UnknownIndexesGiveTheDefaultFont)
{
    CPaintManager store;
    store.SetDefaultFont(QStringLiteral("Liberation Serif"), 15);
    const int bold = store.AddFont(QStringLiteral("Liberation Sans"), 20, true, false, true);
    // Indexes count from 0 in the order of adding. The default font set above takes no index.
    EXPECT_EQ(bold, 0);
    EXPECT_EQ(store.GetFont(bold).pixelSize(), 20);
    EXPECT_TRUE(store.GetFont(bold).bold());
    EXPECT_TRUE(store.GetFont(bold).italic());
    // Both a negative index and one past the end fall back to the default font, so callers can
    // pass -1 to ask for it.
    EXPECT_EQ(store.GetFont(-1).pixelSize(), 15);
    EXPECT_EQ(store.GetFont(7).family(), QStringLiteral("Liberation Serif"));
    store.RemoveAllFonts();
    EXPECT_EQ(store.FontCount(), 0);
    // RemoveAllFonts leaves the default in place: index 0, which was the 20 pixel font, now gives
    // the 15 pixel one.
    EXPECT_EQ(store.GetFont(0).pixelSize(), 15);
}

TEST(PaintManagerGlobal, KeepsTheResourceInstance)
{
    int module = 0;
    CPaintManager::SetResourceInstance(&module);
    EXPECT_EQ(CPaintManager::GetResourceInstance(), &module);
    // The instance is static and module is a local variable, so it is reset before the test ends;
    // otherwise later tests in the process would see a dangling pointer.
    CPaintManager::SetResourceInstance(nullptr);
    EXPECT_EQ(CPaintManager::GetResourceInstance(), nullptr);
}

TEST(DrawImageString, PlacesSourceAndDestAndFade)
{
    CPaintManager store;
    store.AddImage(QStringLiteral("pattern"), Pattern());
    const QImage pattern = Pattern();
    const QRgb white = 0xFFFFFFFF;

    // One drawing: the modifier string, the rectangle to paint within, the canvas point to look
    // at, and the colour expected there.
    struct Case {
        const char *modify;
        QRect paint;
        QPoint probe;
        QRgb expected;
    };
    // item is (10, 10, 18, 14) on a 30 x 20 canvas.
    const QRect item = LumbricRect(10, 10, 18, 14);
    // To trace a probe, subtract the target's corner and divide by the scale. (17, 13) is 7, 3
    // into the item, which at 2x is image pixel (3, 1). With dest='1,1,5,3' the target is 4 x 2 at
    // (11, 11), so (14, 12) is again (3, 1), unscaled. A smaller paint rectangle cuts the result
    // but does not change the scale.
    const Case cases[] = {
        // Without modifiers the 4 x 2 image is stretched 2x into the 8 x 4 item.
        {"", item, {10, 10}, pattern.pixel(0, 0)},
        {"", item, {17, 13}, pattern.pixel(3, 1)},
        {"", item, {18, 14}, white},
        // dest is relative to the item's top-left corner.
        {"dest='1,1,5,3'", item, {11, 11}, pattern.pixel(0, 0)},
        {"dest='1,1,5,3'", item, {14, 12}, pattern.pixel(3, 1)},
        {"dest='1,1,5,3'", item, {10, 10}, white},
        // source picks pixels of the image.
        {"dest='0,0,1,1' source='2,1,3,2'", item, {10, 10}, pattern.pixel(2, 1)},
        // Output stays inside the paint rectangle.
        {"", LumbricRect(14, 10, 18, 14), {10, 10}, white},
        {"", LumbricRect(14, 10, 18, 14), {17, 13}, pattern.pixel(3, 1)},
        // fade 0 draws nothing.
        {"fade='0'", item, {10, 10}, white},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modify);
        QImage canvas = Canvas(30, 20);
        {
            QPainter dc(&canvas);
            // True means that the image was found and the modifiers were understood, not that
            // something was painted: the fade='0' case returns true as well.
            EXPECT_TRUE(CRenderEngine::DrawImageString(&dc, &store, item, c.paint, QStringLiteral("pattern"),
                                                       QString::fromLatin1(c.modify)));
        }
        EXPECT_EQ(canvas.pixel(c.probe), c.expected) << c.probe.x() << "," << c.probe.y();
    }

    // Half fade blends with what is below.
    QImage canvas = Canvas(30, 20, 0xFF000000);
    store.AddImage(QStringLiteral("white"), Canvas(1, 1));
    {
        QPainter dc(&canvas);
        EXPECT_TRUE(CRenderEngine::DrawImageString(&dc, &store, item, item, QStringLiteral("white"),
                                                   QStringLiteral("fade='128'")));
    }
    // White at 128 of 255 over black gives about 128; the tolerance of 2 leaves room for rounding
    // in the blend.
    EXPECT_NEAR(qRed(canvas.pixel(12, 12)), 128, 2);
}

TEST(DrawImageString, FailsForUnknownImagesAndBadValues)
{
    CPaintManager store;
    store.AddImage(QStringLiteral("pattern"), Pattern());
    QImage canvas = Canvas(10, 10);
    QPainter dc(&canvas);
    const QRect item(0, 0, 10, 10);
    // Refusals, one cause at a time: an unknown name, an empty name, no store, a dest with three
    // numbers instead of four, and a fade that is not a number.
    EXPECT_FALSE(CRenderEngine::DrawImageString(&dc, &store, item, item, QStringLiteral("nothing.png")));
    EXPECT_FALSE(CRenderEngine::DrawImageString(&dc, &store, item, item, QString()));
    EXPECT_FALSE(CRenderEngine::DrawImageString(&dc, nullptr, item, item, QStringLiteral("pattern")));
    EXPECT_FALSE(CRenderEngine::DrawImageString(&dc, &store, item, item, QStringLiteral("pattern"),
                                                QStringLiteral("dest='1,2,3'")));
    EXPECT_FALSE(CRenderEngine::DrawImageString(&dc, &store, item, item, QStringLiteral("pattern"),
                                                QStringLiteral("fade='x'")));
    dc.end();
    // A refused call must not have painted first and failed afterwards, so the whole canvas is
    // compared.
    EXPECT_EQ(canvas, Canvas(10, 10));
}

TEST(RenderEngineShapes, OutlinesLieInsideTheirRectangle)
{
    QImage canvas = Canvas(12, 10);
    {
        QPainter dc(&canvas);
        // A width of 2 grows inwards: the band covers columns 1, 2, 9 and 10 and rows 1, 2, 7 and
        // 8. Nothing may spill outside, as it would with a pen centred on the edge.
        CRenderEngine::DrawRect(&dc, LumbricRect(1, 1, 11, 9), 2, 0xFFFF0000);
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 1 && x < 11 && y >= 1 && y < 9;
            const bool band = inside && (x < 3 || x >= 9 || y < 3 || y >= 7);
            EXPECT_EQ(canvas.pixel(x, y), band ? 0xFFFF0000u : 0xFFFFFFFFu) << x << "," << y;
        }
    }
}

TEST(RenderEngineShapes, DottedOutlineSetsEveryOtherPixel)
{
    QImage canvas = Canvas(12, 10);
    {
        QPainter dc(&canvas);
        // The edges lie at x = 2 and 9, y = 2 and 7. Dots are counted from the left end of the
        // rows and the top of the columns, so (8, 7) is dark although its coordinates add up to an
        // odd number.
        CRenderEngine::DrawDotRect(&dc, LumbricRect(2, 2, 10, 8), 0xFF000000);
    }
    EXPECT_EQ(canvas.pixel(2, 2), 0xFF000000u);
    EXPECT_EQ(canvas.pixel(3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.pixel(4, 2), 0xFF000000u);
    EXPECT_EQ(canvas.pixel(2, 4), 0xFF000000u);
    EXPECT_EQ(canvas.pixel(2, 5), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.pixel(8, 7), 0xFF000000u);
    EXPECT_EQ(canvas.pixel(9, 7), 0xFFFFFFFFu); // right edge x = 9: odd column on the bottom row
    EXPECT_EQ(canvas.pixel(9, 4), 0xFF000000u);
    EXPECT_EQ(canvas.pixel(5, 5), 0xFFFFFFFFu); // inside untouched
    EXPECT_EQ(canvas.pixel(10, 2), 0xFFFFFFFFu); // nothing past the right edge
    int dark = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            dark += canvas.pixel(x, y) == 0xFF000000u;
    // Counting from the sides' starts gives 4 dots on the top row, 4 on the bottom, 3 on the right
    // and 2 more on the left besides the shared corner: 13. The range allows one either way.
    EXPECT_GE(dark, 12);
    EXPECT_LE(dark, 14);
}

TEST(RenderEngineShapes, GradientFillsInBands)
{
    QImage canvas = Canvas(8, 6);
    {
        QPainter dc(&canvas);
        // The first and last bands carry the exact end colours, so four bands have three steps
        // between them: 255 / 3 = 85. The false makes the colour run from left to right; true
        // below runs it downwards.
        CRenderEngine::DrawGradient(&dc, QRect(0, 0, 8, 6), 0xFF000000, 0xFFFF0000, false, 4);
    }
    // Four bands two pixels wide: 0, 85, 170, 255 in red.
    const int reds[] = {0, 0, 85, 85, 170, 170, 255, 255};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(qRed(canvas.pixel(x, 0)), reds[x]) << x;
        EXPECT_EQ(canvas.pixel(x, 0), canvas.pixel(x, 5));
    }
    {
        QPainter dc(&canvas);
        CRenderEngine::DrawGradient(&dc, QRect(0, 0, 8, 6), 0xFF0000FF, 0xFF00FF00, true, 16);
    }
    // More steps than pixels: one band per row.
    EXPECT_EQ(canvas.pixel(3, 0), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(3, 5), 0xFF00FF00u);
    EXPECT_EQ(canvas.pixel(0, 2), canvas.pixel(7, 2));
    EXPECT_LT(qBlue(canvas.pixel(0, 3)), qBlue(canvas.pixel(0, 2)));
}

TEST(RenderEngineShapes, FillsLinesAndColourForm)
{
    QImage canvas = Canvas(10, 10);
    {
        QPainter dc(&canvas);
        CRenderEngine::DrawColor(&dc, LumbricRect(0, 0, 2, 2), 0xFF00FF00);
        CRenderEngine::DrawColor(&dc, LumbricRect(5, 5, 6, 6), 0x00FF0000); // transparent: nothing
        // The end point is left out: from 2 to 7 the pixels 2 to 6 are set and 7 stays white.
        CRenderEngine::DrawLine(&dc, LumbricRect(2, 8, 7, 8), 1, 0xFF0000FF);
        CRenderEngine::DrawLine(&dc, LumbricRect(0, 0, 9, 9), 1, 0xFFFF0000);
    }
    EXPECT_EQ(canvas.pixel(1, 1), 0xFFFF0000u); // the diagonal passes over the fill
    EXPECT_EQ(canvas.pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(canvas.pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(canvas.pixel(2, 8), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(6, 8), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(7, 8), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.pixel(4, 2), 0xFFFFFFFFu);
    // Drops the alpha and swaps red and blue, turning 0xAARRGGBB into the 0x00BBGGRR order of a
    // Windows COLORREF.
    EXPECT_EQ(CRenderEngine::DUIColor2RGB(0xFF112233), 0x00332211u);
    EXPECT_EQ(CRenderEngine::DUIColor2RGB(0x80FF0000), 0x000000FFu);
}

TEST(RenderEngineText, CentresSingleLinesAndClipsToTheRectangle)
{
    // Needed before fonts are measured or drawn; Qt's font code relies on a QGuiApplication.
    EnsureGuiApp();
    CPaintManager store;
    store.SetDefaultFont(QStringLiteral("Liberation Sans"), 14);
    QImage canvas = Canvas(200, 60);
    const QRect box = LumbricRect(20, 10, 180, 50);
    // DT_CALCRECT measures without drawing, so no painter is needed. The result keeps the box's
    // corner and takes the size of the text; the width is checked loosely because it depends on
    // the font installed.
    const QRect needed = CRenderEngine::DrawTextW(nullptr, &store, box, QStringLiteral("Page 12"), 0xFF000000, -1,
                                                  DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(needed.topLeft(), box.topLeft());
    EXPECT_GT(needed.width(), 20);
    EXPECT_LT(needed.width(), 120);
    {
        QPainter dc(&canvas);
        CRenderEngine::DrawTextW(&dc, &store, box, QStringLiteral("Page 12"), 0xFF000000, -1,
                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // Bounding box of the dark pixels. The threshold of 128 leaves out faint antialiased edges.
    QRect ink;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (qRed(canvas.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // The ink of the glyphs is not symmetric within the line of text that is centred, hence the 3
    // pixels of slack.
    EXPECT_NEAR(ink.center().x(), box.center().x(), 3);
    EXPECT_NEAR(ink.center().y(), box.center().y(), 3);

    // Long text is cut at the rectangle unless DT_NOCLIP.
    QImage clipped = Canvas(200, 60);
    {
        QPainter dc(&clipped);
        CRenderEngine::DrawTextW(&dc, &store, LumbricRect(0, 0, 30, 60), QStringLiteral("WWWWWWWWWW"),
                                 0xFF000000, -1, DT_SINGLELINE);
    }
    // ASSERT stops at the first stray pixel; EXPECT could report up to 10200 of them.
    for (int y = 0; y < 60; ++y)
        for (int x = 30; x < 200; ++x)
            ASSERT_EQ(clipped.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
}

TEST(RenderClip, NestsAndRestores)
{
    QImage canvas = Canvas(10, 10);
    {
        QPainter dc(&canvas);
        {
            CRenderClip outer;
            // Sets the clip on the painter and records in outer what to put back; the destructor
            // does that at the end of the scope. Clips must therefore end in reverse order and
            // before their painter.
            CRenderClip::GenerateClip(&dc, LumbricRect(0, 0, 6, 10), outer);
            {
                CRenderClip inner;
                // Narrows the clip in force instead of replacing it: columns 0 to 5 and 4 to 9
                // leave 4 and 5.
                CRenderClip::GenerateClip(&dc, LumbricRect(4, 0, 10, 10), inner);
                dc.fillRect(0, 0, 10, 1, Qt::black); // only 4..5 survive
            }
            dc.fillRect(0, 1, 10, 1, Qt::black); // 0..5
        }
        // There was no clip to begin with, so the state restored is clipping switched off, not a
        // clip of the full canvas.
        EXPECT_FALSE(dc.hasClipping());
        dc.fillRect(0, 2, 10, 1, Qt::black); // all
    }
    // Turns a canvas row into text, # for black, so that a failure shows the whole row.
    auto row = [&](int y) {
        QString s;
        for (int x = 0; x < 10; ++x)
            s += canvas.pixel(x, y) == 0xFF000000u ? QLatin1Char('#') : QLatin1Char('.');
        return s;
    };
    EXPECT_EQ(row(0), QStringLiteral("....##...."));
    EXPECT_EQ(row(1), QStringLiteral("######...."));
    EXPECT_EQ(row(2), QStringLiteral("##########"));
}

TEST(StdString, FindsComparesAndConverts)
{
    CStdString s(L"click");
    EXPECT_EQ(s.Find(L'c'), 0);
    // The second argument is where the search starts: from 1 the first c is passed over and the
    // one at 3 is found. A start past the end finds nothing, and a negative one counts as 0.
    EXPECT_EQ(s.Find(L'c', 1), 3);
    EXPECT_EQ(s.Find(L'z'), -1);
    EXPECT_EQ(s.Find(L'k', 99), -1);
    EXPECT_EQ(s.Find(L'c', -5), 0);
    EXPECT_EQ(s, CStdString(QStringLiteral("click")));
    EXPECT_NE(s, CStdString(L"Click"));
    EXPECT_EQ(s.CompareNoCase(CStdString(L"CLICK")), 0);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t *>(s)), L"click");
    CStdString copy = s;
    copy += CStdString(L"ed");
    EXPECT_EQ(copy.ToQString(), QStringLiteral("clicked"));
    // Still 5 after copy grew to "clicked", so the copy has its own text.
    EXPECT_EQ(s.GetLength(), 5);
    // Reading past the end gives 0 instead of touching memory outside the string.
    EXPECT_EQ(s.GetAt(9), 0);
    copy.Empty();
    EXPECT_TRUE(copy.IsEmpty());
    CStdString fromNull(static_cast<const wchar_t *>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
    // The last character lies beyond 16 bits: two units in a QString but one wchar_t where that
    // has 32 bits. The round trip must join and split the pair correctly.
    EXPECT_EQ(CStdString(QStringLiteral("é€𝄞")).ToQString(), QStringLiteral("é€𝄞"));
}
