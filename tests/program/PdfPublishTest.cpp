// `pagora publish --type pdf` on the bundled sample album, read back with
// poppler's tools as a print shop's software would read it: the pages and
// their printed size, the photos' resolution, the note as text, and page 1
// rasterised against the PLAIN image of the same page.

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/CopyFolder.h"

#ifdef PAGORA_SAMPLE_ALBUM

namespace {

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs program with args; a tool that is not there fails the test (the
// set-up installs poppler-utils).
ToolRun RunProgram(const QString &program, const QStringList &args, const QString &tmp = QString())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QT_PLUGIN_PATH"));
    if (!tmp.isEmpty())
        env.insert(QStringLiteral("TMPDIR"), tmp);
    process.setProcessEnvironment(env);
    process.start(program, args);
    EXPECT_TRUE(process.waitForStarted(10000)) << qPrintable(program) << " did not start";
    EXPECT_TRUE(process.waitForFinished(180000));
    ToolRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString Tool(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    EXPECT_FALSE(path.isEmpty()) << name << " (poppler-utils) is not installed";
    return path;
}

// "Page    N size: W x H pts" of every page, as pdfinfo prints them.
QList<QSizeF> PageSizes(const QString &pdf)
{
    const ToolRun info = RunProgram(Tool("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QStringLiteral("9999"), pdf});
    EXPECT_EQ(info.status, 0) << qPrintable(info.err);
    QList<QSizeF> sizes;
    static const QRegularExpression line(QStringLiteral("^Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(info.out); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sizes.append(QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()));
    }
    return sizes;
}

struct EmbeddedImage {
    int page = 0;
    int width = 0;
    int height = 0;
    QString encoding;
    int ppiX = 0;
    int ppiY = 0;
};

QList<EmbeddedImage> Images(const QString &pdf)
{
    const ToolRun list = RunProgram(Tool("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_EQ(list.status, 0) << qPrintable(list.err);
    QList<EmbeddedImage> images;
    for (const QString &row : list.out.split(QLatin1Char('\n')).mid(2)) {
        const QStringList cells = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cells.size() < 14)
            continue;
        images.append({cells[0].toInt(), cells[3].toInt(), cells[4].toInt(), cells[8], cells[12].toInt(),
                       cells[13].toInt()});
    }
    return images;
}

// The share of pixels of a and b (same size) whose channels differ by more
// than tolerance, and the mean difference over every channel.
struct Difference {
    double outside = 1.0;
    double mean = 255.0;
};
Difference Compare(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size() || a.isNull())
        return {};
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 outside = 0;
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int dr = std::abs(qRed(p[col]) - qRed(q[col]));
            const int dg = std::abs(qGreen(p[col]) - qGreen(q[col]));
            const int db = std::abs(qBlue(p[col]) - qBlue(q[col]));
            total += dr + dg + db;
            if (std::max({dr, dg, db}) > tolerance)
                ++outside;
        }
    }
    const double pixels = double(x.width()) * x.height();
    return {outside / pixels, total / (pixels * 3)};
}

class PdfPublishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid() && temp.isValid());
        const QString sample = QStringLiteral(PAGORA_SAMPLE_ALBUM);
        ASSERT_TRUE(QFile::exists(sample)) << "build the sample album first";
        const QString copy = work.path() + QStringLiteral("/Sample/");
        ASSERT_TRUE(CopyFolderTree(QFileInfo(sample).absolutePath(), copy));
        project = copy + QFileInfo(sample).fileName();
        pdf = out + QStringLiteral("PDF/") + QFileInfo(sample).completeBaseName() + QStringLiteral(".pdf");
    }

    ToolRun Publish(const QStringList &extra, const QString &to)
    {
        return RunProgram(QStringLiteral(PAGORA_EXE),
                          QStringList{QStringLiteral("publish"), project, QStringLiteral("--out"), to} + extra,
                          temp.path());
    }

    QTemporaryDir work;
    QTemporaryDir temp;
    QString project;
    const QString out = work.path() + QStringLiteral("/out/");
    QString pdf;
};

