// Registering the project file type on the XDG desktop. Every case writes
// into a temporary data folder, never into the real home.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/CFileAssociation.h"

namespace {

// Registers a file type in a temporary data folder and checks what lands on disk: a MIME package,
// an icon and a desktop entry. Make builds an association on the fixture's folder with a counting
// notifier, Register compares and writes, and the cases then look at return value, written count,
// notifications and file contents. Inode numbers tell a file left alone from one replaced by equal
// bytes. State passes between two associations only through the folder. The last cases cover the
// quoting of the open command, the choice of data folder and the desktop's own tools.
const QString kProgram = QStringLiteral("/opt/Pagora/bin/pagora");

// GoogleTest builds a new fixture for every case, so each starts with an empty folder and a count
// of zero. Associations from Make point back at the fixture and must not outlive it.
class FileAssociationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // An association into the temporary folder that counts notifications.
    CFileAssociation Make(const QString &program = kProgram)
    {
        CFileAssociation association(program, m_dir.path());
        // The lambda captures the fixture, not the association, so returning the association by
        // value leaves the counter valid. Several associations in one case add to the same count.
        association.SetNotifier([this](const QString &) { ++m_notifications; });
        return association;
    }

    // A file that cannot be opened reads as empty, just like an empty file, so comparing with
    // wanted contents fails in both cases.
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Gives 0 when stat fails. Compare numbers only for files known to exist.
    static ino_t Inode(const QString &path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }

    QTemporaryDir m_dir;
    // Cases that register twice set this back to 0 in between, so that it counts the second run
    // alone.
    int m_notifications = 0;
};

} // namespace

TEST_F(FileAssociationTest, WritesEverythingIntoAnEmptyDataFolderAndNotifies)
{
    CFileAssociation association = Make();
    ASSERT_TRUE(association.Register()) << association.ErrorString().toStdString();
    EXPECT_EQ(association.WrittenCount(), 3);
    // One notification covers the whole run, not one per file.
    EXPECT_EQ(m_notifications, 1);
    EXPECT_EQ(Read(association.PackagePath()), association.WantedPackage());
    EXPECT_EQ(Read(association.IconPath()), CFileAssociation::WantedIcon());
    EXPECT_EQ(Read(association.DesktopEntryPath()), association.WantedDesktopEntry());
    EXPECT_TRUE(association.PackagePath().startsWith(m_dir.path() + "/mime/packages/"));
    EXPECT_TRUE(Read(association.PackagePath()).contains("<glob pattern=\"*.kst\"/>"));
    EXPECT_TRUE(Read(association.PackagePath()).contains("<comment>KST.Document</comment>"));
    // The line breaks on both sides pin the whole Exec line. %f stands outside the quotes, as the
    // desktop replaces it with the document's path.
    EXPECT_TRUE(Read(association.DesktopEntryPath())
                    .contains("\nExec=\"/opt/Pagora/bin/pagora\" %f\n"));
}

TEST_F(FileAssociationTest, WritesNothingWhenAllIsInPlace)
{
    ASSERT_TRUE(Make().Register());
    m_notifications = 0;
    CFileAssociation again = Make();
    // Taken before the second Register. Equal contents alone would not show whether the icon had
    // been rewritten.
    const ino_t before = Inode(again.IconPath());
    ASSERT_TRUE(again.Register());
    EXPECT_EQ(again.WrittenCount(), 0);
    EXPECT_FALSE(again.Notified());
    EXPECT_EQ(m_notifications, 0);
    EXPECT_EQ(Inode(again.IconPath()), before);
}

TEST_F(FileAssociationTest, WritesOnlyTheOpenCommandWhenTheProgramMoved)
{
    CFileAssociation first = Make();
    ASSERT_TRUE(first.Register());
    const ino_t package = Inode(first.PackagePath());
    const ino_t icon = Inode(first.IconPath());
    m_notifications = 0;

    // Only the desktop entry holds the program's path, and it comes last in the order. Package and
    // icon compare equal first, which leaves one write. The blank in the path also needs the
    // quotes.
    CFileAssociation moved = Make(QStringLiteral("/home/u/Pagora 2/pagora"));
    ASSERT_TRUE(moved.Register());
    EXPECT_EQ(moved.WrittenCount(), 1);
    EXPECT_EQ(m_notifications, 1);
    EXPECT_EQ(Inode(moved.PackagePath()), package);
    EXPECT_EQ(Inode(moved.IconPath()), icon);
    EXPECT_TRUE(Read(moved.DesktopEntryPath()).contains("\nExec=\"/home/u/Pagora 2/pagora\" %f\n"));
}

TEST_F(FileAssociationTest, OnceOneFileIsWrittenTheLaterOnesAreWrittenWithoutComparing)
{
    CFileAssociation first = Make();
    ASSERT_TRUE(first.Register());
    QFile package(first.PackagePath());
    // WriteOnly empties the file, so the package now differs from the wanted one. It must be
    // closed before Register reads it.
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write("<mime-info/>");
    package.close();
    const ino_t icon = Inode(first.IconPath());
    const ino_t entry = Inode(first.DesktopEntryPath());

    CFileAssociation again = Make();
    ASSERT_TRUE(again.Register());
    // The package differs and is written; icon and entry follow without a comparison, so 1 + 2 =
    // 3.
    EXPECT_EQ(again.WrittenCount(), 3);
    EXPECT_EQ(Read(again.PackagePath()), again.WantedPackage());
    // Equal files are replaced too: each write makes a new file.
    EXPECT_NE(Inode(again.IconPath()), icon);
    EXPECT_NE(Inode(again.DesktopEntryPath()), entry);
}

