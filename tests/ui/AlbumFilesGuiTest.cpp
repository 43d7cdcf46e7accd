// The album's files from the File menu, driven by its keys and items:
// Save As writes the album as it is into a new folder that opens from
// anywhere with every photo, refuses folders it must not use and carries
// no linked file along; Close saves and leaves no album on show; Recent
// lists the albums of earlier runs and drops one that is gone.

#include <QAccessible>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>

#include "app/CRecentAlbums.h"
#include "tests/ui/AlbumWindowTestSupport.h"
#include "tests/ui/WaitDialogTestSupport.h"
#include "ui/controls/CDUIToolbar.h"
#include "ui/main/CProjectLock.h"

using namespace mainwin;
using namespace album_window_test;

namespace {

// Every file below folder (relative path and content hash), links marked,
// lock files left out (they only say who has the album open).
QStringList FilesOf(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".lock")))
            continue;
        const QString relative = QDir(folder).relativeFilePath(path);
        if (QFileInfo(path).isSymLink()) {
            files << relative + QStringLiteral(" -> link");
            continue;
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files << relative + QLatin1Char(' ')
                     + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
    }
    files.sort();
    return files;
}

class AlbumFilesGuiTest : public AlbumWindowFixture {
protected:
    void PressKeys(QKeyCombination keys)
    {
        QTest::keyClick(m_window.get(), keys.key(), keys.keyboardModifiers());
        Settle();
    }
};

TEST_F(AlbumFilesGuiTest, SaveAsWritesTheAlbumAsItIsIntoANewFolderThatOpensFromElsewhere)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    const QString oldFile = Project().ProjectFile();
    const QString oldFolder = Project().ProjectFolder();
    // Its project file and photos (page snapshots are caches the window
    // writes while pages are shown).
    const QStringList oldFiles = FilesOf(oldFolder + QStringLiteral("Photos"));
    const QStringList oldProject = FilesOf(oldFolder).filter(QStringLiteral("Trip.kst "));
    ASSERT_EQ(oldProject.size(), 1);

    // Unsaved changes: a third page, and a photo that no panel shows deleted
    // (its file kept for undo).
    CManiDialog &window = *m_window;
    window.OnCommand(ID_ADD_PAGE);
    window.PhotoList()->SetCurSel(3);
    window.OnCommand(ID_DELETE_PHOTO);
    Settle();
    ASSERT_EQ(window.PageList()->GetCount(), 3);
    ASSERT_EQ(window.PhotoList()->GetCount(), 3);
    ASSERT_TRUE(Project().IsModified());

    // Named in a folder that holds other things: the album gets a folder
    // of its name there.
    mainwin_test::WriteTestPhoto(TempPath(QStringLiteral("elsewhere/other.png")), QSize(8, 8));
    int asked = 0;
    window.FileChoosers().saveAsFile = [&](QWidget *) {
        ++asked;
        return TempPath(QStringLiteral("elsewhere/Trip2"));
    };
    PressKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    ASSERT_EQ(asked, 1);
    const QString newFolder = TempPath(QStringLiteral("elsewhere/Trip2/"));
    const QString newFile = newFolder + QStringLiteral("Trip2.kst");
    ASSERT_EVENTUALLY_EQ(Project().ProjectFile(), newFile);
    ASSERT_EVENTUALLY_TRUE(!window.IsBusy());
    Settle();
    EXPECT_TRUE(m_prompt.messages.isEmpty()) << m_prompt.Texts().join(QLatin1Char('\n')).toStdString();

    // The window goes on in the new album, saved, with the changes.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zintu Pagora - Trip2"));
    EXPECT_FALSE(Project().IsModified());
    EXPECT_EQ(window.PageList()->GetCount(), 3);
    ASSERT_EQ(window.PhotoList()->GetCount(), 3);
    for (const QString &photo : window.PhotoList()->GetTexts()) {
        EXPECT_TRUE(photo.startsWith(newFolder + QStringLiteral("Photos/"))) << photo.toStdString();
        EXPECT_TRUE(QFileInfo(photo).isFile()) << photo.toStdString();
    }
    for (const char *sub : {"Photos", "Pages", "Publish"})
        EXPECT_TRUE(QFileInfo(newFolder + QLatin1String(sub)).isDir()) << sub;
    // The lock moved with it.
    EXPECT_TRUE(QFileInfo::exists(CProjectLock::LockPathOf(newFile)));
    EXPECT_FALSE(QFileInfo::exists(CProjectLock::LockPathOf(oldFile)));
    // The album it came from is as it was saved, its deleted photo back.
    EXPECT_EQ(FilesOf(oldFolder + QStringLiteral("Photos")), oldFiles);
    EXPECT_EQ(FilesOf(oldFolder).filter(QStringLiteral("Trip.kst ")), oldProject);
    EXPECT_TRUE(QFileInfo(TempPath(QStringLiteral("elsewhere/other.png"))).isFile());

    // Moved somewhere else entirely and opened by a new run: every photo
    // and every panel's photo is the album's own and there.
    m_window.reset();
    Project().Close();
    ASSERT_TRUE(QDir().mkpath(TempPath(QStringLiteral("moved"))));
    ASSERT_TRUE(QDir().rename(newFolder, TempPath(QStringLiteral("moved/Trip2"))));
    const QString movedFolder = TempPath(QStringLiteral("moved/Trip2/"));
    CManiDialog &later = ShowWindow();
    ASSERT_TRUE(later.OpenProject(movedFolder + QStringLiteral("Trip2.kst")));
    Settle();
    EXPECT_TRUE(m_prompt.messages.isEmpty()) << m_prompt.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(later.PhotoList()->GetCount(), 3);
    ASSERT_EQ(later.PageList()->GetCount(), 3);
    int placed = 0;
    for (int i = 0; i < later.PageList()->GetCount(); ++i) {
        for (const QString &photo : later.PageList()->GetPageAt(i)->PhotoPaths()) {
            if (photo.isEmpty())
                continue;
            ++placed;
            EXPECT_TRUE(photo.startsWith(movedFolder)) << photo.toStdString();
            EXPECT_TRUE(QFileInfo(photo).isFile()) << photo.toStdString();
        }
    }
    EXPECT_EQ(placed, 3);
    for (const QString &photo : later.PhotoList()->GetTexts())
        EXPECT_FALSE(later.PhotoList()->FindItem(photo)->missing) << photo.toStdString();
}