TEST_F(PdfPublishTest, TheSampleAlbumBecomesAPdfOfItsPagesPhotosAndText)
{
    const ToolRun run = Publish({QStringLiteral("--type"), QStringLiteral("pdf")}, out);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Published: ") + pdf)) << qPrintable(run.out);
    EXPECT_EQ(FilesBelow(out), QStringList{QStringLiteral("PDF/") + QFileInfo(pdf).fileName()})
        << "the temporary file was left";
    EXPECT_EQ(FilesBelow(temp.path()), QStringList());

    // What the album holds, as `pagora info` tells it.
    const ToolRun info = RunProgram(QStringLiteral(PAGORA_EXE), {QStringLiteral("info"), project});
    ASSERT_EQ(info.status, 0) << qPrintable(info.err);
    const QJsonObject album = QJsonDocument::fromJson(info.out.toUtf8()).object();
    const QJsonArray pages = album.value(QStringLiteral("pages")).toArray();
    ASSERT_GT(pages.size(), 1);

    // One page per album page at its printed size: page pixels at 300 per
    // inch, in points.
    const QList<QSizeF> sizes = PageSizes(pdf);
    ASSERT_EQ(sizes.size(), pages.size());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QJsonObject page = pages[i].toObject();
        EXPECT_NEAR(sizes[i].width(), page.value(QStringLiteral("pageWidth")).toInt() / 300.0 * 72, 1.0) << i;
        EXPECT_NEAR(sizes[i].height(), page.value(QStringLiteral("pageHeight")).toInt() / 300.0 * 72, 1.0) << i;
    }

    // Each photo once, on its page, as a JPEG at the page's resolution (the
    // sample's photos have more pixels than their panels show).
    QList<int> photosOnPages;
    for (qsizetype i = 0; i < pages.size(); ++i)
        for (const QJsonValue panel : pages[i].toObject().value(QStringLiteral("panels")).toArray())
            if (!panel.toObject().value(QStringLiteral("photo")).toString().isEmpty())
                photosOnPages.append(int(i) + 1);
    const QList<EmbeddedImage> images = Images(pdf);
    ASSERT_EQ(images.size(), photosOnPages.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(images[i].page, photosOnPages[i]);
        EXPECT_EQ(images[i].encoding, QStringLiteral("jpeg"));
        EXPECT_NEAR(images[i].ppiX, 300, 2);
        EXPECT_NEAR(images[i].ppiY, 300, 2);
    }

    // The cover's note is text, in a font the file carries.
    const ToolRun text = RunProgram(Tool("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                    QStringLiteral("1"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.out.contains(QStringLiteral("Summer Holiday"))) << qPrintable(text.out);
    const ToolRun fonts = RunProgram(Tool("pdffonts"), {pdf});
    const QStringList fontRows = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontRows.isEmpty()) << qPrintable(fonts.out);
    for (const QString &row : fontRows)
        EXPECT_TRUE(row.contains(QStringLiteral(" yes "))) << "not embedded: " << qPrintable(row);
}

