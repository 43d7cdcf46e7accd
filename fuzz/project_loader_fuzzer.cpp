// A project file is outside input: it may come from another machine, an
// older program or a damaged disk. Opening it must refuse or read it, never
// crash, read out of bounds or loop, whatever its bytes (any encoding the
// XML parser detects, any structure, any attribute values).
//
// The file is read as the window reads it: the real page collection builds
// every page with its panels and text widgets on a canvas, makes the
// thumbnails, draws each page on the canvas and for publishing (at a small
// size: the page size itself is the file's), summarises the project as
// `pagora info` does, and saves it again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CPhotoReferenceCount.h"
#include "app/IPhotoList.h"
#include "fuzz/AlbumFuzzSupport.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"

namespace {

using namespace fuzzsupport;

// In memory where the system offers it: the file is rewritten for every
// input, and a disk would make that the bottleneck.
QString TemporaryTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    return base + QStringLiteral("/pagora-project-fuzz-XXXXXX");
}

struct ProjectFolder {
    ProjectFolder() : folder(TemporaryTemplate())
    {
        if (!folder.isValid())
            std::abort();
        for (const char *sub : {"Photos", "Pages", "Publish"})
            QDir().mkpath(folder.path() + QLatin1Char('/') + QLatin1String(sub));
        file = folder.path() + QStringLiteral("/Fuzz.kst");
    }
    QTemporaryDir folder;
    QString file;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Thumbnails and text widgets draw text: the GUI side of Qt is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ProjectFolder project;
    {
        QFile out(project.file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        CKestrineProject opened;
        CFuzzOwner owner;
        CPlainPhotoList photos;
        CPageCollection pages(&owner);
        if (opened.Open(&pages, project.file, &photos)) {
            // Every page read is in the list once, under its own key.
            Check(pages.Count() == owner.keys.size());
            for (const QString &key : owner.keys)
                Check(pages.Find(key) != nullptr);
            if (!owner.keys.isEmpty())
                pages.ActivatePage(owner.keys.constFirst());
            DrawPages(pages);
            QJsonObject summary = opened.Summary(photos);
            pages.AddToSummary(summary);
            // Whatever was read must survive a round trip through Save.
            opened.Save(&photos, &pages);
        }
    }
    CPageRenderer::CanvasCache().Release();
    CImageCache::Instance().Clear();
    CPhotoReferenceCount::Clear();
    // Snapshots written by the renderer would be found by the next input.
    QDir pagesFolder(project.folder.path() + QStringLiteral("/Pages"));
    for (const QString &name : pagesFolder.entryList(QDir::Files))
        pagesFolder.remove(name);
    return 0;
}
