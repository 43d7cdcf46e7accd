#include "page/CPageThumbnailCache.h"

#include <sstream>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

#include <pugixml.hpp>

#include "app/CKestrineProject.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "publish/files/FileHelpers.h"

namespace {

const QString kKeyText = QStringLiteral("PagoraPage");
// An entry's name: its key (a SHA-1 in hex) and ".png".
const QRegularExpression kEntryName(QStringLiteral("^[0-9a-f]{40}\\.png$"));
// A thumbnail is a few KB; anything much larger is not one of ours.
constexpr qint64 kMaxEntryBytes = 4 << 20;

} // namespace

CPageThumbnailCache::Entry CPageThumbnailCache::EntryFor(const CPageItem &page)
{
    const CKestrineProject *project = page.Project();
    const QSize box = page.ThumbnailSize();
    if (!project || box.isEmpty() || !project->IsOwnSubfolder(project->PagesFolder()))
        return {};
    // The page's content only: its snapshot's name, and whether it is
    // active, change from one open to the next without changing its look.
    pugi::xml_document document;
    pugi::xml_node saved = document.append_child("Page");
    page.Save(saved);
    for (const char *name : {"File", "Activate", "UseCanvasDirectly"})
        saved.remove_attribute(name);
    std::ostringstream text;
    document.save(text, "", pugi::format_raw);
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(QByteArray::fromStdString(text.str()));
    for (const std::unique_ptr<CPhotoPanel> &panel : page.Layout().Panels()) {
        if (!panel || panel->PhotoPath().isEmpty())
            continue;
        const QFileInfo photo(panel->PhotoPath());
        digest.addData(QFile::encodeName(panel->PhotoPath()));
            digest.addData(QByteArray::number(photo.size()) + '@'
                       + QByteArray::number(photo.lastModified().toMSecsSinceEpoch()));
    }
    digest.addData(QByteArray::number(box.width()) + 'x' + QByteArray::number(box.height()));
    Entry entry;
    entry.pagesFolder = project->PagesFolder();
    entry.box = box;
    entry.key = digest.result().toHex();
    entry.path = entry.pagesFolder + FolderName() + QLatin1Char('/') + QString::fromLatin1(entry.key)
                 + QStringLiteral(".png");
    return entry;
}

QImage CPageThumbnailCache::Read(const Entry &entry)
{
    if (!entry.IsValid())
        return {};
    QFile file;
    if (!OpenRegularFile(file, entry.path, kMaxEntryBytes))
        return {};
    QImageReader reader(&file, "png");
    if (reader.text(kKeyText).toLatin1() != entry.key)
        return {};
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > entry.box.width() || size.height() > entry.box.height())
        return {};
    QImage thumbnail;
    if (!reader.read(&thumbnail))
        return {};
    return thumbnail.convertToFormat(QImage::Format_RGB32);
}

bool CPageThumbnailCache::Write(const Entry &entry, const QImage &thumbnail)
{
    if (!entry.IsValid() || thumbnail.isNull())
        return false;
    // The folder is made here, inside the pages folder, and used only while
    // it is a real folder there: never a link placed in its name.
    const QString folder = QFileInfo(entry.path).absolutePath();
    if (IsSymbolicLink(folder))
        return false;
    if (!IsExistingFolder(folder) && !QDir().mkdir(folder))
        return false;
    if (IsSymbolicLink(folder) || !IsExistingFolder(folder) || !ResolvesInside(folder, entry.pagesFolder))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setText(kKeyText, QString::fromLatin1(entry.key));
    if (!writer.write(thumbnail))
        return false;
    return WriteNewFile(entry.path, bytes);
}

void CPageThumbnailCache::Prune(const QString &pagesFolder, const QSet<QByteArray> &keep)
{
    // Only inside a real folder of the pages folder: a link in its place
    // leads elsewhere, and nothing there is this cache's.
    const QString folder = pagesFolder + FolderName();
    if (IsSymbolicLink(folder) || !IsExistingFolder(folder) || !ResolvesInside(folder, pagesFolder))
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QFileInfo &info : entries) {
        if (!kEntryName.match(info.fileName()).hasMatch() || info.isSymLink() || !info.isFile())
            continue;
        if (!keep.contains(info.fileName().left(40).toLatin1()))
            QFile::remove(info.filePath());
    }
}