TEST_F(AlbumFilesGuiTest, SaveAsRefusesTheAlbumItselfAndFoldersInUse)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    const QString file = Project().ProjectFile();
    const QString folder = Project().ProjectFolder();
    mainwin_test::WriteTestPhoto(TempPath(QStringLiteral("full/Copy/keep.png")), QSize(8, 8));
    {
        QFile plain(TempPath(QStringLiteral("filed/Copy")));
        ASSERT_TRUE(QDir().mkpath(TempPath(QStringLiteral("filed"))));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const struct {
        const char *name;
        QString chosen;
        QString message;
    } refused[] = {
        {"inside the album", folder + QStringLiteral("Photos/Copy.kst"), QStringLiteral("inside itself")},
        {"over the album", file, QStringLiteral("inside itself")},
        {"a folder with files", TempPath(QStringLiteral("full/Copy.kst")), QStringLiteral("is not empty")},
        {"a file in the way", TempPath(QStringLiteral("filed/Copy.kst")), QStringLiteral("is a file")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        m_prompt.messages.clear();
        m_window->FileChoosers().saveAsFile = [&](QWidget *) { return c.chosen; };
        m_window->MenuAction(ID_FILE_SAVE_AS)->trigger();
        Settle();
        ASSERT_EQ(m_prompt.messages.size(), 1);
        EXPECT_TRUE(m_prompt.messages[0].text.contains(c.message)) << m_prompt.messages[0].text.toStdString();
        EXPECT_EQ(Project().ProjectFile(), file);
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Photos/Copy")));
    EXPECT_EQ(QDir(TempPath(QStringLiteral("full/Copy"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("keep.png")});

    // An empty folder of the album's name, made for it, is used as it is.
    ASSERT_TRUE(QDir().mkpath(TempPath(QStringLiteral("made/Copy"))));
    m_prompt.messages.clear();
    m_window->FileChoosers().saveAsFile = [this](QWidget *) { return TempPath(QStringLiteral("made/Copy/Copy.kst")); };
    m_window->MenuAction(ID_FILE_SAVE_AS)->trigger();
    ASSERT_EVENTUALLY_EQ(Project().ProjectFile(), TempPath(QStringLiteral("made/Copy/Copy.kst")));
    EXPECT_TRUE(m_prompt.messages.isEmpty());
}

TEST_F(AlbumFilesGuiTest, SaveAsAsksWithAFileDialogBesideTheAlbum)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    const auto answer = dialogs_test::WhenModal<QFileDialog>([this](QFileDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save As"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(m_temp.path()).absolutePath());
        EXPECT_TRUE(dialog->nameFilters().join(QLatin1Char(' ')).contains(QLatin1String("*.kst")));
        // The name typed where the user types it.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("Trip3"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    PressKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    ASSERT_EVENTUALLY_EQ(Project().ProjectFile(), TempPath(QStringLiteral("Trip3/Trip3.kst")));
    EXPECT_TRUE(m_prompt.messages.isEmpty()) << m_prompt.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AlbumFilesGuiTest, SaveAsCarriesNoFileThroughALink)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    // Someone swapped a photo of the album for a link to a private file.
    const QString secretPath = TempPath(QStringLiteral("private/secret.png"));
    mainwin_test::WriteTestPhoto(secretPath, QSize(33, 17), 0xFF123456);
    const QString linked = m_window->PhotoList()->GetText(2);
    ASSERT_TRUE(linked.startsWith(Project().PhotosFolder()));
    ASSERT_TRUE(QFile::remove(linked));
    ASSERT_TRUE(QFile::link(secretPath, linked));
    QFile secret(secretPath);
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    const QByteArray secretHash = QCryptographicHash::hash(secret.readAll(), QCryptographicHash::Md5).toHex();

    m_window->FileChoosers().saveAsFile = [this](QWidget *) { return TempPath(QStringLiteral("copy/Trip2.kst")); };
    m_window->OnCommand(ID_FILE_SAVE_AS);
    ASSERT_EVENTUALLY_EQ(Project().ProjectFile(), TempPath(QStringLiteral("copy/Trip2/Trip2.kst")));
    Settle();
    const QStringList copied = FilesOf(TempPath(QStringLiteral("copy/Trip2")));
    EXPECT_FALSE(copied.isEmpty());
    for (const QString &entry : copied) {
        EXPECT_FALSE(entry.endsWith(QLatin1String(" -> link"))) << entry.toStdString();
        EXPECT_FALSE(entry.endsWith(QString::fromLatin1(secretHash))) << entry.toStdString();
    }
    // The new album names the photo still and shows it missing, as any
    // photo that is not there.
    EXPECT_EQ(m_window->PhotoList()->GetCount(), 4);
    const QString left = m_window->PhotoList()->GetText(2);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(m_prompt.Texts().join(QLatin1Char('\n')).contains(QFileInfo(linked).fileName()));
}

TEST_F(AlbumFilesGuiTest, CloseSavesTheAlbumAndShowsNone)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    const QString file = Project().ProjectFile();
    m_window->OnCommand(ID_ADD_PAGE);
    Settle();
    ASSERT_TRUE(Project().IsModified());
    EXPECT_TRUE(m_window->MenuAction(ID_FILE_CLOSE)->isEnabled());

    PressKeys(Qt::CTRL | Qt::Key_W);
    EXPECT_FALSE(Project().IsOpen());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Zintu Pagora"));
    EXPECT_EQ(m_window->StatusText(1), QString());
    EXPECT_EQ(m_window->PhotoList()->GetCount(), 0);
    EXPECT_EQ(m_window->PageList()->GetCount(), 0);
    EXPECT_EQ(m_window->CurrentPage(), nullptr);
    EXPECT_FALSE(m_window->CanvasToolbar()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(CProjectLock::LockPathOf(file)));
    EXPECT_EVENTUALLY_TRUE(!m_window->MenuAction(ID_FILE_CLOSE)->isEnabled());
    EXPECT_FALSE(m_window->MenuAction(ID_FILE_SAVE_AS)->isEnabled());
    EXPECT_FALSE(m_window->MenuAction(ID_ADD_PAGE)->isEnabled());
    EXPECT_TRUE(m_prompt.messages.isEmpty());

    // Saved on the way out: the third page is in the file.
    ASSERT_TRUE(m_window->OpenProject(file));
    Settle();
    EXPECT_EQ(m_window->PageList()->GetCount(), 3);
    EXPECT_FALSE(Project().IsModified());
}

TEST_F(AlbumFilesGuiTest, CloseKeepsAnAlbumWhoseChangesCannotBeSaved)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    const QString file = Project().ProjectFile();
    QFile protectedFile(file);
    const QFileDevice::Permissions permissions = protectedFile.permissions();
    ASSERT_TRUE(protectedFile.setPermissions(permissions & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser)));

    // Unsaved changes that cannot be written: the album stays, changes and all.
    m_window->OnCommand(ID_ADD_PAGE);
    Settle();
    m_window->OnCommand(ID_FILE_CLOSE);
    Settle();
    ASSERT_EQ(m_prompt.messages.size(), 1);
    EXPECT_TRUE(m_prompt.messages[0].text.startsWith(QStringLiteral("Save failed")));
    EXPECT_TRUE(Project().IsOpen());
    EXPECT_TRUE(Project().IsModified());
    EXPECT_EQ(m_window->PageList()->GetCount(), 3);

    // Nothing unsaved: it closes, after telling that it could not write.
    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    ASSERT_FALSE(Project().IsModified());
    m_prompt.messages.clear();
    m_window->OnCommand(ID_FILE_CLOSE);
    Settle();
    EXPECT_EQ(m_prompt.messages.size(), 1);
    EXPECT_FALSE(Project().IsOpen());
    EXPECT_EQ(m_window->PageList()->GetCount(), 0);
    protectedFile.setPermissions(permissions);
}

TEST_F(AlbumFilesGuiTest, RecentListsTheAlbumsOfEarlierRunsAndDropsOneThatIsGone)
{
    MakeAlbum(QStringLiteral("One"));
    if (HasFatalFailure())
        return;
    const QString one = Project().ProjectFile();
    MakeAlbum(QStringLiteral("Two"));
    if (HasFatalFailure())
        return;
    const QString two = Project().ProjectFile();
    m_window.reset(); // the run ends
    Project().Close();

    // The next run lists both, newest first, by name for a screen reader.
    CManiDialog &window = ShowWindow();
    const auto entries = [&window] {
        QStringList texts;
        for (QAction *action : window.RecentMenu()->actions())
            texts << action->text();
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("&1 Two (%1)").arg(two),
                                      QStringLiteral("&2 One (%1)").arg(one)}));
    window.RecentMenu()->popup(window.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.RecentMenu()));
    controls_test::SaveArtifact(window.RecentMenu()->grab().toImage(), QStringLiteral("file_recent_menu.png"));
    window.RecentMenu()->hide();
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(window.RecentMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->childCount(), 2);
    EXPECT_EQ(menu->child(1)->text(QAccessible::Name), QStringLiteral("2 One (%1)").arg(one));

    // Choosing one opens it and brings it to the top.
    window.RecentMenu()->actions().at(1)->trigger();
    ASSERT_EVENTUALLY_EQ(Project().ProjectFile(), one);
    ASSERT_EVENTUALLY_TRUE(!window.IsBusy());
    Settle();
    EXPECT_EQ(window.PageList()->GetCount(), 2);
    EXPECT_EQ(entries().first(), QStringLiteral("&1 One (%1)").arg(one));

    // An album that has gone is taken off with a message, and stays off.
    ASSERT_TRUE(QDir(QFileInfo(two).absolutePath()).removeRecursively());
    m_prompt.messages.clear();
    window.RecentMenu()->actions().at(1)->trigger();
    Settle();
    ASSERT_EQ(m_prompt.messages.size(), 1);
    EXPECT_TRUE(m_prompt.messages[0].text.contains(QStringLiteral("not there any more")));
    EXPECT_TRUE(m_prompt.messages[0].text.contains(two));
    EXPECT_EQ(Project().ProjectFile(), one);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("&1 One (%1)").arg(one)});
    CRecentAlbums stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.Albums(), QStringList{one});
}

