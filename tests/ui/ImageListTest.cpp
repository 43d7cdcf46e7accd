// The photo list: fitting arithmetic, titles, thumbnails, entries and the
// selection rules, moving entries by a drop, background thumbnails, and
// image files dropped from the desktop.

#include <algorithm>
#include <memory>
#include <vector>

#include <QDirIterator>
#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "tests/ui/CanvasTestSupport.h"
#include "ui/lists/CPhotoImporter.h"
#include "ui/lists/CThumbnailPool.h"
#include "tests/support/PhotoFixtures.h"

using namespace editing_test;

// Each row gives a target rectangle, an image size and the rectangle expected back. An image
// without a size is checked apart from the table, since it has no aspect to keep.
TEST(ImageListTest, FittedRectKeepsTheAspectAndCentresOnTheLongerSide)
{
    struct Case {
        QRect rect;
        QSize image;
        QRect expected;
    };
    // The bounding side sets the scale: 100 x 200 in 180 x 110 is limited by height, so the width
    // is 100 x 110 / 200 = 55 and the left edge 5 + 62 = 67. In the last row the offset comes from
    // the unrounded size: (100 - 66.67) / 2 = 16.67 gives 16, where the truncated 66 would give
    // 17.
    const Case cases[] = {
        // Same aspect: fills the rectangle.
        {QRect(5, 5, 180, 110), QSize(180, 110), QRect(5, 5, 180, 110)},
        // Tall image: height-bound, moved right by (180 - 55) / 2 = 62.
        {QRect(5, 5, 180, 110), QSize(100, 200), QRect(67, 5, 55, 110)},
        // Wide image: width-bound, moved down by (110 - 90) / 2 = 10.
        {QRect(5, 5, 180, 110), QSize(400, 200), QRect(5, 15, 180, 90)},
        // Small image is enlarged to fit.
        {QRect(0, 0, 100, 100), QSize(10, 20), QRect(25, 0, 50, 100)},
        // The offset (100 - 75) / 2 = 12.5 is truncated.
        {QRect(0, 0, 100, 50), QSize(3, 2), QRect(12, 0, 75, 50)},
        // So is the size: 2 x 100 / 3 = 66.67.
        {QRect(0, 0, 100, 100), QSize(3, 2), QRect(0, 16, 100, 66)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height());
        EXPECT_EQ(FittedRect(c.rect, c.image), c.expected);
    }
    // A default QSize is invalid, so there is no ratio to work with and the answer is a null
    // rectangle.
    EXPECT_TRUE(FittedRect(QRect(0, 0, 10, 10), QSize()).isNull());
}

TEST(ImageListTest, TitleIsTheFileNameBetweenTheLastSlashAndTheLastDot)
{
    // A title needs both separators, with the dot after the slash. In
    // "/photos/my.trip/no_extension" the last dot stands before the last slash, so nothing lies
    // between them. In "/photos/.hidden" the dot follows the slash directly and the title is empty
    // too. A backslash counts as a slash.
    const std::pair<const char *, const char *> cases[] = {
        {"/photos/Trip/beach.jpg", "beach"},
        {"/photos/Trip/beach.final.jpg", "beach.final"},
        {"/photos/Trip/no_extension", ""},     // no dot
        {"/photos/my.trip/no_extension", ""},  // the dot is in a folder
        {"beach.jpg", ""},                     // no slash
        {"/photos/.hidden", ""},
        {"C:\\Photos\\Trip\\sea.png", "sea"},   // a stored Windows path
    };
    for (const auto &[path, title] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CImageListBox::TitleOf(QString::fromLatin1(path)), QString::fromLatin1(title));
    }
}

