// pagora_make_test_book FOLDER [options]
//
// Lays out a published book as the HTML output holds it, for the browser
// tests and the viewer benchmark: Images/<n>.jpg (a numbered, coloured page
// each), setting.xml with the publisher's elements in the publisher's order,
// an index.html whose body carries the page background, and the browser
// viewer written by WriteBrowserViewer.
//
//   --pages N          number of pages (12)
//   --size WxH         page size in pixels (600x450)
//   --set NAME=VALUE   value of a setting.xml element (logo=My Album, ...)
//   --colour #rrggbb   page background in index.html (#cccccc)
//   --wav NAME         also write a short sound file NAME into the folder
//   --skip N           leave page N's image out
//   --thumbs           also write Images/thumbs/<n>.jpg, 200 pixels on the
//                      long side, as a publish does
//   --large PAGES      also write Images/2x/<n>.jpg at twice the size for
//                      PAGES ("all" or numbers separated by commas)
//   --no-viewer        do not write the browser viewer
//   --tessary LIB      then call the frame builder LIB (libtessary.so) as a
//                      publish does: main.swf and the published index.html

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "tessary/Tessary.h"
#include "viewer/web/BrowserViewer.h"

namespace {

struct Setting {
    QString name;
    QString value;
};

// The elements and default values of a publish, in the order it writes them.
std::vector<Setting> DefaultSettings(int pages, int width, int height)
{
    return {
        {"pagewidth", QString::number(width)}, {"pageheight", QString::number(height)},
        {"pagecount", QString::number(pages)}, {"pagedir", "Images"},
        {"fileext", "jpg"}, {"logo", "[null]"}, {"logourl", ""}, {"flipsound", "[default]"},
        {"bgsound", ""}, {"righttoleft", "0"}, {"hidesew", "0"}, {"print", "1"},
        {"thumbnails", "1"}, {"ad_title", ""}, {"ad_author", ""}, {"readmode", "0"},
        {"controlbar", "1"}, {"sharebutton", "1"}, {"aboutbutton", "0"},
        {"fullscreenbutton", "1"}, {"sharepage", "1"}, {"autoflipspeed", "10"},
    };
}

QString XmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().replace("&quot;", "\"");
}

