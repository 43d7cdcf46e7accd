/*
 * Maps a 32-bit Windows program for reading and writing and adds a section to it, growing the file
 * to make room for a payload. MapImage locks, maps and checks the file; the queries then read the
 * header positions afresh through ReadLayout, so no layout is kept between calls. The payload's
 * own bytes are not written here. m_size keeps its old value when the file grows, so the file has
 * to be unmapped and mapped again before the new bytes count as part of the view.
 */
#include "publish/CMappedImage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>

#include "publish/PeArithmetic.h"

namespace {

// Offsets from the start of the NT headers ("PE\0\0").
constexpr qint64 kMachine = 4;
constexpr qint64 kNumberOfSections = 6;
constexpr qint64 kSizeOfOptionalHeader = 20;
constexpr qint64 kOptionalHeader = 0x18;
// Equal to kOptionalHeader because the magic number is the first field of the optional header.
constexpr qint64 kMagic = 0x18;
constexpr qint64 kSectionAlignment = 0x38;
constexpr qint64 kFileAlignment = 0x3C;
constexpr qint64 kSizeOfImage = 0x50;
constexpr qint64 kSizeOfHeaders = 0x54;
// The optional header must reach past SizeOfHeaders, the last field we use.
constexpr qint64 kOptionalHeaderNeeded = kSizeOfHeaders + 4 - kOptionalHeader;
constexpr qint64 kSectionHeaderSize = 40;
constexpr quint64 kFourGiB = quint64(1) << 32;
constexpr char kPayloadName[8] = {'.', 'Z', 'i', 'n', 't', 'u', 0, 0};

// Puts the bytes together low byte first, so neither the machine's byte order nor alignment
// matters: 4C 01 gives 0x014C.
quint16 Read16(const uchar *p)
{
    return quint16(p[0] | p[1] << 8);
}

// Each byte is widened before its shift, because a byte from 0x80 up shifted by 24 would not fit a
// signed int.
quint32 Read32(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

void Write16(uchar *p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
}

void Write32(uchar *p, quint32 v)
{
    Write16(p, v & 0xFFFF);
    Write16(p + 2, v >> 16);
}

// Compares length with size - offset instead of adding offset and length, so large values cannot
// overflow. With size 100 and offset 90, length 10 fits and 11 does not.
bool Fits(qint64 offset, qint64 length, qint64 size)
{
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

// Does no bounds check, so the caller must have had the table checked by ReadLayout. The name is
// copied as 8 raw bytes, NULs included.
PeSectionHeader ReadHeader(const uchar *view, qint64 offset)
{
    const uchar *h = view + offset;
    PeSectionHeader s;
    s.headerOffset = offset;
    s.name = QByteArray(reinterpret_cast<const char *>(h), 8);
    s.virtualSize = Read32(h + 8);
    s.virtualAddress = Read32(h + 12);
    s.sizeOfRawData = Read32(h + 16);
    s.pointerToRawData = Read32(h + 20);
    s.characteristics = Read32(h + 36);
    return s;
}

// ".Zintu" and a NUL in the first 7 name bytes, letters in any case.
bool IsPayloadName(const QByteArray &name)
{
    return name.size() >= 7 && qstrnicmp(name.constData(), kPayloadName, 7) == 0;
}

} // namespace

// nt and sectionTable are file offsets, not pointers, so they can be checked against m_size before
// anything is read through them.
struct CMappedImage::Layout {
    qint64 nt = 0;
    qint64 sectionTable = 0;
    quint16 sectionCount = 0;
    quint32 sectionAlignment = 0;
    quint32 fileAlignment = 0;
};

bool CMappedImage::Fail(const QString &reason) const
{
    m_error = reason;
    return false;
}

// Each read is covered by a size check before it: 0x40 bytes for the field at 0x3C, then the NT
// headers up to the magic. Machine 0x14C with magic 0x10B means x86 and PE32, so 64-bit programs
// are refused.
bool CMappedImage::IsWin32Program(const uchar *bytes, qint64 size)
{
    if (!bytes || size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    const qint64 nt = Read32(bytes + 0x3C);
    if (!Fits(nt, kMagic + 2, size))
        return false;
    return std::memcmp(bytes + nt, "PE\0\0", 4) == 0 && Read16(bytes + nt + kMachine) == 0x14C
           && Read16(bytes + nt + kMagic) == 0x10B;
}

// The mapping's fields are set only after every check has passed; until then each failure releases
// what it holds. m_writable stays true after a failure, so m_mapped has to be tested with it.
// UnmapImage must come before a second call, which would overwrite the old descriptor and view.
bool CMappedImage::MapImage(const QString &path)
{
    m_writable = true;
    m_error.clear();
    const QByteArray name = QFile::encodeName(path);
    const int file = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        return Fail(QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    // Nobody else may patch the file while it is mapped.
    struct stat info {};
    // LOCK_NB makes a file that is already locked fail at once instead of waiting. An empty file
    // is refused because mmap does not accept a length of 0.
    if (::flock(file, LOCK_EX | LOCK_NB) != 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size <= 0) {
        // Saved before close, which may change errno.
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        ::close(file);
        return Fail(QStringLiteral("cannot lock or size %1: %2").arg(path, reason));
    }
    // MAP_SHARED carries writes through the view into the file; with a private mapping they would
    // be lost.
    void *view = ::mmap(nullptr, size_t(info.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (view == MAP_FAILED) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        ::close(file);
        return Fail(QStringLiteral("cannot map %1: %2").arg(path, reason));
    }
    if (!IsWin32Program(static_cast<const uchar *>(view), info.st_size)) {
        ::munmap(view, size_t(info.st_size));
        ::close(file);
        return Fail(QStringLiteral("%1 is not a 32-bit Windows program").arg(path));
    }
    m_file = file;
    m_view = static_cast<uchar *>(view);
    m_size = info.st_size;
    m_mapped = true;
    return true;
}

void CMappedImage::UnmapImage()
{
    if (m_mapped) {
        ::munmap(m_view, size_t(m_size));
        ::close(m_file); // also drops the lock
    }
    m_file = -1;
    m_view = nullptr;
    m_size = 0;
    m_mapped = false;
    m_writable = false;
}

bool CMappedImage::ReadLayout(Layout *layout) const
{
    if (!m_mapped)
        return Fail(QStringLiteral("not mapped"));
    if (!IsWin32Program(m_view, m_size))
        return Fail(QStringLiteral("not a 32-bit Windows program"));
    layout->nt = Read32(m_view + 0x3C);
    if (!Fits(layout->nt, kSizeOfHeaders + 4, m_size))
        return Fail(QStringLiteral("the headers run past the end of the file"));
    const uchar *nt = m_view + layout->nt;
    const qint64 optionalSize = Read16(nt + kSizeOfOptionalHeader);
    if (optionalSize < kOptionalHeaderNeeded)
        return Fail(QStringLiteral("the optional header is too short"));
    // The optional header's length is read from the file, so the table's place varies: nt 0x80 and
    // a length of 0xE0 give 0x80 + 0x18 + 0xE0 = 0x178.
    layout->sectionTable = layout->nt + kOptionalHeader + optionalSize;
    layout->sectionCount = Read16(nt + kNumberOfSections);
    layout->sectionAlignment = Read32(nt + kSectionAlignment);
    layout->fileAlignment = Read32(nt + kFileAlignment);
    if (!Fits(layout->sectionTable, layout->sectionCount * kSectionHeaderSize, m_size))
        return Fail(QStringLiteral("the section table runs past the end of the file"));
    return true;
}

// Returns a copy of the first match. nullopt stands both for no such section and for headers that
// cannot be read, and only the second case sets m_error.
std::optional<PeSectionHeader> CMappedImage::FindPayloadSection() const
{
    Layout layout;
    if (!ReadLayout(&layout))
        return std::nullopt;
    for (int i = 0; i < layout.sectionCount; ++i) {
        PeSectionHeader header = ReadHeader(m_view, layout.sectionTable + i * kSectionHeaderSize);
        if (IsPayloadName(header.name))
            return header;
    }
    return std::nullopt;
}

// All checks and sums come first, then the file grows, and the headers are written last, after the
// final point where the call can fail.
bool CMappedImage::AddPayloadSection(quint32 payloadSize)
{
    if (!m_mapped || !m_writable)
        return Fail(QStringLiteral("not mapped for writing"));
    Layout layout;
    if (!ReadLayout(&layout))
        return false;
    if (layout.sectionCount == 0)
        return Fail(QStringLiteral("the program has no section to follow"));
    if (FindPayloadSection())
        return Fail(QStringLiteral("the program already has a payload section"));
    if (layout.fileAlignment == 0 || layout.sectionAlignment == 0)
        return Fail(QStringLiteral("the program has no alignment"));

    // The existing sections: where their data ends on disk and in memory,
    // and where the first data begins (the headers must end before it).
    quint64 firstData = quint64(m_size);
    quint64 rawEnd = 0;
    quint64 virtualEnd = 0;
    for (int i = 0; i < layout.sectionCount; ++i) {
        const PeSectionHeader s = ReadHeader(m_view, layout.sectionTable + i * kSectionHeaderSize);
        // Sections without file data are left out, since their pointer may be 0 and would pull
        // firstData down to the start of the file. The sums use 64 bits because two 32-bit fields
        // can exceed 32.
        if (s.sizeOfRawData > 0) {
            firstData = qMin<quint64>(firstData, s.pointerToRawData);
            rawEnd = qMax<quint64>(rawEnd, quint64(s.pointerToRawData) + s.sizeOfRawData);
        }
        virtualEnd = qMax<quint64>(virtualEnd, quint64(s.virtualAddress) + s.virtualSize);
    }
    const qint64 newHeader = layout.sectionTable + layout.sectionCount * kSectionHeaderSize;
    // With the table at 0x178 and 4 sections, the new header runs from 0x218 to 0x240, which fits
    // if the first data begins at 0x400.
    if (quint64(newHeader) + kSectionHeaderSize > firstData)
        return Fail(QStringLiteral("no room for one more section header"));

    const PeSectionHeader last =
        ReadHeader(m_view, layout.sectionTable + (layout.sectionCount - 1) * kSectionHeaderSize);
    const quint64 rawSize = RoundPayloadSize(payloadSize, layout.fileAlignment);
    const quint64 virtualSize = RoundPayloadSize(payloadSize, layout.sectionAlignment);
    // A last section at 0x5000 with size 0x1234 ends at 0x6234; with an alignment of 0x1000 the
    // new one starts at 0x7000.
    const quint64 virtualAddress =
        AlignUp(quint64(last.virtualAddress) + last.virtualSize, layout.sectionAlignment);
    const quint64 pointerToRawData = quint64(last.pointerToRawData) + last.sizeOfRawData;
    uchar *nt = m_view + layout.nt;
    const quint64 sizeOfImage = quint64(Read32(nt + kSizeOfImage)) + virtualSize;
    const quint64 sizeOfHeaders = AlignUp(quint64(Read32(nt + kSizeOfHeaders)) + kSectionHeaderSize,
                                          layout.fileAlignment);

    // Placed after the last header's section, the payload must not land on
    // the headers or on another section's data, in the file or in memory.
    if (pointerToRawData < quint64(newHeader) + kSectionHeaderSize || pointerToRawData < rawEnd)
        return Fail(QStringLiteral("the payload would overlap the program's data"));
    if (virtualAddress < virtualEnd)
        return Fail(QStringLiteral("the payload would overlap the program's memory"));
    // The header fields hold 32 bits, so the sums are compared here before the casts below narrow
    // them.
    if (pointerToRawData + rawSize >= kFourGiB || virtualAddress + virtualSize >= kFourGiB
        || sizeOfImage >= kFourGiB || sizeOfHeaders >= kFourGiB)
        return Fail(QStringLiteral("the payload does not fit in a 32-bit program"));

    // The file grows first, so a failure leaves the headers untouched. Blocks
    // are allocated now: a full disk fails here, not as a fault while the
    // payload is copied into the mapping. Files of 4 GiB and more are left
    // as they are.
    struct stat info {};
    if (::fstat(m_file, &info) != 0)
        return Fail(QStringLiteral("cannot size the program file"));
    const quint64 needed = pointerToRawData + rawSize;
    if (quint64(info.st_size) < kFourGiB && quint64(info.st_size) < needed) {
        // Only the missing tail is allocated: 10000 bytes with 12288 needed grow by 2288.
        // posix_fallocate returns its error code and does not set errno, so that code goes to
        // strerror.
        const int error = ::posix_fallocate(m_file, info.st_size, off_t(needed - quint64(info.st_size)));
        if (error != 0)
            return Fail(QStringLiteral("cannot grow the program file: %1")
                            .arg(QString::fromLocal8Bit(strerror(error))));
    }

    uchar *h = m_view + newHeader;
    // Cleared first so that the header fields not written below are 0.
    std::memset(h, 0, kSectionHeaderSize);
    std::memcpy(h, kPayloadName, 8);
    Write32(h + 8, quint32(virtualSize));
    Write32(h + 12, quint32(virtualAddress));
    Write32(h + 16, quint32(rawSize));
    Write32(h + 20, quint32(pointerToRawData));
    Write32(h + 36, kPayloadCharacteristics);
    // Raised only once the new header is filled in, so the count does not cover an unfinished
    // entry.
    Write16(nt + kNumberOfSections, layout.sectionCount + 1u);
    Write32(nt + kSizeOfImage, quint32(sizeOfImage));
    Write32(nt + kSizeOfHeaders, quint32(sizeOfHeaders));
    // The checksum stays as it is: the loader does not check it for programs.

    return true;
}
