// Orvane finding its book in its own file, and the built Orvane.exe itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include <QFile>

#include "tests/publish/PeFixture.h"
#include "viewer/orvane/CPeImage.h"
#include "viewer/orvane/OrvanePayload.h"

namespace {

// The pointer borrows the array's own buffer, so the QByteArray has to stay alive and unchanged
// while the result or a PayloadSpan into it is used. The tests keep the file bytes in a named
// local for that reason.
const uint8_t *Bytes(const QByteArray &a)
{
    return reinterpret_cast<const uint8_t *>(a.constData());
}

// SmallViewer with a payload section at 0x800 holding header and archive.
QByteArray WithPayload(const QByteArray &archive, quint32 rawSize = 0x400, const char *name = ".Zintu")
{
    PeFixture pe = SmallViewer();
    pe.sections.push_back({name, 0x1000, 0x3000, rawSize, 0x800});
    QByteArray file = pe.Build();
    // Brings the built program to exactly 0x800 bytes, the file offset its section header
    // declares, so the tag appended next is the first thing in the section.
    file.resize(0x800);
    // The explicit length is needed because the tag holds zero bytes: five two-byte characters and
    // a two-byte terminator make 12. The length field therefore lies at 0x80C and the archive at
    // 0x810.
    file.append(QByteArray("Z\0i\0n\0t\0u\0\0\0", 12));
    const quint32 n = archive.size();
    file.append(Le32(n));
    file.append(archive);
    // Fills up to the section's declared end, 0xC00 for the usual 0x400. A rawSize smaller than
    // what was written adds nothing, which lets a case declare 8 bytes for a section that holds a
    // 16-byte header.
    if (file.size() < 0x800 + qint64(rawSize))
        file.append(QByteArray(0x800 + rawSize - file.size(), '\0'));
    return file;
}

TEST(OrvanePayload, FindsTheArchiveOrSaysWhatIsWrong)
{
    // The array's closing NUL is left out of the archive below, which gives 20 bytes.
    static const char kArchive[] = "PK\x05\x06 pretend archive";
    const QByteArray archive(kArchive, sizeof kArchive - 1);
    // The two truncating cases cut at different depths: left(0x808) ends inside the 16-byte
    // header, left(0x810 + 10) keeps the header but only 10 of the archive's 20 bytes.
    const struct {
        const char *what;
        std::function<QByteArray()> make;
        PayloadStatus status;
    } cases[] = {
        {"packed viewer", [&] { return WithPayload(archive); }, PayloadStatus::Found},
        {"name in other case", [&] { return WithPayload(archive, 0x400, ".ZINTU"); }, PayloadStatus::Found},
        {"viewer without book", [] { return SmallViewer().Build(); }, PayloadStatus::NoPayload},
        {"not a program", [] { return QByteArray("just text"); }, PayloadStatus::NotAProgram},
        {"64-bit program", [] { PeFixture pe = SmallViewer(); pe.machine = 0x8664; return pe.Build(); },
         PayloadStatus::NotAProgram},
        {"wrong tag", [&] { QByteArray f = WithPayload(archive); f[0x800] = 'X'; return f; }, PayloadStatus::Damaged},
        {"length beyond the section", [&] {
             QByteArray f = WithPayload(archive, 0x200);
             // The length is little-endian, so F8 01 reads as 0x1F8, 8 more than the 0x1F0 bytes
             // left after the header.
             f[0x80C] = char(0xF8); f[0x80D] = 0x01; // 0x1F8 > 0x200 - 16
             return f; }, PayloadStatus::Damaged},
        {"section beyond the file", [&] { return WithPayload(archive).left(0x808); }, PayloadStatus::Damaged},
        {"length beyond the file", [&] { return WithPayload(archive, 0x400).left(0x810 + 10); }, PayloadStatus::Damaged},
        {"section smaller than the header", [&] { return WithPayload(QByteArray(), 8); }, PayloadStatus::Damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = c.make();
        PayloadSpan span;
        std::string reason;
        EXPECT_EQ(FindPayload(Bytes(file), size_t(file.size()), &span, &reason), c.status) << reason;
        if (c.status == PayloadStatus::Found) {
            // The span must point into the caller's buffer, just behind the 16-byte header, and
            // not at a copy.
            EXPECT_EQ(span.data, Bytes(file) + 0x810);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(span.data), qsizetype(span.size)), archive);
        } else {
            // A viewer without a book counts here too: each status but Found has to explain
            // itself.
            EXPECT_FALSE(reason.empty());
        }
    }
}

// Runs the command through the shell and returns its standard output. A non-zero exit is recorded
// as a failure, but the output is still returned and the test goes on.
std::string RunCommand(const std::string &command)
{
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        output += line;
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

// What the publisher relies on: a 32-bit GUI program with room for the
// payload section's header, no book yet, and nothing to load beside it.
TEST(OrvaneExe, IsAStandaloneWin32ProgramWithRoomForTheBook)
{
    QFile file(QStringLiteral(ORVANE_EXE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray exe = file.readAll();

    CPeImage pe;
    ASSERT_TRUE(pe.Parse(Bytes(exe), size_t(exe.size()))) << pe.ErrorString();
    EXPECT_EQ(pe.Subsystem(), 2); // Windows GUI
    EXPECT_GE(pe.SpareSectionHeaders(), 1u);
    EXPECT_EQ(pe.FindSection(".Zintu"), nullptr);
    PayloadSpan span;
    std::string reason;
    EXPECT_EQ(FindPayload(Bytes(exe), size_t(exe.size()), &span, &reason), PayloadStatus::NoPayload);
    // The 64-bit sum cannot wrap, and equality means that the last listed section ends exactly
    // where the file does.
    const PeSection &last = pe.Sections().back();
    EXPECT_EQ(qint64(last.pointerToRawData) + last.sizeOfRawData, exe.size()) << "data after the last section";

    // objdump agrees on the format and the section count.
    const std::string headers = RunCommand(std::string(MINGW_OBJDUMP) + " -h " + ORVANE_EXE);
    EXPECT_NE(headers.find("file format pei-i386"), std::string::npos) << headers;
    size_t listed = 0;
    std::istringstream lines(headers);
    for (std::string line; std::getline(lines, line);) {
        int index = 0;
        char name[64];
        unsigned size = 0;
        // Only section rows start with a number, a name and a hexadecimal size; headings and flag
        // lines fail to match. The width of 63 leaves room for the terminator in name.
        if (std::sscanf(line.c_str(), " %d %63s %x", &index, name, &size) == 3)
            ++listed;
    }
    EXPECT_EQ(listed, pe.Sections().size()) << headers;

    // Statically linked: only DLLs every Windows has.
    const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll", "ole32.dll", "shell32.dll", "user32.dll"};
    const std::string imports = RunCommand(std::string(MINGW_OBJDUMP) + " -p " + ORVANE_EXE);
    size_t dlls = 0;
    for (size_t at = imports.find("DLL Name: "); at != std::string::npos; at = imports.find("DLL Name: ", at + 1)) {
        // The label "DLL Name: " is 10 characters long; the name runs from there to the line's
        // end.
        std::string name = imports.substr(at + 10, imports.find('\n', at) - at - 10);
        // Windows ignores case in DLL names, so KERNEL32.dll has to match the lower-case entry in
        // the set.
        for (char &c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(system.count(name)) << "imports " << name;
        ++dlls;
    }
    // Without this, output that lists no imports would pass the loop unnoticed.
    EXPECT_GT(dlls, 0u);
}

} // namespace
