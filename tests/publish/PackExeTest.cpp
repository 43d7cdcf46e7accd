// The EXE output: a staging folder zipped and appended to the viewer, read
// back byte for byte, by the viewer's own unpacker and by objdump.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/base/CRecordingPrompt.h"
#include "publish/PackExe.h"
#include "resources/ExtractViewer.h"
#include "tests/publish/PeFixture.h"
#include "viewer/orvane/BookUnpacker.h"
#include "viewer/orvane/CPeImage.h"
#include "viewer/orvane/OrvanePayload.h"

namespace {

// Packs a small staged book into a viewer and checks the resulting Orvane.exe from several sides.
// The fixture writes the staged files and remembers their contents in a map, which the last test
// compares with what the unpacker restores. The layout test parses the PE sections of a fixture
// viewer and slices the payload by offset. Two more tests feed PackExe a bad viewer or a missing
// folder and look at what is left on disk. The last one uses the real viewer and has objdump
// confirm the section table.
const uint8_t *Bytes(const QByteArray &a)
{
    return reinterpret_cast<const uint8_t *>(a.constData());
}

class PackExeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash matters, as AddFile joins names straight onto this path. The last
        // folder name also returns when the book is unpacked.
        m_staging = m_dir.filePath(QStringLiteral("temp/6f1c2a9e-0b7d-4c55-9d1e-3a2b4c5d6e7f/"));
        m_archive = m_dir.filePath(QStringLiteral("temp/fli1A2B.tmp"));
        m_location = m_dir.filePath(QStringLiteral("Out/"));
        AddFile(QStringLiteral("main.swf"), "CWS\x09 movie");
        AddFile(QStringLiteral("index.html"), "<html></html>");
        AddFile(QStringLiteral("book.html"), "<!doctype html>");
        AddFile(QStringLiteral("setting.xml"), "<?xml version=\"1.0\"?>\n<Tovak information=\"\"/>\n");
        // 5015 bytes: a long run that compresses well, then a distinct tail that would go missing
        // if the file were cut short.
        AddFile(QStringLiteral("Images/1.jpg"), QByteArray(5000, 'x') + "end of page one");
        AddFile(QStringLiteral("Images/2.jpg"), QByteArray("\xFF\xD8\xFF", 3));
    }

    // A failed open returns from this helper before the name is recorded, so m_files lists just
    // the files that could be opened for writing.
    void AddFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_staging + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        m_files.insert(name, content);
    }

    // A file that cannot be opened reads as empty, the same as an empty one, so a caller that
    // needs the file to exist has to check for that.
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString Exe() const { return m_location + QStringLiteral("Orvane.exe"); }

    QTemporaryDir m_dir;
    QString m_staging;
    QString m_archive;
    QString m_location;
    // Contents by name relative to the staging folder, the reference for the unpacked book.
    QMap<QString, QByteArray> m_files;
    CRecordingPrompt m_prompt;
};

TEST_F(PackExeTest, PayloadIsTagLengthArchiveAndZeros)
{
    const QByteArray viewer = SmallViewer().Build();
    ASSERT_TRUE(PackExe(m_staging, m_archive, m_location, viewer));
    EXPECT_TRUE(m_prompt.messages.isEmpty());

    const QByteArray exe = Read(Exe());
    const QByteArray archive = Read(m_archive);
    ASSERT_FALSE(archive.isEmpty());
    CPeImage pe;
    ASSERT_TRUE(pe.Parse(Bytes(exe), size_t(exe.size()))) << pe.ErrorString();
    ASSERT_EQ(pe.Sections().size(), 3u);
    const PeSection &section = pe.Sections().back();
    EXPECT_EQ(section.name, ".Zintu");
    EXPECT_EQ(section.pointerToRawData, 0x800u);
    // The new section ends exactly where the file ends, so nothing trails behind it.
    EXPECT_EQ(qint64(section.pointerToRawData) + section.sizeOfRawData, exe.size());
    EXPECT_TRUE(exe.left(viewer.size()) != viewer); // the headers were patched...
    EXPECT_TRUE(exe.mid(0x400, 0x400) == viewer.mid(0x400, 0x400)); // ...the sections were not

    const QByteArray payload = exe.mid(section.pointerToRawData);
    // The length is passed because the tag contains zero bytes, and a plain string constructor
    // would stop at the first one.
    EXPECT_TRUE(payload.left(12) == QByteArray("\x5A\x00\x69\x00\x6E\x00\x74\x00\x75\x00\x00\x00", 12));
    const quint32 n = archive.size();
    EXPECT_TRUE(payload.mid(12, 4) == Le32(n));
    EXPECT_TRUE(payload.mid(16, n) == archive);
    // What follows the archive is padding. In a section of 1024 bytes with an archive of 1000, the
    // archive ends at 1016 and the last 8 bytes must be zero.
    EXPECT_TRUE(payload.mid(16 + n) == QByteArray(payload.size() - 16 - n, '\0'));
}

