#pragma once

// Small 32-bit Windows programs made to order for the packaging tests: the
// headers a loader reads and a section table, with the file padded to the
// end of the last section's data. Field defaults are those of a typical
// linker's output.

#include <vector>

#include <QByteArray>
#include <QtGlobal>

struct PeFixtureSection {
    const char *name;
    quint32 virtualSize;
    quint32 virtualAddress;
    quint32 sizeOfRawData;
    quint32 pointerToRawData;
};

struct PeFixture {
    quint32 ntOffset = 0x80;
    quint16 machine = 0x14C;
    quint16 magic = 0x10B;
    quint16 sizeOfOptionalHeader = 0xE0;
    quint16 sectionCount = 0xFFFF; // the table's size unless set
    quint32 sectionAlignment = 0x1000;
    quint32 fileAlignment = 0x200;
    quint32 sizeOfImage = 0;
    quint32 sizeOfHeaders = 0x400;
    std::vector<PeFixtureSection> sections;
    qint64 fileSize = -1; // end of the last section's data unless set

    QByteArray Build() const
    {
        qint64 size = fileSize;
        if (size < 0) {
            size = sizeOfHeaders;
            for (const PeFixtureSection &s : sections)
                size = qMax<qint64>(size, qint64(s.pointerToRawData) + s.sizeOfRawData);
        }
        QByteArray file(size, '\0');
        auto put16 = [&](qint64 at, quint32 v) {
            if (at + 2 <= file.size()) {
                file[at] = char(v);
                file[at + 1] = char(v >> 8);
            }
        };
        auto put32 = [&](qint64 at, quint32 v) {
            put16(at, v & 0xFFFF);
            put16(at + 2, v >> 16);
        };
        if (file.size() >= 2) {
            file[0] = 'M';
            file[1] = 'Z';
        }
        put32(0x3C, ntOffset);
        if (ntOffset + 4 <= file.size())
            file.replace(ntOffset, 4, QByteArray("PE\0\0", 4));
        put16(ntOffset + 4, machine);
        put16(ntOffset + 6, sectionCount == 0xFFFF ? quint32(sections.size()) : sectionCount);
        put16(ntOffset + 20, sizeOfOptionalHeader);
        put16(ntOffset + 0x18, magic);
        put32(ntOffset + 0x38, sectionAlignment);
        put32(ntOffset + 0x3C, fileAlignment);
        put32(ntOffset + 0x50, sizeOfImage);
        put32(ntOffset + 0x54, sizeOfHeaders);
        qint64 header = ntOffset + 0x18 + sizeOfOptionalHeader;
        for (const PeFixtureSection &s : sections) {
            for (int i = 0; s.name[i] && i < 8; ++i)
                if (header + i < file.size())
                    file[header + i] = s.name[i];
            put32(header + 8, s.virtualSize);
            put32(header + 12, s.virtualAddress);
            put32(header + 16, s.sizeOfRawData);
            put32(header + 20, s.pointerToRawData);
            put32(header + 36, 0x40000040);
            header += 40;
        }
        // Section data that is not all zeros, so overwrites show.
        for (const PeFixtureSection &s : sections)
            for (quint32 i = 0; i < s.sizeOfRawData && s.pointerToRawData + i < quint64(file.size()); i += 64)
                file[s.pointerToRawData + i] = char(0xA5);
        return file;
    }
};

// n as four little-endian bytes.
inline QByteArray Le32(quint32 n)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(n >> (8 * i));
    return bytes;
}

// The viewer of the worked example: headers of 0x400 bytes, five sections,
// the last at raw offset 0x3F400 (0x3400 bytes) and virtual address 0x45000
// (0x32A6 bytes), image size 0x49000.
inline PeFixture ExampleViewer()
{
    PeFixture pe;
    pe.sizeOfImage = 0x49000;
    pe.sections = {
        {".text", 0x30000, 0x1000, 0x30000, 0x400},
        {".rdata", 0x8000, 0x31000, 0x8000, 0x30400},
        {".data", 0x5000, 0x39000, 0x3000, 0x38400},
        {".rsrc", 0x4000, 0x3E000, 0x4000, 0x3B400},
        {".reloc", 0x32A6, 0x45000, 0x3400, 0x3F400},
    };
    return pe;
}

// A small viewer of two sections for tests that only need a valid program.
inline PeFixture SmallViewer()
{
    PeFixture pe;
    pe.sizeOfImage = 0x3000;
    pe.sections = {
        {".text", 0x180, 0x1000, 0x200, 0x400},
        {".data", 0x40, 0x2000, 0x200, 0x600},
    };
    return pe;
}
