#pragma once

// A small reader of zip archives held in memory, enough for the archives the
// publisher writes (stored or deflated entries, zip64 records): the central
// directory is the authority for names, sizes and offsets, and every entry is
// inflated against its recorded size and CRC. Portable C++ over zlib.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name; // as stored (the publisher separates with "\")
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0;

    bool IsFolder() const { return !name.empty() && (name.back() == '\\' || name.back() == '/'); }
};

class CZipReader {
public:
    // Receives the inflated bytes of an entry in order; false stops.
    using Sink = std::function<bool(const uint8_t *data, size_t size)>;

    // Reads the central directory of bytes[0, size); the bytes must stay
    // valid while the reader is used.
    bool Open(const uint8_t *bytes, size_t size);
    const std::vector<ZipEntry> &Entries() const { return m_entries; }

    // Streams the content of an entry into sink; false with a reason when the
    // entry is unsupported, runs past the archive, inflates to a different
    // size or fails its CRC, or when the sink refuses.
    bool Extract(const ZipEntry &entry, const Sink &sink);

    const std::string &ErrorString() const { return m_error; }

private:
    bool Fail(std::string reason);
    bool ReadCentralDirectory(uint64_t offset, uint64_t length, uint64_t count);

    const uint8_t *m_bytes = nullptr;
    size_t m_size = 0;
    std::vector<ZipEntry> m_entries;
    std::string m_error;
};
