#include "publish/PackExe.h"

#include <cstring>
#include <memory>

#include <QFile>

#include "publish/CMappedImage.h"
#include "publish/files/CNewFile.h"
#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"
#include "publish/files/ZipArchive.h"
#include "resources/ExtractViewer.h"

namespace {

constexpr qint64 kCopyChunk = 4096;

// Header and archive into the section's raw data at view + offset; the view
// must reach to the end of the section.
bool WritePayload(uchar *section, quint32 rawSize, QFile &archive, quint32 length)
{
    std::memcpy(section, kPayloadTag, sizeof kPayloadTag);
    for (int i = 0; i < 4; ++i)
        section[12 + i] = uchar(length >> (8 * i));
    uchar *at = section + kPayloadHeaderSize;
    quint64 copied = 0;
    // Never more than the archive's length measured before the section was
    // sized, whatever the file holds now.
    while (copied < length) {
        const qint64 n = archive.read(reinterpret_cast<char *>(at + copied),
                                      qMin<qint64>(kCopyChunk, length - copied));
        if (n <= 0)
            break;
        copied += quint64(n);
    }
    if (copied != length)
        return false;
    std::memset(at + length, 0, rawSize - kPayloadHeaderSize - length);
    return true;
}

} // namespace

bool PackExe(const QString &staging, const QString &archivePath, const QString &location)
{
    return PackExe(staging, archivePath, location, ExtractViewer());
}

bool PackExe(const QString &staging, const QString &archivePath, const QString &location,
             QByteArrayView viewer)
{
    ZipHolder holder(OpenZip(archivePath));
    if (!holder.Handle() || !AddFolderToZip(holder.Handle(), staging))
        return false;
    // An archive whose directory was not written is no archive.
    if (!holder.Close())
        return false;

    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return false;
    const qint64 archiveSize = archive.size();
    if (archiveSize < 0 || quint64(archiveSize) > 0xFFFFFFFFull - kPayloadHeaderSize)
        return false;
    const quint32 length = quint32(archiveSize);

    if (viewer.isEmpty())
        return false;
    QString folder = location;
    EnsureTrailingSeparator(folder);
    if (!EnsureFolder(folder))
        return false;
    // The viewer is made under a fresh name beside Orvane.exe and renamed
    // over it once whole: a link placed there is replaced, never written
    // through, and a run that fails leaves the last good viewer.
    CNewFile exe(QFile::encodeName(folder + QStringLiteral("Orvane.exe")).toStdString());
    if (!exe.Open() || !exe.Write(std::string_view(viewer.data(), size_t(viewer.size())))
        || !exe.Close())
        return false;
    const QString exePath = QFile::decodeName(QByteArray::fromStdString(exe.TemporaryPath()));

    CMappedImage image;
    if (!image.MapImage(exePath) || !image.AddPayloadSection(length + kPayloadHeaderSize))
        return false;
    const std::optional<PeSectionHeader> section = image.FindPayloadSection();
    if (!section)
        return false;
    // Mapped again, the view covers the grown file.
    image.UnmapImage();
    if (!image.MapImage(exePath))
        return false;
    const quint64 end = quint64(section->pointerToRawData) + section->sizeOfRawData;
    if (section->sizeOfRawData < length + kPayloadHeaderSize || end > quint64(image.Size()))
        return false;
    if (!WritePayload(image.View() + section->pointerToRawData, section->sizeOfRawData, archive, length))
        return false;
    image.UnmapImage();
    return exe.Commit();
}
