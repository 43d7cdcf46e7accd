// ombrel_skinc: draws the skin images from ombrel/art and packs them for
// libombrel.so. Run by the build; see ombrel/CMakeLists.txt.
//
//   ombrel_skinc <art folder> <png folder> <zip file> <source file> <version>

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include "ombrel/tool/SkinArchive.h"
#include "ombrel/tool/SkinSet.h"

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: ombrel_skinc <art folder> <png folder> <zip file> <source file> <version>\n");
        return 2;
    }
    // Text is drawn on images only; no display is needed or wanted.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    skin::SkinSources sources;
    sources.artFolder = QDir::fromNativeSeparators(args[1]);
    if (!sources.artFolder.endsWith(u'/'))
        sources.artFolder += u'/';
    QString pngFolder = QDir::fromNativeSeparators(args[2]);
    if (!pngFolder.endsWith(u'/'))
        pngFolder += u'/';
    sources.version = args[5];

    QTextStream err(stderr);
    std::vector<skin::SkinImage> images;
    QString error;
    if (!skin::DrawSkinSet(sources, &images, &error)
        || !skin::WriteSkinArchive(images, pngFolder, args[3], &error)
        || !skin::WriteArchiveSource(args[3], args[4], &error)) {
        err << "ombrel_skinc: " << error << "\n";
        return 1;
    }
    return 0;
}