TEST_F(FileAssociationTest, LeavesAFileAloneThatCannotBeRead)
{
    CFileAssociation first = Make();
    ASSERT_TRUE(first.Register());
    // Something unreadable where the icon belongs.
    ASSERT_TRUE(QFile::remove(first.IconPath()));
    // A folder in the icon's place exists but cannot be opened as a file, which is neither missing
    // nor different.
    ASSERT_TRUE(QDir().mkpath(first.IconPath()));
    m_notifications = 0;

    CFileAssociation again = Make();
    // The unreadable icon is no error, and it does not set off writing of the desktop entry after
    // it.
    EXPECT_TRUE(again.Register());
    EXPECT_EQ(again.WrittenCount(), 0);
    EXPECT_EQ(m_notifications, 0);
    EXPECT_TRUE(QFileInfo(again.IconPath()).isDir());
}

TEST_F(FileAssociationTest, StopsAtTheFirstFileThatCannotBeWritten)
{
    // The applications folder is a file: the desktop entry cannot be written.
    ASSERT_TRUE(QFile(m_dir.filePath("applications")).open(QIODevice::WriteOnly));
    CFileAssociation association = Make();
    EXPECT_FALSE(association.Register());
    EXPECT_FALSE(association.ErrorString().isEmpty());
    // Package and icon come before the desktop entry, so both are already written when the entry
    // fails.
    EXPECT_EQ(association.WrittenCount(), 2);
    EXPECT_TRUE(QFile::exists(association.PackagePath()));

    // A data folder that is a file: nothing can be written at all.
    const QString file = m_dir.filePath("plain-file");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    // Built without Make because its data folder is not the fixture's, hence the notifier and
    // counter of its own.
    CFileAssociation blocked(kProgram, file);
    int notified = 0;
    blocked.SetNotifier([&](const QString &) { ++notified; });
    EXPECT_FALSE(blocked.Register());
    EXPECT_EQ(blocked.WrittenCount(), 0);
    EXPECT_EQ(notified, 0);
}

TEST(FileAssociation, ExecQuotesTheProgramAndPassesTheDocumentAsItsOwnArgument)
{
    const struct {
        const char *program;
        const char *exec;
    } cases[] = {
        {"/usr/bin/pagora", R"("/usr/bin/pagora" %f)"},
        {"/home/a b/pagora", R"("/home/a b/pagora" %f)"},
        {"/x/100%/pagora", R"("/x/100%%/pagora" %f)"},
        {"/x/$HOME/`id`/pagora", R"("/x/\\$HOME/\\`id\\`/pagora" %f)"},
        {"/x/a\"b/pagora", R"("/x/a\\"b/pagora" %f)"},
        {"/x/a\\b/pagora", R"("/x/a\\\\b/pagora" %f)"},
        {"/x/a\nb/pagora", R"("/x/a\nb/pagora" %f)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(CFileAssociation::ExecValue(QString::fromUtf8(c.program)),
                  QString::fromUtf8(c.exec));
    }
}

TEST(FileAssociation, DataFolderComesFromTheEnvironment)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so being set
    // is remembered separately.
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));

    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    EXPECT_EQ(CFileAssociation::DefaultDataHome(), home.filePath("data") + "/");
    EXPECT_EQ(CFileAssociation(kProgram).DataHome(), home.filePath("data") + "/");
    // A relative path is ignored and the folder below HOME is used, as if the variable were unset.
    qputenv("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(CFileAssociation::DefaultDataHome(), home.path() + "/.local/share/");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(CFileAssociation::DefaultDataHome(), home.path() + "/.local/share/");

    // The environment belongs to the whole process, so later cases would otherwise see the
    // temporary home. XDG_DATA_HOME is unset at this point and needs restoring only if it was set
    // before.
    qputenv("HOME", oldHome);
    if (hadData)
        qputenv("XDG_DATA_HOME", oldData);
}

// The files must be what the desktop's own tools accept: the MIME database
// maps *.kst to the type, and the desktop entry validates.
TEST_F(FileAssociationTest, DesktopToolsAcceptTheWrittenFiles)
{
    const QString updateMime = QStandardPaths::findExecutable("update-mime-database");
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    // A missing tool fails the case instead of skipping it.
    ASSERT_FALSE(updateMime.isEmpty()) << "install shared-mime-info (tools/install-deps.sh)";
    ASSERT_FALSE(validate.isEmpty()) << "install desktop-file-utils (tools/install-deps.sh)";

    // The blank and the $ make the validator judge the escaping too, not just a plain path.
    CFileAssociation association = Make(QStringLiteral("/opt/Pagora $1/pagora"));
    ASSERT_TRUE(association.Register());

    QProcess process;
    // The tool takes the mime folder, not its packages subfolder, and writes globs2 there.
    process.start(updateMime, {m_dir.filePath("mime")});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Lines in globs2 start with a weight; the search leaves it out.
    EXPECT_TRUE(Read(m_dir.filePath("mime/globs2")).contains("application/x-kst-document:*.kst"));

    process.start(validate, {association.DesktopEntryPath()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
}
