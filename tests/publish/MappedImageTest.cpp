// CMappedImage on programs made to order: the worked example of adding the
// payload section, and the files it must refuse without touching them.

#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include "publish/CMappedImage.h"
#include "tests/publish/PeFixture.h"
#include "viewer/orvane/CPeImage.h"

namespace {

// Builds the value byte by byte, lowest first, so it works at unaligned offsets such as 0x86 and
// on hosts of either byte order: 00 06 00 00 gives 0x600. The quint8 cast stops a byte of 0x80 or
// more from being sign-extended into the higher bits. The caller must keep at + 3 inside the file.
quint32 Read32(const QByteArray &file, qint64 at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(file[at + i])) << (8 * i);
    return v;
}

class MappedImage : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test writes to a folder that was
    // not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Truncating matters because calls without a name reuse one path: a shorter program must not
    // keep the tail of a longer one. The file is closed on return, so the bytes are written out
    // before a test maps the path.
    QString Write(const QByteArray &bytes, const QString &name = QStringLiteral("Orvane.exe"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(MappedImage, AddsPayloadSectionAfterTheLastOne)
{
    const QByteArray before = ExampleViewer().Build();
    // The offsets below are fixed numbers that hold only for a program of this size.
    ASSERT_EQ(before.size(), 0x42800);
    const QString path = Write(before);

    CMappedImage image;
    ASSERT_TRUE(image.MapImage(path)) << image.ErrorString().toStdString();
    EXPECT_FALSE(image.FindPayloadSection().has_value());
    ASSERT_TRUE(image.AddPayloadSection(1016)) << image.ErrorString().toStdString();
    // Looked up while the image is still mapped; once unmapped, the search finds nothing.
    const std::optional<PeSectionHeader> added = image.FindPayloadSection();
    image.UnmapImage();

    ASSERT_TRUE(added.has_value());
    // The name field is eight bytes wide, so the six characters are followed by two NULs. The
    // explicit length keeps them; without it QByteArray would stop at the first NUL.
    EXPECT_EQ(added->name, QByteArray(".Zintu\0\0", 8));
    // Equal to the old file size: the new data begins exactly where the program used to end.
    EXPECT_EQ(added->pointerToRawData, 0x42800u);
    EXPECT_EQ(added->sizeOfRawData, 0x400u);
    EXPECT_EQ(added->virtualAddress, 0x49000u);
    EXPECT_EQ(added->virtualSize, 0x1000u);
    EXPECT_EQ(added->characteristics, 0x40000040u);
    // The PE headers start at 0x80 and take 0xF8 bytes (signature 4, file header 20, optional
    // header 0xE0). Five 40-byte section headers follow, so the sixth is at 0x178 + 0xC8 = 0x240.
    EXPECT_EQ(added->headerOffset, 0x80 + 0xF8 + 5 * 40);

    const QByteArray after = Read(path);
    ASSERT_EQ(after.size(), 0x42800 + 0x400); // grown to the end of the new section
    EXPECT_EQ(after.mid(0x42800), QByteArray(0x400, '\0'));
    // The section count is a 16-bit field; the cast drops the two bytes of the next field that
    // Read32 also picks up.
    EXPECT_EQ(quint16(Read32(after, 0x80 + 6)), 6);
    EXPECT_EQ(Read32(after, 0x80 + 0x54), 0x600u);           // SizeOfHeaders
    EXPECT_EQ(Read32(after, 0x80 + 0x50), 0x49000u + 0x1000); // SizeOfImage
    // The relocations, linenumbers and their counts are zero.
    EXPECT_EQ(after.mid(added->headerOffset + 24, 12), QByteArray(12, '\0'));

    // Nothing but the header fields and the new header changed.
    QByteArray expected = before;
    expected.append(QByteArray(0x400, '\0'));
    // These fields are copied from the result because their values are checked above; what is
    // tested here is that the bytes around them stayed the same.
    for (qint64 at : {qint64(0x80 + 6), qint64(0x80 + 0x50), qint64(0x80 + 0x54)})
        expected.replace(at, 4, after.mid(at, 4));
    expected.replace(added->headerOffset, 40, after.mid(added->headerOffset, 40));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two arrays of more than 270,000
    // bytes.
    EXPECT_TRUE(after == expected);

    // An independent reader sees the same six sections.
    CPeImage check;
    ASSERT_TRUE(check.Parse(reinterpret_cast<const uint8_t *>(after.constData()), size_t(after.size())));
    ASSERT_EQ(check.Sections().size(), 6u);
    EXPECT_EQ(check.Sections().back().name, ".Zintu");
    EXPECT_EQ(check.SizeOfHeaders(), 0x600u);
}

TEST_F(MappedImage, SecondPayloadSectionIsRefused)
{
    const QString path = Write(SmallViewer().Build());
    CMappedImage image;
    ASSERT_TRUE(image.MapImage(path));
    ASSERT_TRUE(image.AddPayloadSection(100));
    image.UnmapImage();
    // Taken between the two attempts, so the final comparison shows that the refused one neither
    // grew nor altered the file.
    const QByteArray once = Read(path);
    ASSERT_TRUE(image.MapImage(path));
    EXPECT_FALSE(image.AddPayloadSection(100));
    image.UnmapImage();
    EXPECT_TRUE(Read(path) == once);
}

// Unmapping without a mapping, even twice, has to be harmless: the table-driven test below unmaps
// after a failed MapImage too.
TEST_F(MappedImage, NotMappedDoesNothing)
{
    CMappedImage image;
    EXPECT_FALSE(image.FindPayloadSection().has_value());
    EXPECT_FALSE(image.AddPayloadSection(16));
    image.UnmapImage();
    image.UnmapImage();
    EXPECT_FALSE(image.IsMapped());
    EXPECT_FALSE(image.MapImage(m_dir.filePath(QStringLiteral("absent.exe"))));
}

// Both objects live in one process, so a lock owned by the process as a whole, such as a POSIX
// fcntl record lock, would not keep the second out. The last step shows that unmapping releases
// the lock and that an object that failed once can still map.
TEST_F(MappedImage, SecondWriterIsLockedOut)
{
    const QString path = Write(SmallViewer().Build());
    CMappedImage first;
    ASSERT_TRUE(first.MapImage(path));
    CMappedImage second;
    EXPECT_FALSE(second.MapImage(path));
    first.UnmapImage();
    EXPECT_TRUE(second.MapImage(path));
}

// A damaged or foreign file fails to map, or maps and then refuses the
// section; either way the file is left exactly as it was.
TEST_F(MappedImage, RefusesDamagedProgramsWithoutChangingThem)
{
    const struct {
        const char *what;
        std::function<QByteArray()> make;
        // Tells which step must refuse: false means MapImage itself, true means mapping succeeds
        // and AddPayloadSection has to fail.
        bool maps;
    } cases[] = {
        {"empty file", [] { return QByteArray(); }, false},
        {"text file", [] { return QByteArray("MZ is not enough, this is text\n"); }, false},
        {"too short for e_lfanew", [] { return QByteArray("MZ").leftJustified(0x3C, '\0'); }, false},
        {"e_lfanew past the end", [] { PeFixture pe = SmallViewer(); pe.ntOffset = 0x7FFFFFF0; return pe.Build(); }, false},
        {"headers cut at the magic", [] { PeFixture pe = SmallViewer(); pe.fileSize = 0x80 + 0x19; return pe.Build(); }, false},
        {"no PE signature", [] { QByteArray f = SmallViewer().Build(); f[0x81] = 'X'; return f; }, false},
        {"64-bit machine", [] { PeFixture pe = SmallViewer(); pe.machine = 0x8664; return pe.Build(); }, false},
        {"PE32+ header", [] { PeFixture pe = SmallViewer(); pe.magic = 0x20B; return pe.Build(); }, false},
        {"headers cut before SizeOfHeaders", [] { PeFixture pe = SmallViewer(); pe.fileSize = 0x80 + 0x56; return pe.Build(); }, true},
        {"optional header too short", [] { PeFixture pe = SmallViewer(); pe.sizeOfOptionalHeader = 0x20; return pe.Build(); }, true},
        {"section table past the end", [] { PeFixture pe = SmallViewer(); pe.sectionCount = 200; return pe.Build(); }, true},
        {"no sections", [] { PeFixture pe = SmallViewer(); pe.sectionCount = 0; return pe.Build(); }, true},
        {"no room for another header", [] {
             PeFixture pe = SmallViewer();
             // Only 0x18 bytes are free between 0x1C8 and 0x1E0, while a header needs 0x28. It
             // would end at 0x1F0, still below sizeOfHeaders, so the start of the section data has
             // to be the limit.
             pe.sizeOfHeaders = 0x200; // the table ends at 0x1C8, data starts at 0x1E0
             pe.sections = {{".text", 0x100, 0x1000, 0x200, 0x1E0}, {".data", 0x40, 0x2000, 0x200, 0x3E0}};
             return pe.Build(); }, true},
        {"payload section already there", [] {
             // Spelled in capitals, so the refusal also depends on the name being matched without
             // regard to case.
             PeFixture pe = SmallViewer();
             pe.sections.push_back({".ZINTU", 0x1000, 0x3000, 0x200, 0x800});
             return pe.Build(); }, true},
        {"zero file alignment", [] { PeFixture pe = SmallViewer(); pe.fileAlignment = 0; return pe.Build(); }, true},
        {"zero section alignment", [] { PeFixture pe = SmallViewer(); pe.sectionAlignment = 0; return pe.Build(); }, true},
        {"last section's data ends before another's", [] {
             PeFixture pe = SmallViewer();
             // The last table entry has no data in the file, so its end is 0, while .text runs to
             // 0x800. Placing the payload after the last entry would overwrite what is already
             // there.
             pe.sections = {{".text", 0x180, 0x1000, 0x200, 0x600}, {".bss", 0x40, 0x2000, 0, 0}};
             return pe.Build(); }, true},
        {"last section below another in memory", [] {
             PeFixture pe = SmallViewer();
             // The file offsets are in order here and only the addresses are not: a section placed
             // just after .data at 0x2000 would lie below .text at 0x5000.
             pe.sections = {{".text", 0x180, 0x5000, 0x200, 0x400}, {".data", 0x40, 0x2000, 0x200, 0x600}};
             return pe.Build(); }, true},
        {"payload past 4 GiB of memory", [] {
             PeFixture pe = SmallViewer();
             // The next page after 0xFFFFF000 is 0x100000000, which wraps to 0 in a 32-bit address
             // field.
             pe.sections.back().virtualAddress = 0xFFFFF000;
             return pe.Build(); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = c.make();
        const QString path = Write(bytes);
        CMappedImage image;
        // Fatal, because the checks after it assume the expected outcome; a mismatch ends the loop
        // and the remaining cases do not run.
        ASSERT_EQ(image.MapImage(path), c.maps) << image.ErrorString().toStdString();
        // On an unmapped image AddPayloadSection fails anyway, which would say nothing about the
        // damaged file.
        if (c.maps) {
            EXPECT_FALSE(image.AddPayloadSection(1000));
        }
        // Unmapped before reading back, so that changes made through the mapping would show, and
        // so that the next case can write and lock the same path.
        image.UnmapImage();
        EXPECT_TRUE(Read(path) == bytes);
    }
}

TEST_F(MappedImage, FindsPayloadSectionWhateverTheCase)
{
    PeFixture pe = SmallViewer();
    pe.sections.push_back({".zINTU", 0x1000, 0x3000, 0x200, 0x800});
    // This entry has the exact spelling but comes second. Expecting 0x800 rather than 0xA00 shows
    // that table order decides, not the closer match.
    pe.sections.push_back({".Zintu", 0x1000, 0x4000, 0x200, 0xA00});
    CMappedImage image;
    ASSERT_TRUE(image.MapImage(Write(pe.Build())));
    const std::optional<PeSectionHeader> found = image.FindPayloadSection();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->pointerToRawData, 0x800u); // the first of them
}

} // namespace
