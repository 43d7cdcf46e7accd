/*
 * Reads the headers of a 32-bit Windows program from memory into plain fields and a list of
 * sections. Parse goes from the MZ header to the PE header, the optional header and the section
 * table, and checks each range with Fits before reading it, since every step takes its offset or
 * length from the one before. The other methods use only the stored values, not the bytes, so
 * these need not outlive Parse.
 */
#include "viewer/orvane/CPeImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Offsets from the start of the NT headers ("PE\0\0").
constexpr uint32_t kMachine = 4;
constexpr uint32_t kNumberOfSections = 6;
constexpr uint32_t kSizeOfOptionalHeader = 20;
constexpr uint32_t kOptionalHeader = 24;
// Offsets inside the optional header.
constexpr uint32_t kMagic = 0;
constexpr uint32_t kSectionAlignment = 32;
constexpr uint32_t kFileAlignment = 36;
constexpr uint32_t kSizeOfImage = 56;
constexpr uint32_t kSizeOfHeaders = 60;
constexpr uint32_t kSubsystem = 68;
constexpr uint32_t kOptionalFieldsWeRead = 70;

// Comparing offset first keeps size - offset from wrapping below zero; adding offset and length
// instead could overflow.
bool Fits(uint64_t offset, uint64_t length, size_t size)
{
    return offset <= size && length <= size - offset;
}

} // namespace

// Drops the sections, but other header fields may keep values from this or an earlier Parse, so
// callers must go by the result.
bool CPeImage::Fail(const char *reason)
{
    m_error = reason;
    m_sections.clear();
    return false;
}

bool CPeImage::Parse(const uint8_t *bytes, size_t size)
{
    m_error.clear();
    m_sections.clear();
    if (!bytes || size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return Fail("not a program (no MZ header)");
    // The size check above covers these four bytes, which end at 0x40.
    m_nt = ReadLe32(bytes + 0x3C);
    if (!Fits(m_nt, kOptionalHeader, size) || std::memcmp(bytes + m_nt, "PE\0\0", 4) != 0)
        return Fail("not a Windows program (no PE header)");
    const uint8_t *nt = bytes + m_nt;
    if (ReadLe16(nt + kMachine) != kMachineI386)
        return Fail("not a 32-bit x86 program");
    const uint32_t optionalSize = ReadLe16(nt + kSizeOfOptionalHeader);
    // The last field read is two bytes at 68, hence the minimum of 70.
    if (optionalSize < kOptionalFieldsWeRead || !Fits(uint64_t(m_nt) + kOptionalHeader, optionalSize, size))
        return Fail("optional header cut short");
    const uint8_t *optional = nt + kOptionalHeader;
    if (ReadLe16(optional + kMagic) != kMagicPe32)
        return Fail("not a PE32 program");
    m_sectionAlignment = ReadLe32(optional + kSectionAlignment);
    m_fileAlignment = ReadLe32(optional + kFileAlignment);
    m_sizeOfImage = ReadLe32(optional + kSizeOfImage);
    m_sizeOfHeaders = ReadLe32(optional + kSizeOfHeaders);
    m_subsystem = ReadLe16(optional + kSubsystem);

    const uint64_t table = uint64_t(m_nt) + kOptionalHeader + optionalSize;
    const uint32_t count = ReadLe16(nt + kNumberOfSections);
    if (!Fits(table, uint64_t(count) * kSectionHeaderSize, size))
        return Fail("section table runs past the end of the file");
    m_sectionTable = static_cast<uint32_t>(table);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *h = bytes + table + i * kSectionHeaderSize;
        PeSection s;
        // A name that fills all 8 bytes has no NUL, so the length needs a limit.
        s.name.assign(reinterpret_cast<const char *>(h), strnlen(reinterpret_cast<const char *>(h), 8));
        s.headerOffset = static_cast<uint32_t>(table + i * kSectionHeaderSize);
        s.virtualSize = ReadLe32(h + 8);
        s.virtualAddress = ReadLe32(h + 12);
        s.sizeOfRawData = ReadLe32(h + 16);
        s.pointerToRawData = ReadLe32(h + 20);
        s.characteristics = ReadLe32(h + 36);
        m_sections.push_back(s);
    }
    return true;
}

// For a table at 376 with 3 sections and the first data at 1024, the table ends at 496 and (1024 -
// 496) / 40 leaves room for 13.
uint32_t CPeImage::SpareSectionHeaders() const
{
    uint64_t limit = m_sizeOfHeaders;
    for (const PeSection &s : m_sections) {
        // A section without data in the file may have a pointer of 0, which would wrongly pull the
        // limit down to nothing.
        if (s.sizeOfRawData > 0)
            limit = std::min<uint64_t>(limit, s.pointerToRawData);
    }
    const uint64_t end = uint64_t(m_sectionTable) + m_sections.size() * kSectionHeaderSize;
    return end >= limit ? 0 : static_cast<uint32_t>((limit - end) / kSectionHeaderSize);
}

// The whole name must match, so ".text" does not find ".text1". The pointer leads into m_sections
// and is good only until the next Parse.
const PeSection *CPeImage::FindSection(const char *name) const
{
    const size_t length = std::strlen(name);
    for (const PeSection &s : m_sections) {
        if (s.name.size() != length)
            continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i)
            same = std::tolower(static_cast<unsigned char>(s.name[i]))
                   == std::tolower(static_cast<unsigned char>(name[i]));
        if (same)
            return &s;
    }
    return nullptr;
}
