/*
 * Packs temporary folders into zip archives and checks the entries that come back, the messages
 * shown on failure and the DOS time conversion. The fixture gives each test its own temporary
 * folder and a prompt whose recorded messages can be compared. Tests that read an archive back add
 * a folder through a ZipHolder's handle, close it, and only then hand the file to Python, because
 * a zip's central directory is written at closing.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/base/CRecordingPrompt.h"
#include "publish/files/ZipArchive.h"

namespace {

// Python's zipfile reads the archives back: an independent reader, so a
// wrong header, CRC or zip64 record shows up as a failure here.
const char *const kReader = R"(
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    entries = []
    for i in z.infolist():
        data = z.read(i)
        entries.append({'name': i.filename, 'method': i.compress_type, 'flags': i.flag_bits,
                        'date': list(i.date_time), 'size': i.file_size,
                        'md5': hashlib.md5(data).hexdigest()})
    print(json.dumps({'bad': z.testzip(), 'entries': entries}))
)";

// Passes path to the script as sys.argv[1] and parses the JSON it prints. A process that fails to
// start, runs past 60 seconds or exits with an error records a test failure and gives an empty
// object, so the caller carries on with no entries.
QJsonObject ReadArchive(const QString &path)
{
    QProcess python;
    python.start("python3", {"-c", kReader, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not read the archive: "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Names stay in the archive's order, so comparing the list also checks the order in which entries
// were written.
QStringList EntryNames(const QJsonObject &archive)
{
    QStringList names;
    for (const QJsonValue &entry : archive["entries"].toArray())
        names.append(entry["name"].toString());
    return names;
}

// The parent folders are made first, since QFile does not create them. The content is flushed when
// file is destroyed on return.
void WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class ZipArchive : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    QString Path(const QString &relative) const { return temp.path() + '/' + relative; }
    QTemporaryDir temp;
    CRecordingPrompt prompt;
};

TEST_F(ZipArchive, PacksAFolderUnderItsOwnName)
{
    // More than one buffer's worth of incompressible data, so the chunked
    // copy and the CRC over several writes are both exercised.
    QByteArray big(3 * 4096 + 17, Qt::Uninitialized);
    // The fixed seed gives the same 12305 bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (char &c : big)
        c = char(rng.bounded(256));
    WriteFile(Path("X/main.swf"), "FWS");
    WriteFile(Path("X/Images/1.jpg"), big);
    WriteFile(Path("X/setting.xml"), "<xml/>");
    QDir().mkpath(Path("X/Images/Empty"));
    {
        // The time is set after the content is written, because a later write would replace it;
        // setFileTime also needs the file open.
        QFile swf(Path("X/main.swf"));
        ASSERT_TRUE(swf.open(QIODevice::ReadWrite));
        ASSERT_TRUE(swf.setFileTime(QDateTime(QDate(2009, 7, 14), QTime(13, 45, 31)),
                                    QFileDevice::FileModificationTime));
    }

    {
        ZipHolder zip(OpenZip(Path("out.zip")));
        ASSERT_TRUE(zip.Handle());
        EXPECT_TRUE(AddFolderToZip(zip.Handle(), Path("X")));
        EXPECT_TRUE(zip.Close());
        EXPECT_TRUE(zip.Close()); // harmless the second time
    }
    EXPECT_TRUE(prompt.messages.isEmpty());

    const QJsonObject archive = ReadArchive(Path("out.zip"));
    EXPECT_TRUE(archive["bad"].isNull());
    // A folder's entry comes before its contents, and an empty folder still gets one. The checks
    // by index below rely on this order: 2 is 1.jpg and 4 is main.swf.
    EXPECT_EQ(EntryNames(archive),
              QStringList({"X\\", "X\\Images\\", "X\\Images\\1.jpg", "X\\Images\\Empty\\",
                           "X\\main.swf", "X\\setting.xml"}));
    // Method 8 is deflate, expected for the folder entries too.
    for (const QJsonValue &entry : archive["entries"].toArray())
        EXPECT_EQ(entry["method"].toInt(), 8) << entry["name"].toString().toStdString();

    const QJsonArray entries = archive["entries"].toArray();
    EXPECT_EQ(entries[0]["size"].toInt(), 0);
    EXPECT_EQ(entries[2]["size"].toInt(), big.size());
    EXPECT_EQ(entries[2]["md5"].toString(),
              QCryptographicHash::hash(big, QCryptographicHash::Md5).toHex());
    // DOS times count seconds in steps of two: 31 is stored as 15 and reads back as 30.
    EXPECT_EQ(entries[4]["date"].toArray(), QJsonArray({2009, 7, 14, 13, 45, 30}));
}

TEST_F(ZipArchive, EmptyFolderIsOneEntry)
{
    QDir().mkpath(Path("E"));
    ZipHolder zip(OpenZip(Path("e.zip")));
    EXPECT_TRUE(AddFolderToZip(zip.Handle(), Path("E/")));
    // Closed by hand, because zip is still in scope when the reader opens the file.
    zip.Close();
    EXPECT_EQ(EntryNames(ReadArchive(Path("e.zip"))), QStringList({"E\\"}));
}

TEST_F(ZipArchive, NonAsciiNamesAreMarkedUtf8)
{
    WriteFile(Path("Été/Musique.mp3"), "la");
    ZipHolder zip(OpenZip(Path("u.zip")));
    EXPECT_TRUE(AddFolderToZip(zip.Handle(), Path("Été")));
    zip.Close();
    const QJsonObject archive = ReadArchive(Path("u.zip"));
    EXPECT_EQ(EntryNames(archive), QStringList({"Été\\", "Été\\Musique.mp3"}));
    // Flag bit 11 (0x800) declares a name to be UTF-8; without it Python decodes the name as code
    // page 437.
    for (const QJsonValue &entry : archive["entries"].toArray())
        EXPECT_TRUE(entry["flags"].toInt() & 0x800);
}

TEST_F(ZipArchive, FailuresAreShownWithTheirStep)
{
    EXPECT_EQ(OpenZip(Path("no/such/folder/x.zip")), nullptr);
    ASSERT_EQ(prompt.messages.size(), 1);
    // The step name runs straight into the path here, while the CreateFile text below has a space
    // between them.
    EXPECT_EQ(prompt.messages[0].text, "zipOpen64" + Path("no/such/folder/x.zip"));
    EXPECT_EQ(prompt.messages[0].caption, "Error");
    EXPECT_EQ(prompt.messages[0].buttons, PromptButtons::Ok);

    // A file that cannot be opened (a dangling link) ends the packing.
    WriteFile(Path("B/a.txt"), "a");
    ASSERT_TRUE(QFile::link(Path("gone"), Path("B/broken")));
    // Cleared so that the comparison below sees only what the packing shows.
    prompt.messages.clear();
    ZipHolder zip(OpenZip(Path("b.zip")));
    EXPECT_FALSE(AddFolderToZip(zip.Handle(), Path("B")));
    EXPECT_EQ(prompt.Texts(), QStringList({"CreateFile " + Path("B/broken")}));

    // A null handle or a missing folder makes these calls fail, but AddFolderContentsToZip treats
    // a missing folder as having nothing to add and succeeds.
    EXPECT_FALSE(AddToZip(nullptr, "x", Path("B/a.txt")));
    EXPECT_FALSE(AddFolderToZip(nullptr, Path("B")));
    EXPECT_FALSE(AddFolderToZip(zip.Handle(), Path("missing")));
    EXPECT_TRUE(AddFolderContentsToZip(zip.Handle(), "m\\", Path("missing"), "*"));
}

TEST(ZipDosTime, Conversion)
{
    struct Case {
        QDateTime time;
        quint32 dos;
    };
    // The high word holds year - 1980, month and day, the low word hour, minute and seconds / 2.
    // For 1 January 1980 the date is 0 << 9 | 1 << 5 | 1 = 0x21, giving 0x00210000. Times outside
    // the range are clamped whole: noon in 1970 becomes midnight on that first day, and 2200
    // becomes 31 December 2107, 23:59:58.
    const Case cases[] = {
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)), 0x00210000},
        {QDateTime(QDate(2009, 7, 14), QTime(13, 45, 31)), (29u << 9 | 7u << 5 | 14u) << 16
                                                               | (13u << 11 | 45u << 5 | 15u)},
        {QDateTime(QDate(1970, 1, 1), QTime(12, 0, 0)), 0x00210000},
        {QDateTime(QDate(2200, 1, 1), QTime(0, 0, 0)),
         (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ToDosDateTime(c.time), c.dos);
    }
}

} // namespace
