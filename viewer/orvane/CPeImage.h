#pragma once

// A read-only view of a 32-bit Windows program (PE32) held in memory: the
// few header fields and the section table, every offset checked against the
// size of the bytes before it is read. Orvane uses it to find its own book;
// the tests use it to check the executables the build and a publish make.
// Portable C++: built for Windows into Orvane.exe and natively for the tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PeSection {
    std::string name; // up to 8 bytes, cut at the first NUL
    uint32_t headerOffset = 0; // file offset of the 40-byte header
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t sizeOfRawData = 0;
    uint32_t pointerToRawData = 0;
    uint32_t characteristics = 0;
};

class CPeImage {
public:
    static constexpr uint16_t kMachineI386 = 0x14C;
    static constexpr uint16_t kMagicPe32 = 0x10B;
    static constexpr uint32_t kSectionHeaderSize = 40;

    // Reads the headers of bytes[0, size); false with a reason when they are
    // not those of a 32-bit Windows program or do not fit in the bytes.
    bool Parse(const uint8_t *bytes, size_t size);
    const std::string &ErrorString() const { return m_error; }

    uint32_t NtHeadersOffset() const { return m_nt; }
    uint16_t Subsystem() const { return m_subsystem; }
    uint32_t SectionAlignment() const { return m_sectionAlignment; }
    uint32_t FileAlignment() const { return m_fileAlignment; }
    uint32_t SizeOfImage() const { return m_sizeOfImage; }
    uint32_t SizeOfHeaders() const { return m_sizeOfHeaders; }
    uint32_t SectionTableOffset() const { return m_sectionTable; }
    const std::vector<PeSection> &Sections() const { return m_sections; }

    // How many more section headers fit between the end of the table and
    // the first byte of section data (or the end of the headers).
    uint32_t SpareSectionHeaders() const;

    // The first section whose first 7 name bytes are name (6 characters)
    // and a NUL, compared without regard to case; nullptr when none.
    const PeSection *FindSection(const char *name) const;

private:
    bool Fail(const char *reason);

    std::string m_error;
    uint32_t m_nt = 0;
    uint16_t m_subsystem = 0;
    uint32_t m_sectionAlignment = 0;
    uint32_t m_fileAlignment = 0;
    uint32_t m_sizeOfImage = 0;
    uint32_t m_sizeOfHeaders = 0;
    uint32_t m_sectionTable = 0;
    std::vector<PeSection> m_sections;
};

// Little-endian reads; the caller has checked the bounds.
inline uint16_t ReadLe16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t ReadLe32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
           | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t ReadLe64(const uint8_t *p)
{
    return static_cast<uint64_t>(ReadLe32(p)) | static_cast<uint64_t>(ReadLe32(p + 4)) << 32;
}
