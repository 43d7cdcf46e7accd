/*
 * Walks a ZIP archive held in memory and passes the unpacked entries the caller wants to a
 * callback. The minizip library expects file operations, so the functions here imitate a read-only
 * file over the byte range. ForEachEntry puts them in a function table, opens the archive through
 * it and reads entry by entry. An entry that is unsuitable or cannot be read is skipped, and the
 * walk goes on with the next.
 */
#include "ui/lumbric/CZipMemoryReader.h"

#include <cstring>

#include <unzip.h>

namespace {

// A read position over bytes that belong to the caller. pos stays between 0 and size, as
// SeekStream refuses other targets and ReadStream stops at the end.
struct MemoryStream {
    const char *data = nullptr;
    qint64 size = 0;
    qint64 pos = 0;
};

voidpf OpenStream(voidpf opaque, const void *, int mode)
{
    // Read-only: the archive is never written through this stream.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto *source = static_cast<MemoryStream *>(opaque);
    // Each open gets its own position over the same bytes; CloseStream deletes the object.
    return new MemoryStream{source->data, source->size, 0};
}

uLong ReadStream(voidpf, voidpf stream, void *buf, uLong count)
{
    auto *s = static_cast<MemoryStream *>(stream);
    const qint64 left = s->size - s->pos;
    // A read past the end is shortened, and at the end it returns 0.
    const qint64 n = qMin<qint64>(qint64(count), qMax<qint64>(left, 0));
    if (n > 0)
        std::memcpy(buf, s->data + s->pos, size_t(n));
    s->pos += n;
    return uLong(n);
}

uLong WriteStream(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T TellStream(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<MemoryStream *>(stream)->pos);
}

long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *s = static_cast<MemoryStream *>(stream);
    // Checking first keeps the conversion to a signed value and the sum below in range. Offsets
    // are unsigned, so from the end only 0 is accepted.
    if (offset > ZPOS64_T(s->size))
        return -1;
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->size; break;
    default: return -1;
    }
    const qint64 target = base + qint64(offset);
    if (target < 0 || target > s->size)
        return -1;
    s->pos = target;
    return 0;
}

int CloseStream(voidpf, voidpf stream)
{
    delete static_cast<MemoryStream *>(stream);
    return 0;
}

int ErrorStream(voidpf, voidpf) { return 0; }

} // namespace

bool CZipMemoryReader::ForEachEntry(const char *data, qint64 size,
                                    const std::function<bool(const QString &)> &wanted,
                                    const std::function<void(const QString &, const QByteArray &)> &take)
{
    if (!data || size <= 0)
        return false;
    // The function table points to this local object, so it has to exist until the archive is
    // closed.
    MemoryStream source{data, size, 0};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = ErrorStream;
    functions.opaque = &source;

    unzFile zip = unzOpen2_64("memory", &functions);
    if (!zip)
        return false;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        // The array is zeroed and its last byte is withheld from the library, so even a cut-off
        // name stays terminated.
        char rawName[1024] = {};
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        // Bit 11 of the flags marks UTF-8 names; others are taken as Latin-1.
        const QString name = (info.flag & 0x800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        // Names ending in a slash are directories. Flag bit 0 marks encrypted entries, which
        // cannot be unpacked here as no password is given.
        if (name.isEmpty() || name.endsWith(QLatin1Char('/')) || (info.flag & 1))
            continue;
        // The size is checked before the buffer is allocated, and wanted is asked only about
        // entries within the limit.
        if (info.uncompressed_size > ZPOS64_T(kMaxEntrySize) || !wanted(name))
            continue;
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            continue;
        QByteArray content(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        qint64 got = 0;
        bool ok = true;
        while (got < content.size()) {
            // Reads go in pieces of at most 1 MiB, because the library returns the byte count as
            // an int.
            const int chunk = int(qMin<qint64>(content.size() - got, 1 << 20));
            const int n = unzReadCurrentFile(zip, content.data() + got, unsigned(chunk));
            if (n <= 0) {
                // An error and an early end both leave ok false, so a partly filled buffer does
                // not reach take.
                ok = n == 0 && got == content.size();
                break;
            }
            got += n;
        }
        // Closing checks the CRC once the whole entry was read.
        if (unzCloseCurrentFile(zip) != UNZ_OK || !ok || got != content.size())
            continue;
        take(name, content);
    }
    unzClose(zip);
    // True means that the archive could be opened, even if no entry was passed to take.
    return true;
}