TEST_F(PackExeTest, ViewerThatIsNoWindowsProgramLeavesTheEarlierExecutable)
{
    // The viewer is made beside Orvane.exe and only a whole one replaces it.
    QDir().mkpath(QFileInfo(Exe()).absolutePath());
    QFile earlier(Exe());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write("MZ an earlier book") == 18);
    // Closing flushes the 18 bytes, so the file is complete on disk before PackExe runs.
    earlier.close();
    const QByteArray viewer("#!/bin/sh\necho not a viewer\n");
    EXPECT_FALSE(PackExe(m_staging, m_archive, m_location, viewer));
    EXPECT_TRUE(Read(Exe()) == QByteArray("MZ an earlier book"));
    // Hidden files are listed too, so a half-made viewer left under a dotted name would fail the
    // test.
    EXPECT_EQ(QDir(QFileInfo(Exe()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Orvane.exe")});
}

TEST_F(PackExeTest, StagingFolderThatCannotBePackedMakesNoExecutable)
{
    EXPECT_FALSE(PackExe(m_dir.filePath(QStringLiteral("absent/")), m_archive, m_location,
                         SmallViewer().Build()));
    EXPECT_FALSE(QFile::exists(Exe()));
}

TEST_F(PackExeTest, BuiltViewerCarriesTheBookItsUnpackerGivesBack)
{
    const QByteArray viewer = ExtractViewer().toByteArray();
    ASSERT_TRUE(viewer == Read(QStringLiteral(ORVANE_EXE)));
    ASSERT_TRUE(PackExe(m_staging, m_archive, m_location));
    const QByteArray exe = Read(Exe());

    PayloadSpan span;
    std::string reason;
    ASSERT_EQ(FindPayload(Bytes(exe), size_t(exe.size()), &span, &reason), PayloadStatus::Found) << reason;
    // The span covers the archive alone, without the tag, the length or the zero padding.
    EXPECT_EQ(span.size, size_t(Read(m_archive).size()));

    QTemporaryDir target;
    const UnpackResult result = UnpackBook(span.data, span.size, target.path().toStdString());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.files, size_t(m_files.size()));
    // The archive keeps the staging folder's own name, so the book lies one level below the
    // target.
    const QString book = target.filePath(QStringLiteral("6f1c2a9e-0b7d-4c55-9d1e-3a2b4c5d6e7f/"));
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        EXPECT_TRUE(Read(book + it.key()) == it.value()) << it.key().toStdString();
    // The book has both index.html and book.html, and the unpacker has to pick book.html.
    EXPECT_EQ(result.startPage, (book + QStringLiteral("book.html")).toStdString());

    // objdump reads the same section table, the new section last.
    const std::string command = std::string(MINGW_OBJDUMP) + " -h '" + Exe().toStdString() + "'";
    // The quotes in the command keep a path with spaces as one argument to the shell.
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        listing += line;
    ASSERT_EQ(pclose(pipe), 0) << listing;
    EXPECT_NE(listing.find("file format pei-i386"), std::string::npos) << listing;
    CPeImage pe;
    ASSERT_TRUE(pe.Parse(Bytes(exe), size_t(exe.size())));
    const PeSection &section = pe.Sections().back();
    bool seen = false;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        int index = -1;
        char name[64] = {};
        unsigned size = 0, vma = 0, lma = 0, offset = 0;
        // A section row starts with index, name, size, VMA, LMA and file offset; headings and flag
        // rows yield fewer than six fields and are skipped. The width 63 leaves room in name for
        // the terminator.
        if (std::sscanf(line.c_str(), " %d %63s %x %x %x %x", &index, name, &size, &vma, &lma, &offset) != 6
            || std::string(name) != ".Zintu")
            continue;
        seen = true;
        EXPECT_EQ(size_t(index), pe.Sections().size() - 1);
        EXPECT_EQ(size, section.sizeOfRawData);
        // objdump prints absolute addresses while the PE header stores them relative to the image
        // base: 0x5000 in the header is listed as 0x405000.
        EXPECT_EQ(vma, 0x400000 + section.virtualAddress); // the image base of our build
        EXPECT_EQ(offset, section.pointerToRawData);
    }
    // Without this the checks in the loop would pass unnoticed if no row matched.
    EXPECT_TRUE(seen) << listing;
}

} // namespace