bool WriteText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QImage PageImage(int n, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QColor paper = QColor::fromHsv((n * 47) % 360, 70, 245);
    const QColor ink = QColor::fromHsv((n * 47) % 360, 200, 90);
    image.fill(paper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int margin = width / 16;
    painter.setPen(QPen(ink, std::max(2, width / 150)));
    painter.drawRect(QRect(margin, margin, width - 2 * margin, height - 2 * margin));
    QFont font("Liberation Sans");
    font.setPixelSize(height / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    font.setPixelSize(std::max(10, height / 18));
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(margin, height - 2 * margin - height / 12, width - 2 * margin, height / 12),
                     Qt::AlignCenter, QStringLiteral("Page %1").arg(n));
    return image;
}

// Half a second of a quiet 440 Hz tone, 8 kHz 8-bit mono PCM.
QByteArray Wave()
{
    const int rate = 8000;
    const int samples = rate / 2;
    QByteArray data;
    for (int i = 0; i < samples; ++i)
        data.append(static_cast<char>(128 + ((i * 440 * 2 / rate) % 2 ? 6 : -6)));
    QByteArray wav;
    auto u32 = [&](quint32 v) { for (int k = 0; k < 4; ++k) wav.append(static_cast<char>(v >> (8 * k))); };
    auto u16 = [&](quint16 v) { wav.append(static_cast<char>(v)); wav.append(static_cast<char>(v >> 8)); };
    wav.append("RIFF");
    u32(36 + samples);
    wav.append("WAVEfmt ");
    u32(16), u16(1), u16(1), u32(rate), u32(rate), u16(1), u16(8);
    wav.append("data");
    u32(samples);
    wav.append(data);
    return wav;
}

int Fail(const QString &text)
{
    std::fprintf(stderr, "pagora_make_test_book: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return Fail("usage: pagora_make_test_book FOLDER [--pages N] [--size WxH] [--set NAME=VALUE]...");

    const QString folder = QDir(args[1]).absolutePath() + '/';
    int pages = 12, width = 600, height = 450, skip = 0;
    QString colour = "#cccccc", wav, tessary;
    bool viewer = true, thumbs = false, allLarge = false;
    std::set<int> large;
    std::vector<std::pair<QString, QString>> overrides;
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == "--pages") pages = next.toInt(), ++i;
        else if (a == "--size") width = next.section('x', 0, 0).toInt(), height = next.section('x', 1, 1).toInt(), ++i;
        else if (a == "--set") overrides.emplace_back(next.section('=', 0, 0), next.section('=', 1)), ++i;
        else if (a == "--colour") colour = next, ++i;
        else if (a == "--wav") wav = next, ++i;
        else if (a == "--skip") skip = next.toInt(), ++i;
        else if (a == "--no-viewer") viewer = false;
        else if (a == "--tessary") tessary = next, ++i;
        else if (a == "--thumbs") thumbs = true;
        else if (a == "--large") {
            for (const QString &n : next.split(',', Qt::SkipEmptyParts)) {
                if (n == "all") allLarge = true;
                else large.insert(n.toInt());
            }
            ++i;
        }
        else return Fail("unknown option " + a);
    }
    if (pages < 0 || width <= 0 || height <= 0)
        return Fail("bad page count or size");

    if (!QDir().mkpath(folder + "Images"))
        return Fail("cannot make " + folder + "Images");
    if (thumbs && !QDir().mkpath(folder + "Images/thumbs"))
        return Fail("cannot make " + folder + "Images/thumbs");
    if ((allLarge || !large.empty()) && !QDir().mkpath(folder + "Images/2x"))
        return Fail("cannot make " + folder + "Images/2x");
    for (int n = 1; n <= pages; ++n) {
        if (n == skip)
            continue;
        const QImage page = PageImage(n, width, height);
        if (!page.save(folder + QStringLiteral("Images/%1.jpg").arg(n), "JPEG", 85))
            return Fail(QStringLiteral("cannot write page %1").arg(n));
        const QImage thumb = page.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (thumbs && !thumb.save(folder + QStringLiteral("Images/thumbs/%1.jpg").arg(n), "JPEG", 80))
            return Fail(QStringLiteral("cannot write the thumbnail of page %1").arg(n));
        // Drawn anew at twice the size, as a publish renders it from the photos.
        if ((allLarge || large.count(n)) &&
            !PageImage(n, 2 * width, 2 * height).save(folder + QStringLiteral("Images/2x/%1.jpg").arg(n), "JPEG", 85))
            return Fail(QStringLiteral("cannot write the larger page %1").arg(n));
    }

    std::vector<Setting> settings = DefaultSettings(pages, width, height);
    for (const auto &[name, value] : overrides) {
        bool found = false;
        for (Setting &s : settings)
            if (s.name == name) s.value = value, found = true;
        if (!found)
            return Fail("no setting " + name);
    }
    QString xml = "<?xml version=\"1.0\"?>\n<Tovak information=\"\">\n";
    for (const Setting &s : settings)
        xml += QStringLiteral("\t<%1>%2</%1>\n").arg(s.name, XmlEscaped(s.value));
    xml += "</Tovak>\n";
    if (!WriteText(folder + "setting.xml", xml.toUtf8()))
        return Fail("cannot write setting.xml");

    const QByteArray index = "<html>\r\n<head>\r\n<title>main - Powered by Tovak</title> \r\n</head>\r\n"
                             "<body bgcolor=\"" + colour.toLatin1() + "\" style=\"margin:0px\" > \r\n</body>\r\n</html>";
    if (!WriteText(folder + "index.html", index))
        return Fail("cannot write index.html");
    if (!wav.isEmpty() && !WriteText(folder + wav, Wave()))
        return Fail("cannot write " + wav);

    std::string error;
    if (viewer && !WriteBrowserViewer(folder.toStdString(), &error))
        return Fail(QString::fromStdString(error));
    if (!tessary.isEmpty()) {
        void *library = dlopen(QFile::encodeName(tessary).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return Fail(QString::fromLocal8Bit(dlerror()));
        const auto build = reinterpret_cast<TessaryWorkFunction>(dlsym(library, "work"));
        const QColor c(colour);
        const uint32_t bgr = static_cast<uint32_t>(c.red() | c.green() << 8 | c.blue() << 16);
        const int32_t result = build ? build(QFile::encodeName(folder + "main.swf").constData(), width, height, bgr) : -1;
        dlclose(library);
        if (result != 0)
            return Fail("the frame builder wrote no main.swf");
    }
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