TEST_F(PdfPublishTest, APageRasterisedLooksAsItsPlainImage)
{
    ASSERT_EQ(Publish({QStringLiteral("--type"), QStringLiteral("pdf")}, out).status, 0);
    ASSERT_EQ(Publish({QStringLiteral("--type"), QStringLiteral("plain"), QStringLiteral("--format"),
                       QStringLiteral("png")},
                      out)
                  .status,
              0);
    const QString raster = work.path() + QStringLiteral("/page");
    const ToolRun toppm = RunProgram(Tool("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                                    QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                    QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, raster});
    ASSERT_EQ(toppm.status, 0) << qPrintable(toppm.err);
    const QImage plain(out + QStringLiteral("Plain/Images/1.png"));
    QImage page(raster + QStringLiteral(".png"));
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(page.isNull());
    // The sheet is a whole number of points: a pixel more or less than the page.
    ASSERT_LE(std::abs(page.width() - plain.width()), 2);
    ASSERT_LE(std::abs(page.height() - plain.height()), 2);
    page = page.copy(QRect(QPoint(0, 0), plain.size()));
    // JPEG photos and another rasteriser's edges: close, not equal (a mean
    // of 0.6 and 0.4 % of the pixels beyond the tolerance here).
    const Difference difference = Compare(page, plain, 24);
    EXPECT_LT(difference.mean, 1.0);
    EXPECT_LT(difference.outside, 0.006);
    // The note, where text set at another size or place would show.
    const ToolRun info = RunProgram(QStringLiteral(PAGORA_EXE), {QStringLiteral("info"), project});
    const QJsonArray rect = QJsonDocument::fromJson(info.out.toUtf8())
                                .object()
                                .value(QStringLiteral("pages"))[0]
                                .toObject()
                                .value(QStringLiteral("widgets"))[0]
                                .toObject()
                                .value(QStringLiteral("rect"))
                                .toArray();
    ASSERT_EQ(rect.size(), 4) << "the sample's cover has its title note";
    const QRect note(QPoint(rect[0].toInt(), rect[1].toInt()), QPoint(rect[2].toInt() - 1, rect[3].toInt() - 1));
    const Difference inNote = Compare(page.copy(note), plain.copy(note), 24);
    // Glyph edges are smoothed by each rasteriser its own way (here a mean
    // of 3.3 and 4 % of the note's pixels); a note at the wrong size gives
    // 17 and 11 %.
    EXPECT_LT(inNote.mean, 6.0);
    EXPECT_LT(inNote.outside, 0.07);
    // For a look: the page as a print shop's software sees it.
    const QString artifacts = QFileInfo(QStringLiteral(PAGORA_EXE)).absolutePath() + QStringLiteral("/../artifacts");
    QDir().mkpath(artifacts);
    page.save(artifacts + QStringLiteral("/pdf_page_1.png"));
}

TEST_F(PdfPublishTest, ResolutionAndBleedSetTheSheetAndTheCropMarksStandOutsideTheBleed)
{
    const ToolRun info = RunProgram(QStringLiteral(PAGORA_EXE), {QStringLiteral("info"), project});
    const QJsonObject album = QJsonDocument::fromJson(info.out.toUtf8()).object();
    const double width = album.value(QStringLiteral("pageWidth")).toInt();
    const double height = album.value(QStringLiteral("pageHeight")).toInt();
    // "#AARRGGBB"; the sample's pages have a frame.
    ASSERT_GT(album.value(QStringLiteral("frameSize")).toInt(), 0);
    const QRgb frame = QRgb(album.value(QStringLiteral("frameColor")).toString().mid(1).toUInt(nullptr, 16));
    struct Case {
        const char *dpi;
        const char *bleed;
        double marginMm; // on every side: bleed, a gap of 1 mm and 5 mm of mark
    };
    for (const Case c : {Case{"150", "0", 0}, Case{"300", "3", 9}, Case{"600", "2.5", 8.5}}) {
        SCOPED_TRACE(QStringLiteral("--dpi %1 --bleed %2").arg(c.dpi, c.bleed).toStdString());
        const QString to = out + QLatin1String(c.dpi) + QLatin1String(c.bleed) + QLatin1Char('/');
        const ToolRun run = Publish({QStringLiteral("--type"), QStringLiteral("pdf"), QStringLiteral("--dpi"),
                                 QLatin1String(c.dpi), QStringLiteral("--bleed"), QLatin1String(c.bleed)},
                                to);
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        const QString file = to + QStringLiteral("PDF/") + QFileInfo(pdf).fileName();
        const QList<QSizeF> sizes = PageSizes(file);
        ASSERT_FALSE(sizes.isEmpty());
        const double dpi = QByteArray(c.dpi).toDouble();
        const double margin = 2 * c.marginMm / 25.4 * 72;
        EXPECT_NEAR(sizes[0].width(), width / dpi * 72 + margin, 1.0);
        EXPECT_NEAR(sizes[0].height(), height / dpi * 72 + margin, 1.0);
        for (const EmbeddedImage &image : Images(file))
            EXPECT_LE(image.ppiX, int(dpi) + 2);
        if (c.marginMm == 0)
            continue;

        // Rasterised at 100 per inch: the sheet's corner is blank paper, the
        // bleed carries the page's edge on (the sample has a frame), and the
        // crop mark runs along the page's top edge left of the bleed.
        const QString raster = work.path() + QStringLiteral("/bleed");
        ASSERT_EQ(RunProgram(Tool("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                QStringLiteral("-png"), QStringLiteral("-singlefile"), file, raster})
                      .status,
                  0);
        const QImage sheet(raster + QStringLiteral(".png"));
        ASSERT_FALSE(sheet.isNull());
        const double mm = 100 / 25.4;
        const double trim = c.marginMm * mm;
        const double bleed = QByteArray(c.bleed).toDouble() * mm;
        EXPECT_EQ(sheet.pixel(2, 2), qRgb(255, 255, 255));
        const QRgb inBleed = sheet.pixel(int(trim - bleed / 2), int(trim - bleed / 2));
        EXPECT_LE(std::abs(qGray(inBleed) - qGray(frame)), 8) << "the bleed does not carry the page's frame on";
        int darkest = 255;
        for (int y = int(trim) - 2; y <= int(trim) + 2; ++y)
            darkest = std::min(darkest, qGray(sheet.pixel(int(2.5 * mm), y)));
        EXPECT_LT(darkest, 160) << "no crop mark along the top edge";
        EXPECT_EQ(sheet.pixel(int(trim - bleed - 0.5 * mm), int(trim - bleed - 3 * mm)), qRgb(255, 255, 255))
            << "a mark reaches into the bleed's corner";
    }
}

} // namespace

#endif