TEST(ImageListTest, ThumbnailFitsThePhotoOnGreyWithoutEnlargingIt)
{
    EnsureApplication();
    QTemporaryDir dir;
    const QSize box(180, 110);
    const QString wide = MakePhoto(dir.path(), "wide.png", QSize(900, 300), 0xFF2080F0);
    const QString small = MakePhoto(dir.path(), "small.png", QSize(40, 20), 0xFF20F080);

    // MakeThumbnail is called directly here and returns the finished image, so no event loop or
    // waiting is involved.
    const QImage w = CThumbnailPool::MakeThumbnail(wide, box);
    // Fatal, because the pixel reads below are only meaningful on an image of the full box size.
    ASSERT_EQ(w.size(), box);
    // 900 x 300 fits as 180 x 60, centred: grey bands of 25 above and below.
    EXPECT_EQ(w.pixel(90, 10), 0xFF646464u);
    // The fitted photo covers rows 25 to 84 over the full width, so a point close to the right
    // edge must still be photo.
    EXPECT_EQ(w.pixel(170, 55), 0xFF2080F0u);
    EXPECT_EQ(w.pixel(90, 100), 0xFF646464u);

    const QImage s = CThumbnailPool::MakeThumbnail(small, box);
    ASSERT_EQ(s.size(), box);
    // Kept at 40 x 20 in the middle, not stretched.
    EXPECT_EQ(s.pixel(90 + 15, 55), 0xFF20F080u);
    // At its own size the photo covers x = 70 to 109, so x = 115 is grey. Enlarged to fit the box
    // it would be 180 x 90 and cover this point.
    EXPECT_EQ(s.pixel(90 + 25, 55), 0xFF646464u);

    // The name says JPEG but the content is text: the content has to decide, and a null image
    // reports the failure.
    QFile text(dir.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a photo");
    // Closing flushes the text to disk before MakeThumbnail opens the file by name.
    text.close();
    EXPECT_TRUE(CThumbnailPool::MakeThumbnail(text.fileName(), box).isNull());
}

// Photos stored with few colours (a palette, grey levels, 16 bits, a GIF)
// show their colours in the thumbnail as on the canvas.
TEST(ImageListThumbnails, PaletteGreyAndDeepPhotosKeepTheirColours)
{
    QTemporaryDir dir;
    const QSize box(180, 110);
    QImage blue(300, 400, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    // Grey 128 is clearly apart from the band grey of the thumbnail, 0x64 = 100, so background
    // cannot pass for the photo.
    QImage grey(300, 400, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    // Each row stores the same plain picture in another pixel format and names the colour that
    // must come back from the file.
    const struct {
        const char *name;
        QImage image;
        const char *format;
        QColor colour;
    } cases[] = {
        {"palette2.png", blue.convertToFormat(QImage::Format_Indexed8, QList<QRgb>{qRgb(0, 0, 255), qRgb(255, 255, 255)}), "PNG", QColor(0, 0, 255)},
        {"mono.png", blue.convertToFormat(QImage::Format_Mono, QList<QRgb>{qRgb(0, 0, 255), qRgb(255, 255, 255)}), "PNG", QColor(0, 0, 255)},
        {"grey.png", grey.convertToFormat(QImage::Format_Grayscale8), "PNG", QColor(128, 128, 128)},
        {"greyalpha.png", grey.convertToFormat(QImage::Format_ARGB32), "PNG", QColor(128, 128, 128)},
        {"deep.png", blue.convertToFormat(QImage::Format_RGBX64), "PNG", QColor(0, 0, 255)},
        {"palette.gif", blue.convertToFormat(QImage::Format_Indexed8), "GIF", QColor(0, 0, 255)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        if (!c.image.save(path, c.format))
            continue; // a format this Qt cannot write
        const QImage thumbnail = CThumbnailPool::MakeThumbnail(path, box);
        ASSERT_EQ(thumbnail.size(), box);
        // 300 x 400 fits the 180 x 110 box as about 82 x 110, from about x = 49 to x = 131. The
        // three points therefore lie in the photo, near its top, middle and bottom, and clear of
        // the side bands.
        for (const QPoint at : {QPoint(90, 10), QPoint(90, 55), QPoint(80, 100)}) {
            EXPECT_TRUE(photofixtures::Near(thumbnail.pixel(at), c.colour, 2))
                << at.x() << "," << at.y() << " " << qPrintable(QColor(thumbnail.pixel(at)).name());
        }
    }
}

// A JPEG's thumbnail comes from the preview the camera embedded when that
// is large enough and shows the whole photo, else from a scaled decode of
// the photo itself. The previews here are a plain colour, so the thumbnail
// tells which one was used.
TEST(ImageListThumbnails, AJpegsEmbeddedPreviewIsUsedWhenItFitsTheThumbnail)
{
    QTemporaryDir dir;
    const QSize box(180, 110);
    const QSize photoSize(640, 480); // fitted into the box as 146 x 110
    const QImage photo = photofixtures::UprightPicture(photoSize);
    // The photo is encoded once into memory, so the files below hold the same JPEG data and differ
    // only in the embedded preview.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&encoded, "JPEG", 92));
    const auto preview = [](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        return image;
    };
    // A preview should be used when it has the photo's 4:3 aspect and is no smaller than the
    // fitted 146 x 110. 160 x 120 meets both conditions, 160 x 160 fails the first and 80 x 60 the
    // second. Without a preview the photo itself is decoded.
    const struct {
        const char *name;
        QImage preview;
        bool fromPreview;
    } cases[] = {
        {"fitting.jpg", preview({160, 120}), true},
        {"square.jpg", preview({160, 160}), false}, // letterboxed or cropped: not the whole photo
        {"small.jpg", preview({80, 60}), false},    // would be enlarged
        {"none.jpg", QImage(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photofixtures::WithExif(encoded.data(), c.preview, 1, QDateTime()));
        file.close();

        const QImage thumbnail = CThumbnailPool::MakeThumbnail(path, box);
        ASSERT_EQ(thumbnail.size(), box);
        EXPECT_EQ(thumbnail.pixel(10, 55), 0xFF646464u) << "grey band left of the 146-pixel photo";
        // The side band is (180 - 146) / 2 = 17 pixels wide, so the copy starts at x = 17 and
        // holds the photo without any grey.
        const QImage shown = thumbnail.copy(QRect(17, 0, 146, 110));
        if (c.fromPreview)
            EXPECT_TRUE(photofixtures::Near(shown.pixel(40, 30), QColor(Qt::magenta), 16));
        else
            EXPECT_TRUE(photofixtures::HasQuadrants(shown));
    }
}

// Gives each test its own visible list, a temporary folder and four 64 x 48 photos, p0.png to
// p3.png, which are on disk but not yet in the list. Base classes are constructed before members,
// so WithApplication comes before the list widget.
class ImageListFixture : public testing::Test, protected WithApplication {
protected:
    ImageListFixture()
    {
        // The width leaves 5 pixels on either side of the 180-pixel thumbnail. Mouse tests aim at
        // entry rectangles in the viewport, so the size has to be set and the list shown before
        // they run.
        list.resize(190, 540);
        list.show(); // lays the viewport out
        for (int i = 0; i < 4; ++i)
            paths.append(MakePhoto(dir.path(), QStringLiteral("p%1.png").arg(i), QSize(64, 48),
                                   qRgb(40 * i, 100, 200)));
    }
    // Adds the first count photos and checks that each lands at its own number, so index i holds
    // paths[i] until a test moves something. Call it on an empty list: a photo already there is
    // refused with -1. A failed ASSERT leaves only this helper, not the calling test.
    void AddAll(int count = 4)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(list.AddItem(paths[i]), i);
    }
    // Writes the current order as photo numbers, so a list holding p1, p2, p0, p3 gives 1, 2, 0,
    // 3. A path that is not in paths would show as -1.
    QStringList Order() const
    {
        QStringList order;
        for (const QString &text : list.GetTexts())
            order.append(QString::number(paths.indexOf(text)));
        return order;
    }

    // Declared before list and therefore destroyed after it, so the photo files are still on disk
    // while the list is torn down.
    QTemporaryDir dir;
    QStringList paths;
    CImageListBox list;
};

TEST_F(ImageListFixture, AddingSelectsTheNewEntryAndRefusesDuplicatesAndNonImages)
{
    EXPECT_EQ(list.AddItem(paths[0]), 0);
    EXPECT_EQ(list.AddItem(paths[1]), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    // A duplicate is refused by its path and leaves the count as it was.
    EXPECT_EQ(list.AddItem(paths[0]), -1);
    EXPECT_EQ(list.GetCount(), 2);

    // The .png name does not help: the file holds plain text and is refused for its content.
    QFile text(dir.filePath("readme.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();
    EXPECT_EQ(list.AddItem(text.fileName()), -1);
    EXPECT_EQ(list.InsertItem(5, paths[2]), -1); // beyond the end
    EXPECT_EQ(list.InsertItem(0, paths[2]), 0);
    EXPECT_EQ(list.GetTexts(), (QStringList{paths[2], paths[0], paths[1]}));
    // The inserted entry becomes the current one even at the front, where it pushes the others
    // down.
    EXPECT_EQ(list.GetCurSel(), 0);

    const CImageItem *item = list.FindItem(paths[2]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title, QStringLiteral("p2"));
    // The thumbnail is there as soon as InsertItem returns, unlike after QueueItem. It has the
    // full box size although the photo is only 64 x 48, because the rest is filled with grey.
    EXPECT_EQ(item->thumbnail.size(), QSize(180, 110));
    EXPECT_EQ(list.GetThumbnailRect(), QRect(5, 5, 180, 110));
}

TEST_F(ImageListFixture, RemovingSelectsThePreviousEntryOrTheNewFirst)
{
    struct Case {
        int count, removed, selected;
    };
    // AddAll leaves the last entry current, so the first and third rows remove an entry that is
    // not current. With a single selection the choice still goes to removed - 1, to 0 when the
    // first entry goes, and to -1 when the list is empty. A selection of several entries follows
    // its photos instead, as SelectedEntriesFollowRemovalsAndMoves shows.
    const Case cases[] = {{3, 0, 0}, {3, 2, 1}, {3, 1, 0}, {1, 0, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "remove " << c.removed << " of " << c.count);
        // Without this the second round would add paths that are still listed, and AddAll would
        // fail on the duplicates.
        list.RemoveAll();
        AddAll(c.count);
        list.RemoveAt(c.removed);
        EXPECT_EQ(list.GetCount(), c.count - 1);
        EXPECT_EQ(list.GetCurSel(), c.selected);
        EXPECT_EQ(list.FindItem(paths[c.removed]), nullptr);
    }
}

TEST_F(ImageListFixture, ADropMovesTheDraggedEntryOntoTheEntryUnderThePoint)
{
    struct Case {
        int from, onto;
        const char *order;
    };
    // The dragged entry ends at the index it was dropped on, in either direction. Taking p0 out of
    // 0 1 2 3 leaves 1 2 3, and putting it back at index 2 gives 1 2 0 3. A drop onto itself
    // changes nothing but still returns true.
    const Case cases[] = {{0, 2, "1 2 0 3"}, {3, 1, "0 3 1 2"}, {1, 1, "0 1 2 3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        list.RemoveAll();
        AddAll();
        // The drag data describes the current entry, so the selection has to be set before
        // CreateDragData.
        list.SetCurSel(c.from);
        std::unique_ptr<QMimeData> data(list.CreateDragData());
        ASSERT_TRUE(list.AcceptsDrag(data.get()));
        EXPECT_TRUE(list.DropAt(data.get(), list.ItemRect(c.onto).center()));
        EXPECT_EQ(Order().join(' '), QString::fromLatin1(c.order));
        EXPECT_EQ(list.GetCurSel(), c.onto);
    }

    // Below the last entry nothing moves, and the drop still counts.
    list.SetCurSel(0);
    // The last case dropped an entry onto itself, so the order is still 0 1 2 3 and the list need
    // not be rebuilt.
    std::unique_ptr<QMimeData> data(list.CreateDragData());
    EXPECT_TRUE(list.DropAt(data.get(), QPoint(50, 4 * CImageListBox::kItemHeight + 20)));
    EXPECT_EQ(Order().join(' '), QStringLiteral("0 1 2 3"));
}

TEST_F(ImageListFixture, DragsOfAnotherListKindOrProcessAreRefused)
{
    AddAll(2);
    list.SetCurSel(0);
    std::unique_ptr<QMimeData> own(list.CreateDragData());
    ASSERT_TRUE(own);
    // A live list, but under the page list's format.
    auto otherFormat = std::make_unique<QMimeData>();
    // The bytes are the list's own and valid; only the format name differs, so it is the name that
    // must cause the refusal.
    otherFormat->setData(dragformat::kSwapItemIndexForPageList, own->data(dragformat::kSwapItemIndex));
    EXPECT_FALSE(list.AcceptsDrag(otherFormat.get()));
    EXPECT_FALSE(list.DropAt(otherFormat.get(), list.ItemRect(1).center()));

    // The right format from another process.
    QByteArray payload = own->data(dragformat::kSwapItemIndex);
    // XOR with a non-zero constant changes the byte whatever its value, so the payload cannot
    // match the list's own by chance.
    payload[0] = char(payload[0] ^ 0x5A);
    auto foreign = std::make_unique<QMimeData>();
    foreign->setData(dragformat::kSwapItemIndex, payload);
    EXPECT_FALSE(list.AcceptsDrag(foreign.get()));
    EXPECT_FALSE(list.DropAt(foreign.get(), list.ItemRect(1).center()));
    EXPECT_EQ(list.GetTexts(), (QStringList{paths[0], paths[1]}));
}

TEST_F(ImageListFixture, QueuedPhotosGetTheirThumbnailsFromThePoolAndUndecodableOnesLeave)
{
    // A PNG header on garbage: readable enough to queue, not to decode.
    QFile broken(dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(64, 'x'));
    broken.close();

    QSignalSpy ready(&list, &CImageListBox::thumbnailReady);
    // QueueItem gives the entry its index at once, before the file is decoded, which is why the
    // broken file also gets one here.
    EXPECT_EQ(list.QueueItem(paths[0]), 0);
    EXPECT_EQ(list.QueueItem(broken.fileName()), 1);
    EXPECT_EQ(list.QueueItem(paths[1]), 2);
    // The duplicate check covers entries whose thumbnail is still outstanding.
    EXPECT_EQ(list.QueueItem(paths[1]), -1);
    EXPECT_EQ(list.GetCount(), 3);
    // Queued photos have no thumbnail until the pool delivers it.
    EXPECT_TRUE(list.FindItem(paths[0])->pending);

    // qWaitFor runs the event loop while it waits, so results can be delivered to the list; the 10
    // seconds are only an upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.PendingThumbnails() == 0; }, 10000));
    // The signal also comes for the file that could not be decoded: three queued, three announced,
    // two left.
    EXPECT_EQ(ready.count(), 3);
    EXPECT_EQ(list.GetTexts(), (QStringList{paths[0], paths[1]}));
    EXPECT_FALSE(list.FindItem(paths[0])->pending);
    EXPECT_EQ(list.FindItem(paths[0])->thumbnail.size(), QSize(180, 110));
}

TEST_F(ImageListFixture, ProjectPhotosThatCannotBeReadStayMarkedMissingUntilRelinked)
{
    QFile broken(dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(64, 'x'));
    broken.close();
    // The folder "gone" is never created, so this path has no file at all, while broken.png exists
    // but cannot be decoded. Both must end up marked missing.
    const QString gone = dir.filePath("gone/p9.png");

    // Unlike QueueItem, AddPhotos keeps entries whose file is absent or unreadable, so the
    // project's order survives.
    list.AddPhotos({paths[0], gone, broken.fileName()});
    list.AddPhoto(paths[1]);
    ASSERT_EVENTUALLY_EQ(list.PendingThumbnails(), 0);
    ASSERT_EQ(list.GetTexts(), (QStringList{paths[0], gone, broken.fileName(), paths[1]}));
    EXPECT_EQ(list.GetCurSel(), 3);
    for (const QString &path : {gone, broken.fileName()})
        EXPECT_TRUE(list.FindItem(path)->missing) << path.toStdString();
    EXPECT_FALSE(list.FindItem(paths[0])->missing);

    // A missing entry shows the placeholder where the thumbnail goes.
    const auto thumbnailCentre = [&](int index) {
        // Paints one entry at the origin of its own image, whatever its place in the list. The
        // point (20, 20) is inside the thumbnail rectangle; for a 64 x 48 photo it falls on the
        // grey border, since the photo starts at 5 + (180 - 64) / 2 = 63.
        QImage image(190, CImageListBox::kItemHeight, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        list.PaintEntry(&painter, index, QRect(0, 0, 190, CImageListBox::kItemHeight));
        return image.pixel(20, 20);
    };
    EXPECT_EQ(thumbnailCentre(1), CImageListBox::kMissingThumbnailColour);
    EXPECT_NE(thumbnailCentre(0), CImageListBox::kMissingThumbnailColour);

    // Found again: the one under a new path keeps its place, the one put
    // back at its old path gets its thumbnail; a new path already in the
    // list makes the two one entry.
    const QString back = MakePhoto(dir.path(), "p8.png", QSize(64, 48), qRgb(200, 0, 0));
    // QFile::copy does not overwrite an existing file, so the broken one has to go first.
    ASSERT_TRUE(QFile::remove(broken.fileName()));
    ASSERT_TRUE(QFile::copy(paths[2], broken.fileName()));
    // Each pair is an old path and its new one. The second pair names the same path twice, which
    // makes the list read the replaced file again. The result counts both.
    EXPECT_EQ(list.RelinkPhotos({{gone, back}, {broken.fileName(), broken.fileName()}}), 2);
    ASSERT_EVENTUALLY_EQ(list.PendingThumbnails(), 0);
    EXPECT_EQ(list.GetTexts(), (QStringList{paths[0], back, broken.fileName(), paths[1]}));
    for (const QString &path : {back, broken.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(list.FindItem(path)->missing);
        EXPECT_FALSE(list.FindItem(path)->thumbnail.isNull());
    }
    EXPECT_EQ(list.FindItem(gone), nullptr);
    EXPECT_NE(thumbnailCentre(1), CImageListBox::kMissingThumbnailColour);

    // paths[1] is already in the list at index 3, so the entry at index 1 disappears and the
    // existing one keeps its place at the end.
    list.RelinkPhotos({{back, paths[1]}});
    EXPECT_EQ(list.GetTexts(), (QStringList{paths[0], broken.fileName(), paths[1]}));
}

TEST_F(ImageListFixture, ASelectedEntryShowsTheWashAndTheBoldFrame)
{
    AddAll(2);
    list.SetCurSel(1);
    QImage image(190, 2 * CImageListBox::kItemHeight, QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the image is read below.
        QPainter painter(&image);
        list.PaintEntry(&painter, 0, list.ItemRect(0));
        list.PaintEntry(&painter, 1, list.ItemRect(1));
    }
    const int y1 = CImageListBox::kItemHeight;
    // Unselected: a one-pixel light frame around the thumbnail.
    EXPECT_EQ(image.pixel(5, 60), 0xFFD3DAEDu);
    // The 64-pixel-wide photo starts at x = 63, so x = 6 shows the thumbnail's grey border and not
    // the photo.
    EXPECT_EQ(image.pixel(6, 60), 0xFF646464u); // thumbnail grey inside
    // Selected: two pixels of yellow, and the grey washed with light blue.
    EXPECT_EQ(image.pixel(5, y1 + 60), 0xFFFFFF00u);
    EXPECT_EQ(image.pixel(6, y1 + 60), 0xFFFFFF00u);
    // The plain grey has a blue value of 100. The wash must raise it, but by less than 40, so that
    // the thumbnail still shows through.
    const QColor washed = image.pixelColor(9, y1 + 60);
    EXPECT_GT(washed.blue(), 100);
    EXPECT_LT(washed.blue(), 140);
    // The caption sits in the bottom 20 pixels.
    bool captionInk = false;
    // Where the glyphs fall depends on the font, so a whole row of the caption is searched for one
    // light pixel.
    for (int x = 0; x < 190; ++x)
        captionInk = captionInk || image.pixelColor(x, y1 + 125).lightness() > 200;
    EXPECT_TRUE(captionInk);
}

TEST_F(ImageListFixture, DroppedFilesAreImportedAndNonImagesNamedInOneMessage)
{
    TestProject project;
    ASSERT_TRUE(project.ok);
    // Imported photos are copied into this project's photo folder, so it has to be set before the
    // drop.
    list.SetProject(&project.project);
    // Created before the drop, because the message checked below is recorded here.
    CRecordingPrompt prompt;
    QFile text(dir.filePath("letter.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("dear album");
    text.close();

    auto data = std::make_unique<QMimeData>();
    // The text file sits between the two photos, so the second photo also shows that a refused
    // file does not end the import.
    data->setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(text.fileName()),
                   QUrl::fromLocalFile(paths[1])});
    ASSERT_TRUE(list.AcceptsDrag(data.get()));
    ASSERT_TRUE(list.DropAt(data.get(), QPoint(10, 10)));
    // The entries, their thumbnails and the message arrive after DropAt has returned, and not
    // necessarily together, so the wait covers all three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetCount() == 2 && list.PendingThumbnails() == 0
                                             && !prompt.messages.isEmpty(); }, 10000));
    // Copies inside the project, in the dropped order.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(list.GetText(i).startsWith(project.project.PhotosFolder())) << i;
        EXPECT_TRUE(list.GetText(i).endsWith(QStringLiteral("/p%1.png").arg(i))) << i;
    }
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains(QStringLiteral("letter.txt")));
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Pagora"));
    // The refused file never entered the project.
    QDirIterator files(project.project.PhotosFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        EXPECT_FALSE(files.next().endsWith(QStringLiteral("letter.txt")));
}

TEST_F(ImageListFixture, TheHoverEntryFollowsTheMouseAndClearsWhenItLeaves)
{
    AddAll(3);
    QTest::mouseMove(list.viewport(), list.ItemRect(1).center());
    EXPECT_EQ(list.HoverIndex(), 1);
    QTest::mouseMove(list.viewport(), list.ItemRect(2).center());
    EXPECT_EQ(list.HoverIndex(), 2);
    // This point is 30 pixels below the third and last entry, where no entry lies, so the index
    // falls back to -1.
    QTest::mouseMove(list.viewport(), QPoint(20, 3 * CImageListBox::kItemHeight + 30));
    EXPECT_EQ(list.HoverIndex(), -1);
    // The hover index is -1 at this point. It has to be on an entry again, or the leave event
    // would have nothing to clear.
    QTest::mouseMove(list.viewport(), list.ItemRect(0).center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&list, &leave);
    EXPECT_EQ(list.HoverIndex(), -1);
}

TEST_F(ImageListFixture, AnImportReportsProgressToTheEndAndACancelStopsCopying)
{
    TestProject project;
    ASSERT_TRUE(project.ok);
    QStringList files;
    for (int i = 0; i < CPhotoImporter::kProgressThreshold + 2; ++i)
        files.append(MakePhoto(dir.path(), QStringLiteral("many%1.jpg").arg(i), QSize(320, 240), qRgb(9 * i, 80, 160)));

    // A full import: progress climbs to the total, then it finishes once.
    {
        auto *importer = new CPhotoImporter(&list, &project.project, files);
        QList<int> done;
        int finished = 0;
        // Connected before Start, so that no report can be missed.
        QObject::connect(importer, &CPhotoImporter::progress, [&](int d, int total) {
            EXPECT_EQ(total, files.size());
            done.append(d);
        });
        QObject::connect(importer, &CPhotoImporter::finished, [&] { ++finished; });
        importer->Start(&list);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 20000));
        EXPECT_EQ(finished, 1);
        ASSERT_FALSE(done.isEmpty());
        // Sorted means non-decreasing: a repeated count would pass, a step backwards would not.
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
        EXPECT_EQ(done.last(), files.size());
        EXPECT_EQ(list.GetCount(), files.size());
    }

    // Cancelled after the first file: the rest is neither copied nor added.
    list.RemoveAll();
    // A second project has its own photo folder, so the files counted below come from this import
    // alone.
    TestProject second;
    auto *importer = new CPhotoImporter(&list, &second.project, files);
    bool finished = false;
    QObject::connect(importer, &CPhotoImporter::finished, [&] { finished = true; });
    // The first progress report calls Cancel directly. It comes after one file, which is why
    // exactly one copy and one entry are expected.
    QObject::connect(importer, &CPhotoImporter::progress, importer, &CPhotoImporter::Cancel);
    importer->Start(&list);
    // A cancelled import emits finished as well, so waiting for it works in both cases.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));
    EXPECT_EQ(list.GetCount(), 1);
    QDirIterator copies(second.project.PhotosFolder(), QDir::Files, QDirIterator::Subdirectories);
    int copied = 0;
    while (copies.hasNext()) {
        copies.next();
        ++copied;
    }
    EXPECT_EQ(copied, 1);
}

TEST_F(ImageListFixture, DroppedFilesWithoutAnOpenProjectAddNothing)
{
    // A project that was only constructed and never opened stands for having no project.
    CKestrineProject closed;
    list.SetProject(&closed);
    CRecordingPrompt prompt;
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(paths[0])});
    // The drop counts as handled although nothing is imported; the refusal comes as a message
    // instead.
    EXPECT_TRUE(list.DropAt(data.get(), QPoint(10, 10)));
    // The refusal is told once the drop has been handled; nothing came in.
    EXPECT_EVENTUALLY_EQ(prompt.Texts(), QStringList{QString::fromLatin1(CPhotoImporter::kNoProjectMessage)});
    // Queued work is run before counting, so an entry added late would still be noticed.
    ASSERT_TRUE(test_wait::RunQueuedWork());
    EXPECT_EQ(list.GetCount(), 0);
}

namespace {

// Input for the selection tests: a click on an entry (with keys held) or a
// key press.
struct SelectionInput {
    int entry; // -1 for a key
    // The defaults allow short rows: {2} is a plain click on entry 2, {2, ctrl} a click with Ctrl
    // held, and {-1, ctrl, Qt::Key_A} a key press.
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    Qt::Key key = Qt::Key_unknown;
};

// Clicks go to the viewport, whose coordinates ItemRect uses, while key presses go to the list
// widget itself.
void Apply(CImageListBox &list, const SelectionInput &input)
{
    if (input.entry >= 0)
        QTest::mouseClick(list.viewport(), Qt::LeftButton, input.keys,
                          list.ItemRect(input.entry).center());
    else
        QTest::keyClick(&list, input.key, input.keys);
}

} // namespace

TEST_F(ImageListFixture, CtrlShiftAndCtrlASelectSeveralPhotosButOnlyOnePage)
{
    ScopedConfig config;
    TestProject project;
    ASSERT_TRUE(config.ok && project.ok);
    SetLastSpecifiedLayout(ScopedConfig::Layout(13));
    // Runs its destructor also when an ASSERT leaves the test early. Being declared after config,
    // it is destroyed first and clears the pointer while the layout still exists.
    struct ForgetLayout {
        ~ForgetLayout() { SetLastSpecifiedLayout(nullptr); } // it dies with config
    } forgetLayout;
    EditingWindow ui(project.project);
    ui.window.show();
    // Four pages match the four photos, so the same entry numbers are valid in both lists.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(ui.pages->AddItem(project.project.NewPagePath()), i);
    AddAll();

    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto shift = Qt::ShiftModifier;
    struct Case {
        const char *name;
        std::vector<SelectionInput> inputs;
        QList<int> photos;
        int current;
        int page; // the page list's one selection after the same input
    };
    // Shift selects from the anchor, which a plain or Ctrl click sets and a Shift click leaves
    // alone: after {2}, {0, shift} the range is 0 to 2, and {3, shift} turns it into 2 to 3. Plain
    // Shift replaces the selection, Ctrl+Shift adds to it, so entry 0 survives only in the latter.
    // Ctrl+A keeps the current entry. The page list ignores the modifiers and ends on the last
    // entry clicked or reached by an arrow.
    const Case cases[] = {
        {"plain clicks", {{1}, {2}}, {2}, 2, 2},
        {"ctrl adds", {{0}, {2, ctrl}, {3, ctrl}}, {0, 2, 3}, 3, 3},
        // The nearest selected entry (the earlier of two) becomes current.
        {"ctrl drops the current", {{0}, {3, ctrl}, {1, ctrl}, {1, ctrl}}, {0, 3}, 0, 1},
        {"ctrl drops another", {{0}, {2, ctrl}, {0, ctrl}}, {2}, 2, 0},
        {"ctrl keeps the only one", {{1}, {1, ctrl}}, {1}, 1, 1},
        {"shift from the anchor", {{1}, {3, shift}}, {1, 2, 3}, 3, 3},
        {"shift again, same anchor", {{2}, {0, shift}, {3, shift}}, {2, 3}, 3, 3},
        {"ctrl moves the anchor", {{0}, {2, ctrl}, {3, shift}}, {2, 3}, 3, 3},
        {"ctrl+shift adds a range", {{0}, {2, ctrl}, {3, ctrl | shift}}, {0, 2, 3}, 3, 3},
        {"ctrl+a", {{1}, {-1, ctrl, Qt::Key_A}}, {0, 1, 2, 3}, 1, 1},
        {"a plain click collapses", {{1}, {-1, ctrl, Qt::Key_A}, {2}}, {2}, 2, 2},
        {"shift+arrows extend", {{1}, {-1, shift, Qt::Key_Down}, {-1, shift, Qt::Key_Down}},
         {1, 2, 3}, 3, 3},
        {"a plain arrow collapses", {{1}, {-1, ctrl, Qt::Key_A}, {-1, {}, Qt::Key_Down}}, {2}, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are not reset between rows. Each row starts with a plain click, which
        // collapses whatever the row before left selected.
        for (const SelectionInput &input : c.inputs) {
            Apply(list, input);
            Apply(*ui.pages, input);
        }
        EXPECT_EQ(list.SelectedIndexes(), c.photos);
        EXPECT_EQ(list.GetCurSel(), c.current);
        EXPECT_TRUE(list.IsSelected(c.current));
        EXPECT_EQ(ui.pages->SelectedIndexes(), QList<int>{c.page});
        EXPECT_EQ(ui.pages->GetCurSel(), c.page);
    }

    // Every change the user makes is announced.
    list.SetCurSel(0);
    // The spy is created after SetCurSel, so it counts only the three inputs that follow, one
    // signal for each.
    QSignalSpy changes(&list, &CImageListBox::selChange);
    Apply(list, {2, ctrl});
    Apply(list, {3, shift});
    Apply(list, {-1, ctrl, Qt::Key_A});
    EXPECT_EQ(changes.count(), 3);
    // SetCurSel selects one entry again.
    list.SetCurSel(1);
    EXPECT_EQ(list.SelectedIndexes(), QList<int>{1});
    EXPECT_EQ(list.SelectedPhotos(), QStringList{paths[1]});
}

TEST_F(ImageListFixture, APressInsideASelectionKeepsItForADragAndAReleaseSelectsOnlyThatEntry)
{
    AddAll();
    Apply(list, {0});
    Apply(list, {2, Qt::ControlModifier});
    Apply(list, {3, Qt::ControlModifier});
    // Entry 2 is selected but not current, since the last click went to entry 3. The press is sent
    // without a release so that the state in between can be checked.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.ItemRect(2).center());
    EXPECT_EQ(list.SelectedIndexes(), (QList<int>{0, 2, 3}));
    EXPECT_EQ(list.GetCurSel(), 2); // what a drag would take
    EXPECT_TRUE(list.IsPressed());
    // With no movement since the press there was no drag, so the release acts as a plain click and
    // collapses the selection.
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, list.ItemRect(2).center());
    EXPECT_EQ(list.SelectedIndexes(), QList<int>{2});
}

TEST_F(ImageListFixture, SelectedEntriesFollowRemovalsAndMoves)
{
    AddAll();
    Apply(list, {1});
    Apply(list, {3, Qt::ControlModifier});
    // Entries 1 and 3 move up to 0 and 2, and the current entry moves along with its photo.
    list.RemoveAt(0); // not selected: the selection shifts with its entries
    EXPECT_EQ(list.SelectedIndexes(), (QList<int>{0, 2}));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.SelectedPhotos(), (QStringList{paths[1], paths[3]}));

    list.RemoveAt(2); // the current one: the other selected entry takes over
    EXPECT_EQ(list.SelectedIndexes(), QList<int>{0});
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(list.SelectedPhotos(), QStringList{paths[1]});

    // A drop moves the current entry; the others stay selected.
    list.RemoveAll();
    AddAll();
    Apply(list, {0});
    Apply(list, {3, Qt::ControlModifier});
    // The last click makes entry 2 current, so the drag below takes p2 although p0 and p3 are
    // selected as well.
    Apply(list, {2, Qt::ControlModifier});
    ASSERT_EQ(list.SelectedIndexes(), (QList<int>{0, 2, 3}));
    std::unique_ptr<QMimeData> data(list.CreateDragData());
    EXPECT_TRUE(list.DropAt(data.get(), list.ItemRect(1).center()));
    EXPECT_EQ(Order().join(' '), QStringLiteral("0 2 1 3"));
    EXPECT_EQ(list.SelectedPhotos(), (QStringList{paths[0], paths[2], paths[3]}));
    EXPECT_EQ(list.GetCurSel(), 1);

    // The photo list set anew (undo does that) keeps the selected photos
    // that are still in it.
    list.RemoveAll();
    AddAll();
    Apply(list, {1});
    Apply(list, {-1, Qt::ControlModifier, Qt::Key_A});
    // Ctrl+A selected all four with entry 1 current. Ctrl-clicking entry 2 takes only that one out
    // again.
    Apply(list, {2, Qt::ControlModifier});
    ASSERT_EQ(list.SelectedIndexes(), (QList<int>{0, 1, 3}));
    ASSERT_EQ(list.GetCurSel(), 1);
    // The current photo leaves: the first selected one left takes over.
    list.SetPhotos({paths[3], paths[2], paths[0]});
    EXPECT_EQ(list.SelectedPhotos(), (QStringList{paths[3], paths[0]}));
    EXPECT_EQ(list.GetCurSel(), 0);
}

TEST_F(ImageListFixture, EverySelectedEntryIsDrawnSelected)
{
    AddAll(3);
    Apply(list, {0});
    Apply(list, {2, Qt::ControlModifier});
    QImage image(190, 3 * CImageListBox::kItemHeight, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        for (int i = 0; i < 3; ++i)
            list.PaintEntry(&painter, i, list.ItemRect(i));
    }
    const QRgb frames[] = {0xFFFFFF00u, 0xFFD3DAEDu, 0xFFFFFF00u};
    // x = 6 is the second frame column. A selected entry has yellow there, while the one-pixel
    // frame of the middle entry has already ended and the thumbnail's grey shows, so its value in
    // frames is not used.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(image.pixel(6, i * CImageListBox::kItemHeight + 60), i == 1 ? 0xFF646464u : frames[i])
            << i;
}