TEST_F(AlbumFilesGuiTest, TheFileMenuNamesItsNewItemsForScreenReaders)
{
    CManiDialog &window = ShowWindow();
    QMenu *file = nullptr;
    for (QAction *action : window.MenuBar()->actions()) {
        if (action->text() == QLatin1String("File"))
            file = action->menu();
    }
    ASSERT_NE(file, nullptr);
    file->popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    controls_test::SaveArtifact(file->grab().toImage(), QStringLiteral("file_menu.png"));
    file->hide();
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(file);
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i)
        names << menu->child(i)->text(QAccessible::Name);
    for (const char *name : {"Save As...", "Close", "Recent"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name << " in " << names.join(QLatin1String(", ")).toStdString();
    EXPECT_EQ(window.MenuAction(ID_FILE_SAVE_AS)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(window.MenuAction(ID_FILE_CLOSE)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    // Nothing to save as or close without an album; the list says it is empty.
    EXPECT_FALSE(window.MenuAction(ID_FILE_SAVE_AS)->isEnabled());
    EXPECT_FALSE(window.MenuAction(ID_FILE_CLOSE)->isEnabled());
    ASSERT_EQ(window.RecentMenu()->actions().size(), 1);
    EXPECT_EQ(window.RecentMenu()->actions().first()->text(), QStringLiteral("No recent albums"));
    EXPECT_FALSE(window.RecentMenu()->actions().first()->isEnabled());
}

} // namespace
