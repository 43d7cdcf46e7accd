// A project folder is outside input too: a copied, unpacked or crafted
// album may hold links to anywhere, special files and folders where files
// belong. The first bytes of the input lay the folder out (each pair: what
// to make, and where, from the table below), the rest is the project file.
// The album is then opened as the window opens it, every page drawn on the
// canvas and for publishing, the first page made inactive (its snapshot is
// written) and deleted, the unused photos purged, and the album saved.
//
// The folder beside the album ("outside") holds canary files and is the
// target of every link the harness makes: after each input it must hold
// exactly what it held before, byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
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

// Where the harness may put something, relative to the album folder.
const char *const kPlaces[] = {
    "Photos/a.png", "Photos/b.jpg", "Photos/sub/c.png", "Pages/1.pag", "Pages/2.pag",
    "Photos",       "Pages",        "Publish",          ".undo",       "Album.kst",
    "Album.kst.lock", "Photos/sub", "music.mp3",        "Pages/evil.pag", "Photos/d.bmp",
    "Publish/HTML",
};
constexpr int kPlaceCount = int(sizeof kPlaces / sizeof kPlaces[0]);

QString Base()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
}

struct Folders {
    Folders() : root(Base() + QStringLiteral("/pagora-folder-fuzz-XXXXXX"))
    {
        if (!root.isValid())
            std::abort();
        outside = root.path() + QStringLiteral("/outside/");
        QDir().mkpath(outside + QStringLiteral("sub"));
        QImage canary(8, 8, QImage::Format_RGB32);
        canary.fill(Qt::red);
        canary.save(outside + QStringLiteral("canary.png"));
        canary.save(outside + QStringLiteral("sub/canary.jpg"));
        QFile text(outside + QStringLiteral("notes.txt"));
        text.open(QIODevice::WriteOnly);
        text.write("not the album's");
        text.close();
        before = Hashes();
    }

    // Every file below outside with its content's hash, and every name.
    QStringList Hashes() const
    {
        QStringList list;
        QDirIterator it(outside, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QByteArray hash;
            if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
                hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
            list.append(path + QLatin1Char(' ') + QString::fromLatin1(hash));
        }
        list.sort();
        return list;
    }

    QTemporaryDir root;
    QString outside;
    QStringList before;
};

// Whether path's folder, as far as it exists, lies inside the album: an
// earlier entry may have made a folder of it a link to outside, and the
// harness itself must not write there.
bool FolderInside(const QString &album, const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(folder) && folder.size() > album.size())
        folder = QFileInfo(folder).absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    return canonical.startsWith(QFileInfo(album).canonicalFilePath() + QLatin1Char('/'));
}

void MakeEntry(const QString &album, const QString &outside, uint8_t kind, uint8_t place)
{
    const QString path = album + QLatin1String(kPlaces[place % kPlaceCount]);
    if (!FolderInside(album, path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    const QByteArray target = QFile::encodeName(path);
    switch (kind % 8) {
    case 0: {
        QImage photo(16, 12, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        photo.save(path, "PNG");
        break;
    }
    case 1: QFile::link(outside + QStringLiteral("canary.png"), path); break;
    case 2: QFile::link(outside + QStringLiteral("sub"), path); break;
    case 3: ::mkfifo(target.constData(), 0600); break;
    case 4: QDir().mkpath(path); break;
    case 5: QFile::link(QStringLiteral("/dev/zero"), path); break;
    case 6: QFile::link(outside + QStringLiteral("gone.png"), path); break;
    default: {
        QFile empty(path);
        empty.open(QIODevice::WriteOnly);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Folders folders;
    const QString album = folders.root.path() + QStringLiteral("/album/");
    QDir(album).removeRecursively();
    for (const char *sub : {"Photos", "Pages", "Publish"})
        QDir().mkpath(album + QLatin1String(sub));

    // The layout: a count, then that many (kind, place) pairs.
    size_t at = 0;
    const int entries = size > 0 ? data[at++] % 9 : 0;
    for (int i = 0; i < entries && at + 1 < size; ++i, at += 2)
        MakeEntry(album, folders.outside, data[at], data[at + 1]);
    const QString file = album + QStringLiteral("Album.kst");
    if (!QFileInfo(file).exists() && !QFileInfo(file).isSymLink()) {
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(reinterpret_cast<const char *>(data + at), qint64(size - at));
    }

    {
        CKestrineProject project;
        CFuzzOwner owner;
        CPlainPhotoList photos;
        CPageCollection pages(&owner);
        if (CKestrineProject::IsProjectFile(file) && project.Open(&pages, file, &photos)) {
            if (!owner.keys.isEmpty()) {
                pages.ActivatePage(owner.keys.constFirst());
                DrawPages(pages);
                pages.Find(owner.keys.constFirst())->SetActive(false);
                const QString first = owner.keys.takeFirst();
                pages.RemovePage(first);
            }
            project.PurgeUnusedPhotos();
            project.Save(&photos, &pages);
        }
    }
    CPageRenderer::CanvasCache().Release();
    CImageCache::Instance().Clear();
    CPhotoReferenceCount::Clear();

    // Nothing outside the album changed.
    Check(folders.Hashes() == folders.before);
    return 0;
}
