/*
 * Packs files and folder trees into a zip archive through minizip. A handle from OpenZip is passed
 * to the adding functions; AddFolderToZip names the top folder, AddFolderContentsToZip walks the
 * tree, and AddToZip writes one entry at a time. Names inside the archive are built with '\' while
 * disk paths keep '/'. Many failures are shown in a message box where they occur, as well as being
 * reported by the result. Nothing here closes the archive; the caller has to, as zipClose writes
 * the directory that readers need.
 */
#include "publish/files/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/zip.h>
#include <zlib.h>

#include "app/base/IUserPrompt.h"
#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"

namespace {

constexpr qint64 kChunkSize = 4096;

void ShowZipMessage(const QString &text)
{
    ShowMessage(text, PromptButtons::Ok, PromptIcon::None, kZipMessageCaption);
}

bool IsAscii(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Copies the file's content into the open entry; false on a read or write
// error. A write error is shown, a read error is not (the reader said it).
bool CopyIntoEntry(ZipHandle archive, QFile &file)
{
    char buffer[kChunkSize];
    for (;;) {
        const qint64 got = file.read(buffer, kChunkSize);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (zipWriteInFileInZip(archive, buffer, static_cast<unsigned>(got)) < 0) {
            ShowZipMessage(QStringLiteral("zipWriteInFileInZip "));
            return false;
        }
    }
}

} // namespace

quint32 ToDosDateTime(const QDateTime &time)
{
    // The DOS format has no time zone, so the entry carries this machine's local time.
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    // The year field counts from 1980, so earlier or invalid times become 1 January 1980,
    // midnight.
    if (!local.isValid() || date.year() < 1980)
        return (1u << 5 | 1u) << 16;
    // Seven bits hold at most 127 years after 1980; later times become the last moment of 2107.
    if (date.year() > 2107)
        return (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);
    // The date fills the upper 16 bits and the time the lower. 15 March 2024, 10:30:20 gives 44, 3
    // and 15, or 0x586F, and 10, 30 and 10, or 0x53CA, together 0x586F53CA. Seconds are halved to
    // fit five bits, so odd ones round down.
    const quint32 dosDate = quint32(date.year() - 1980) << 9 | quint32(date.month()) << 5
                            | quint32(date.day());
    const quint32 dosTime = quint32(clock.hour()) << 11 | quint32(clock.minute()) << 5
                            | quint32(clock.second() / 2);
    return dosDate << 16 | dosTime;
}

ZipHandle OpenZip(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Starts a new archive; a file already at this path is overwritten.
    ZipHandle archive = zipOpen64(encoded.constData(), APPEND_STATUS_CREATE);
    if (!archive)
        ShowZipMessage(QStringLiteral("zipOpen64") + path);
    return archive;
}

bool AddToZip(ZipHandle archive, const QString &name, const QString &path)
{
    if (!archive)
        return false;

    const QFileInfo info(path);
    // A missing path also sets this, which skips opening it; the next test then refuses it.
    const bool isFolder = !info.exists() || info.isDir();
    QFile file(path);
    if (!info.exists() || (!isFolder && !file.open(QIODevice::ReadOnly))) {
        ShowZipMessage(QStringLiteral("CreateFile ") + path);
        return false;
    }

    zip_fileinfo entryInfo{};
    entryInfo.dosDate = ToDosDateTime(info.lastModified());
    entryInfo.internal_fa = 0;
    entryInfo.external_fa = 0;

    // Plain ASCII names are written exactly as before; others are UTF-8 and
    // say so (general purpose bit 11) so that readers do not take them for
    // the old DOS code page.
    const QByteArray entryName = name.toUtf8();
    const uLong flags = IsAscii(entryName) ? 0 : (1u << 11);
    // The negative window size asks for raw deflate data without a zlib header, as zip entries
    // require. The last argument turns on zip64, which a file of 4 GiB or more needs.
    if (zipOpenNewFileInZip4_64(archive, entryName.constData(), &entryInfo, nullptr, 0, nullptr,
                                0, nullptr, Z_DEFLATED, 9, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags, 1)
        != ZIP_OK) {
        ShowZipMessage(QStringLiteral("zipOpenNewFileInZip64 ") + name);
        return false;
    }

    // A folder entry carries a name and a time but no data.
    const bool copied = isFolder || CopyIntoEntry(archive, file);
    // Closed even after a failed copy, so that no half-written entry is left open in the archive.
    const bool closed = zipCloseFileInZip(archive) == ZIP_OK;
    return copied && closed;
}

bool AddFolderToZip(ZipHandle archive, const QString &folder)
{
    QString base = folder;
    EnsureTrailingSeparator(base);
    if (!archive || !IsExistingFolder(base))
        return false;
    // For "/srv/photos" the entries start with "photos\". The root folder has no name to give, so
    // its entries start directly with their own.
    const QString prefix = base == QLatin1String("/")
                               ? QString()
                               : GetLastFolderName(base) + QLatin1Char('\\');
    return AddFolderContentsToZip(archive, prefix, folder, QStringLiteral("*"));
}

bool AddFolderContentsToZip(ZipHandle archive, const QString &prefix, const QString &folder,
                            const QString &pattern)
{
    // A folder that is gone counts as done, so one that vanishes during the walk does not end the
    // whole archive.
    if (!archive || !IsExistingFolder(folder))
        return true;
    QString base = folder;
    EnsureTrailingSeparator(base);

    // An empty folder gets just its own entry, which keeps it in the archive. IsFolderEmpty also
    // says true for a folder that cannot be listed, so that one is stored the same way.
    if (IsFolderEmpty(base))
        return AddToZip(archive, prefix, base);
    if (!AddToZip(archive, prefix, base)) {
        ShowZipMessage(QStringLiteral("AddFileToZip") + base);
        return false;
    }

    QDir dir(base);
    if (!dir.isReadable()) {
        ShowZipMessage(QStringLiteral("FindFirstFile") + base + pattern);
        return true;
    }
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // The pattern applies to sub-folders too: "*.txt" leaves out a folder named "docs" with
        // everything in it.
        if (!MatchWildcard(pattern, name))
            continue;
        bool ok;
        if (entry.isDir()) {
            // A linked folder could lead back up the tree; it is left out.
            if (entry.isSymLink())
                continue;
            // The prefix grows with each level, giving names such as "photos\2024\a.jpg".
            ok = AddFolderContentsToZip(archive, prefix + name + QLatin1Char('\\'), base + name,
                                        pattern);
        } else {
            ok = AddToZip(archive, prefix + name, base + name);
        }
        // The first failure ends the walk at every level; entries already written stay in the
        // archive.
        if (!ok)
            return false;
    }
    return true;
}
