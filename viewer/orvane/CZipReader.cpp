/*
 * Reads a zip archive from memory in two stages. Open searches backwards for the end record, moves
 * on to the zip64 record when a field there is full, and has ReadCentralDirectory turn the
 * directory into entries. Extract then takes one entry, finds its data through the local header
 * and hands the content to the sink in chunks while it counts the bytes and updates the CRC. The
 * archive bytes are borrowed, so they must outlive both stages.
 */
#include "viewer/orvane/CZipReader.h"

#include <algorithm>

#include <zlib.h>

#include "viewer/orvane/CPeImage.h"

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr size_t kChunk = 64 * 1024;

// Subtracts instead of adding offset and length, because a sum of two 64-bit values from the
// archive could wrap round and look small. With size 100, offset 90 and length 20 the test is 20
// <= 10 and fails.
bool Fits(uint64_t offset, uint64_t length, size_t size)
{
    return offset <= size && length <= size - offset;
}

} // namespace

bool CZipReader::Fail(std::string reason)
{
    m_error = std::move(reason);
    return false;
}

bool CZipReader::Open(const uint8_t *bytes, size_t size)
{
    m_bytes = bytes;
    m_size = size;
    m_entries.clear();
    m_error.clear();
    if (!bytes || size < kEndSize)
        return Fail("the archive is too short");

    // The end record is the last one with its signature; a comment may follow it.
    const size_t lowest = size > kEndSize + 0xFFFF ? size - kEndSize - 0xFFFF : 0;
    // The comment length has 16 bits, so the record cannot start before lowest: in 100000 bytes
    // that is 100000 - 22 - 65535 = 34443.
    size_t end = size - kEndSize;
    for (;;) {
        // The recorded comment length must lead exactly to the end of the bytes, which passes over
        // signature bytes that merely occur inside a comment.
        if (ReadLe32(bytes + end) == kEndSignature && end + kEndSize + ReadLe16(bytes + end + 20) == size)
            break;
        // Tested before the decrement, as end is unsigned and would wrap below zero when lowest is
        // 0.
        if (end == lowest)
            return Fail("the archive has no end record");
        --end;
    }
    if (ReadLe16(bytes + end + 4) != 0 || ReadLe16(bytes + end + 6) != 0)
        return Fail("the archive spans several disks");
    uint64_t count = ReadLe16(bytes + end + 10);
    uint64_t length = ReadLe32(bytes + end + 12);
    uint64_t offset = ReadLe32(bytes + end + 16);

    // One full field is enough to go to the zip64 record, and then all three values come from
    // there.
    if (count == 0xFFFF || length == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        // The locator sits directly before the end record; the first test keeps the subtraction
        // from wrapping.
        if (end < kZip64LocatorSize || ReadLe32(bytes + end - kZip64LocatorSize) != kZip64LocatorSignature)
            return Fail("the archive's zip64 locator is missing");
        const uint64_t record = ReadLe64(bytes + end - kZip64LocatorSize + 8);
        if (!Fits(record, kZip64EndSize, size) || ReadLe32(bytes + record) != kZip64EndSignature)
            return Fail("the archive's zip64 end record is missing");
        count = ReadLe64(bytes + record + 32);
        length = ReadLe64(bytes + record + 40);
        offset = ReadLe64(bytes + record + 48);
    }
    return ReadCentralDirectory(offset, length, count);
}

bool CZipReader::ReadCentralDirectory(uint64_t offset, uint64_t length, uint64_t count)
{
    if (!Fits(offset, length, m_size))
        return Fail("the archive's directory lies outside it");
    // Each entry takes at least a fixed header; this also bounds the count.
    if (count > length / kCentralHeaderSize)
        return Fail("the archive's directory is cut short");
    const uint8_t *at = m_bytes + offset;
    const uint8_t *const stop = at + length;
    // The count is bounded by now, so a false one cannot force a huge allocation: a directory of
    // 460 bytes admits at most 10 entries.
    m_entries.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        if (static_cast<size_t>(stop - at) < kCentralHeaderSize || ReadLe32(at) != kCentralHeaderSignature)
            return Fail("the archive's directory is damaged");
        ZipEntry e;
        e.flags = ReadLe16(at + 8);
        e.method = ReadLe16(at + 10);
        e.crc32 = ReadLe32(at + 16);
        e.compressedSize = ReadLe32(at + 20);
        e.uncompressedSize = ReadLe32(at + 24);
        const size_t nameLength = ReadLe16(at + 28);
        const size_t extraLength = ReadLe16(at + 30);
        const size_t commentLength = ReadLe16(at + 32);
        e.localHeaderOffset = ReadLe32(at + 42);
        // The three lengths have 16 bits each, so the sum cannot overflow. A name of 8 bytes and
        // an extra field of 20 give 46 + 8 + 20 = 74.
        const size_t total = kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (static_cast<size_t>(stop - at) < total)
            return Fail("the archive's directory is damaged");
        e.name.assign(reinterpret_cast<const char *>(at + kCentralHeaderSize), nameLength);

        // Sizes and offsets too large for 32 bits are in the zip64 extra field,
        // in this order, and only those that are marked in the fixed header.
        const uint8_t *extra = at + kCentralHeaderSize + nameLength;
        const uint8_t *const extraEnd = extra + extraLength;
        while (extraEnd - extra >= 4) {
            const uint16_t id = ReadLe16(extra);
            const size_t dataLength = ReadLe16(extra + 2);
            if (static_cast<size_t>(extraEnd - extra - 4) < dataLength)
                return Fail("the archive's directory is damaged");
            if (id == kZip64ExtraId) {
                const uint8_t *field = extra + 4;
                size_t left = dataLength;
                // The pointers reach into e, so a marked value is overwritten in place. An
                // unmarked one is skipped without moving field, since it takes no room in the
                // data.
                for (uint64_t *value : {&e.uncompressedSize, &e.compressedSize, &e.localHeaderOffset}) {
                    if (*value != 0xFFFFFFFF)
                        continue;
                    if (left < 8)
                        return Fail("the archive's directory is damaged");
                    *value = ReadLe64(field);
                    field += 8;
                    left -= 8;
                }
            }
            extra += 4 + dataLength;
        }
        m_entries.push_back(std::move(e));
        at += total;
    }
    return true;
}

