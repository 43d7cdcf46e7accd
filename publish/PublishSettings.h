#pragma once

// The choices of one publish run, as the publish dialog or the command line
// collects them. A plain value: the pipeline takes it whole.

#include <QString>

#include "app/base/MakerDetails.h"

class CKestrineProject;

// The viewer's title text a publish starts with: the maker's web address,
// as the About box shows it.
inline const QString kDefaultPublishTitle = kMakerWebAddress;

enum class PublishType : int { Html = 0, Exe = 1, Plain = 2, Pdf = 3 };

// The PDF's resolution (page pixels per inch, which sets each page's printed
// size) and bleed (millimetres on every side), with the ranges accepted.
constexpr int kDefaultPdfDpi = 300;
constexpr int kMinPdfDpi = 72;
constexpr int kMaxPdfDpi = 1200;
constexpr int kMaxPdfBleedMm = 10;

struct PublishSettings {
    PublishType type = PublishType::Html;
    // The output location. Empty publishes to the project's own.
    QString location;
    // The viewer's logo text; "[null]" is written when it is empty.
    QString title = kDefaultPublishTitle;
    // Full path of a music file for the viewer, or empty.
    QString backgroundSound;
    // The page colour around the book, 0xAARRGGBB as picked.
    quint32 backColour = 0xFFC0C0C0;
    // Image format code of PLAIN page images (1 BMP, 2 GIF, 3 JPEG, 4 PNG,
    // 6 TIFF, 7 TGA). HTML and EXE always use JPEG.
    int plainFormat = 1;
    bool autoOpen = true;
    // The viewers turn pages from right to left (setting.xml's righttoleft).
    bool rightToLeft = false;
    // HTML only: small strip thumbnails (Images/thumbs/) and, for pages whose
    // photos have the pixels, the page at twice its size (Images/2x/) for
    // zoom and high-DPI screens.
    bool largeImages = true;
    // PDF only: page pixels per inch, and the bleed around every page in
    // millimetres (0: none, and no crop marks).
    int pdfDpi = kDefaultPdfDpi;
    double pdfBleedMm = 0;
};

// The picked ARGB colour in the 0x00BBGGRR form the viewer library takes.
constexpr quint32 ToViewerColour(quint32 argb)
{
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

// The image format code the JPEG-only viewers read.
constexpr int kViewerPageFormat = 3;

// The folder a run writes below: settings' location, or the project's
// publish location when settings has none, ending with '/'; empty when
// neither names one.
QString PublishFolderOf(const PublishSettings &settings, const CKestrineProject &project);
// The format the run's page images are written in: the PLAIN choice, or
// JPEG for the viewers.
constexpr int PageFormatOf(const PublishSettings &settings)
{
    return settings.type == PublishType::Plain ? settings.plainFormat : kViewerPageFormat;
}
// What publishing from the window keeps in the project as the user's choice:
// the output folder (with its '/'), the page format, the output type and,
// for a PDF, its resolution and bleed. A publish
// itself never changes the project; the window stores the choice before it
// starts the run, as the publish dialog's OK does.
void StorePublishChoice(CKestrineProject &project, const PublishSettings &settings);
