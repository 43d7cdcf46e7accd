/*
 * Builds a complete zip archive in memory from a list of entries. Each entry's local header and
 * data go straight into the archive while its directory record gathers in a second string, which
 * is appended once all offsets are known; the end records then point back at it. Numbers are
 * written lowest byte first by one helper, and compressed entries pass through a one-shot deflate.
 */
#pragma once

// Zip archives made byte by byte for the unpacker tests, so that names,
// methods, zip64 records and damage are exactly what a test asks for.

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

struct ZipFixtureEntry {
    std::string name;
    // The content before compression; the CRC and the uncompressed size are taken from it.
    std::string data;
    bool deflate = true;
    bool zip64 = false; // sizes and offset in a zip64 extra field
};

// Writes the lowest bytes of v in little-endian order and drops the rest: 0x04034b50 in 4 bytes
// becomes 50 4B 03 04, which starts with "PK".
inline void ZipPut(std::string &out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(v >> (8 * i)));
}

inline std::string RawDeflate(const std::string &data)
{
    z_stream s{};
    // Negative window bits ask zlib for a bare deflate stream without its own header and checksum,
    // which is what zip method 8 holds.
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // With deflateBound's worst case as room, a single deflate call with Z_FINISH can complete the
    // stream; the unused tail is cut off afterwards.
    std::string out(deflateBound(&s, uLong(data.size())) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// zip64End: end the archive with zip64 end records (counts and offsets
// marked 0xFFFF... in the classic end record).
inline std::string MakeZip(const std::vector<ZipFixtureEntry> &entries, bool zip64End = false)
{
    std::string zip;
    std::string directory;
    for (const ZipFixtureEntry &e : entries) {
        const std::string packed = e.deflate ? RawDeflate(e.data) : e.data;
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(e.data.data()), uInt(e.data.size())));
        // Taken before the local header is appended, since the directory must point at that
        // header's first byte.
        const uint64_t offset = zip.size();
        const uint16_t method = e.deflate ? 8 : 0;
        std::string extra;
        if (e.zip64) {
            // Field id 1 is zip64. Its 24 bytes are three 8-byte values in fixed order:
            // uncompressed size, packed size, offset.
            ZipPut(extra, 1, 2);
            ZipPut(extra, 24, 2);
            ZipPut(extra, e.data.size(), 8);
            ZipPut(extra, packed.size(), 8);
            ZipPut(extra, offset, 8);
        }
        ZipPut(zip, 0x04034b50, 4);
        ZipPut(zip, 45, 2);
        ZipPut(zip, 0, 2);
        ZipPut(zip, method, 2);
        ZipPut(zip, 0, 4); // time and date
        ZipPut(zip, crc, 4);
        // All ones tells a reader that the real value is in a zip64 record.
        ZipPut(zip, e.zip64 ? 0xFFFFFFFF : packed.size(), 4);
        ZipPut(zip, e.zip64 ? 0xFFFFFFFF : e.data.size(), 4);
        ZipPut(zip, e.name.size(), 2);
        ZipPut(zip, 0, 2);
        zip += e.name;
        zip += packed;

        ZipPut(directory, 0x02014b50, 4);
        ZipPut(directory, 45, 2);
        ZipPut(directory, 45, 2);
        ZipPut(directory, 0, 2);
        ZipPut(directory, method, 2);
        ZipPut(directory, 0, 4);
        ZipPut(directory, crc, 4);
        ZipPut(directory, e.zip64 ? 0xFFFFFFFF : packed.size(), 4);
        ZipPut(directory, e.zip64 ? 0xFFFFFFFF : e.data.size(), 4);
        ZipPut(directory, e.name.size(), 2);
        ZipPut(directory, extra.size(), 2);
        ZipPut(directory, 0, 2);  // comment
        ZipPut(directory, 0, 2);  // disk
        ZipPut(directory, 0, 2);  // internal attributes
        ZipPut(directory, 0, 4);  // external attributes
        ZipPut(directory, e.zip64 ? 0xFFFFFFFF : offset, 4);
        directory += e.name;
        directory += extra;
    }
    const uint64_t directoryOffset = zip.size();
    zip += directory;
    if (zip64End) {
        // The locator written after this record has to give its position.
        const uint64_t record = zip.size();
        ZipPut(zip, 0x06064b50, 4);
        // Counts what follows this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        ZipPut(zip, 44, 8);
        ZipPut(zip, 45, 2);
        ZipPut(zip, 45, 2);
        ZipPut(zip, 0, 4);
        ZipPut(zip, 0, 4);
        ZipPut(zip, entries.size(), 8);
        ZipPut(zip, entries.size(), 8);
        ZipPut(zip, directory.size(), 8);
        ZipPut(zip, directoryOffset, 8);
        ZipPut(zip, 0x07064b50, 4);
        ZipPut(zip, 0, 4);
        ZipPut(zip, record, 8);
        ZipPut(zip, 1, 4);
    }
    ZipPut(zip, 0x06054b50, 4);
    ZipPut(zip, 0, 4);
    ZipPut(zip, zip64End ? 0xFFFF : entries.size(), 2);
    ZipPut(zip, zip64End ? 0xFFFF : entries.size(), 2);
    ZipPut(zip, zip64End ? 0xFFFFFFFF : directory.size(), 4);
    ZipPut(zip, zip64End ? 0xFFFFFFFF : directoryOffset, 4);
    // No archive comment, so the end record is exactly the last 22 bytes.
    ZipPut(zip, 0, 2);
    return zip;
}