bool CZipReader::Extract(const ZipEntry &entry, const Sink &sink)
{
    m_error.clear();
    if (entry.flags & 1u)
        return Fail(entry.name + ": encrypted entries are not supported");
    if (entry.method != 0 && entry.method != Z_DEFLATED)
        return Fail(entry.name + ": unsupported compression method");
    if (!Fits(entry.localHeaderOffset, kLocalHeaderSize, m_size)
        || ReadLe32(m_bytes + entry.localHeaderOffset) != kLocalHeaderSignature)
        return Fail(entry.name + ": local header missing");
    const uint8_t *local = m_bytes + entry.localHeaderOffset;
    // The name and extra lengths come from the local header, not the directory, because the two
    // extra fields may differ in length. A header at 1000 with a name of 8 bytes and no extra
    // field puts the data at 1038.
    const uint64_t dataOffset =
        entry.localHeaderOffset + kLocalHeaderSize + ReadLe16(local + 26) + ReadLe16(local + 28);
    if (!Fits(dataOffset, entry.compressedSize, m_size))
        return Fail(entry.name + ": data runs past the end of the archive");
    const uint8_t *data = m_bytes + dataOffset;

    uLong crc = crc32(0, nullptr, 0);
    uint64_t produced = 0;
    // Both branches below pass their output through here, so stored and inflated content get the
    // same checks.
    auto deliver = [&](const uint8_t *bytes, size_t size) {
        if (size == 0)
            return true;
        // produced never exceeds the recorded size, so the subtraction cannot wrap. Checking
        // before the sink is called stops an entry that would inflate far beyond its record.
        if (size > entry.uncompressedSize - produced)
            return Fail(entry.name + ": content is longer than recorded");
        produced += size;
        // zlib's crc32 takes lengths of type uInt; chunks here are small.
        crc = crc32(crc, bytes, static_cast<uInt>(size));
        if (!sink(bytes, size))
            return Fail(entry.name + ": cannot be written");
        return true;
    };

    if (entry.method == 0) {
        if (entry.compressedSize != entry.uncompressedSize)
            return Fail(entry.name + ": stored sizes disagree");
        for (uint64_t done = 0; done < entry.compressedSize;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, entry.compressedSize - done));
            if (!deliver(data + done, n))
                return false;
            done += n;
        }
    } else {
        z_stream stream{};
        // Negative window bits select raw deflate: zip entries carry no zlib header or trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return Fail(entry.name + ": cannot start inflating");
        std::vector<uint8_t> out(kChunk);
        uint64_t consumed = 0;
        int status = Z_OK;
        bool ok = true;
        while (ok && status != Z_STREAM_END) {
            if (stream.avail_in == 0) {
                const uint64_t left = entry.compressedSize - consumed;
                // avail_in is a uInt, so longer input is fed in pieces of at most 1 GiB.
                const uInt n = static_cast<uInt>(std::min<uint64_t>(left, 1u << 30));
                stream.next_in = const_cast<Bytef *>(data + consumed);
                stream.avail_in = n;
                consumed += n;
            }
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                // Z_BUF_ERROR with no input left means the data ended early.
                ok = Fail(entry.name + ": compressed data is damaged");
                break;
            }
            ok = deliver(out.data(), out.size() - stream.avail_out);
        }
        // The loop sets ok instead of returning, so that zlib's state is released on failure too.
        inflateEnd(&stream);
        if (!ok)
            return false;
    }
    if (produced != entry.uncompressedSize)
        return Fail(entry.name + ": content is shorter than recorded");
    // The CRC is known only after the sink has received everything, so a caller must discard what
    // it wrote when this returns false.
    if (crc != entry.crc32)
        return Fail(entry.name + ": CRC does not match");
    return true;
}
