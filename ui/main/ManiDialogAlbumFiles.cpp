// The main window's album files beyond New, Open and Save: Save As into a
// new folder, Close, and the Recent menu of the albums opened or saved last.

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>

#include "app/CAlbumSaveAs.h"
#include "app/CKestrineProject.h"
#include "app/CRecentAlbums.h"
#include "app/base/IUserPrompt.h"
#include "page/CAlbumHistory.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/CRecoveryKeeper.h"
#include "ui/main/MainCommandIds.h"

using namespace mainwin;

namespace {

// The copy shows its progress once it takes longer than this.
constexpr int kSaveAsProgressAfterMs = 500;

} // namespace

void CManiDialog::CreateAlbumFileItems(QMenu *file)
{
    // Their keys work wherever the focus is in the window, as Undo's do;
    // the menu shows them beside the items' names.
    const struct {
        int id;
        QKeySequence key;
    } keys[] = {
        {ID_FILE_SAVE_AS, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {ID_FILE_CLOSE, QKeySequence(Qt::CTRL | Qt::Key_W)},
    };
    for (const auto &entry : keys) {
        QAction *action = MenuAction(entry.id);
        action->setShortcut(entry.key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        addAction(action);
    }

    m_recent = std::make_unique<CRecentAlbums>();
    m_recent->Load();
    m_recentMenu = file->addMenu(QStringLiteral("Recent"));
    m_recentMenu->setObjectName(QStringLiteral("Recent"));
    // Another window may have opened albums since: the list is read again.
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] {
        m_recent->Load();
        RebuildRecentMenu();
    });
    RebuildRecentMenu();
}

void CManiDialog::RebuildRecentMenu()
{
    m_recentMenu->clear();
    m_recentShown = m_recent->Albums();
    for (int i = 0; i < m_recentShown.size() && kFirstRecentCommand + i <= kLastRecentCommand; ++i) {
        const QString &path = m_recentShown[i];
        const QString text = QStringLiteral("&%1 %2 (%3)")
                                 .arg(i + 1)
                                 .arg(QFileInfo(path).completeBaseName(), QDir::toNativeSeparators(path));
        QAction *action = m_recentMenu->addAction(text);
        const int id = kFirstRecentCommand + i;
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    if (m_recentShown.isEmpty())
        m_recentMenu->addAction(QStringLiteral("No recent albums"))->setEnabled(false);
}

void CManiDialog::NoteRecentAlbum(const QString &projectFile)
{
    if (!m_recent || projectFile.isEmpty())
        return;
    // A settings folder that takes no file costs the list, nothing else.
    m_recent->Add(projectFile);
    RebuildRecentMenu();
}

void CManiDialog::OnRecentAlbum(int id)
{
    const int index = id - kFirstRecentCommand;
    if (!m_project || index < 0 || index >= m_recentShown.size())
        return;
    const QString path = m_recentShown[index];
    if (!CKestrineProject::IsProjectFile(path)) {
        m_recent->Remove(path);
        RebuildRecentMenu();
        ShowMessage(QStringLiteral("The album %1 is not there any more; it was taken off the Recent list.")
                        .arg(QDir::toNativeSeparators(path)),
                    PromptButtons::Ok, PromptIcon::Information);
        return;
    }
    if (!OpenProject(path))
        ShowOpenFailed(QStringLiteral("Open project failed"));
}

void CManiDialog::OnFileClose()
{
    if (!m_project || !m_project->IsOpen() || IsImporting() || m_busy.load())
        return;
    // Saved first, as Exit and Open do. When that fails (the failure is
    // told) an album with unsaved changes stays open, so nothing is lost;
    // one without (on a write-protected disk, say) closes all the same.
    SaveCanvasSnapshot();
    const bool saved = SaveProject(true);
    if (m_project->IsModified())
        return;
    m_history->Reset(saved);
    if (m_recovery)
        m_recovery->Discard();
    m_projectLock->Release();
    m_project->Close();
    ShowNoProject();
    ShowCanvasToolbar(false);
}

void CManiDialog::OnFileSaveAs()
{
    if (!m_project || !m_project->IsOpen() || IsImporting() || m_busy.load())
        return;
    QString chosen;
    if (m_choosers.saveAsFile) {
        chosen = m_choosers.saveAsFile(this);
    } else {
        // Beside the album by default; the folder checks are ours, so the
        // dialog asks nothing about files that exist.
        QDir beside(m_project->ProjectFolder());
        beside.cdUp();
        chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), beside.absolutePath(),
                                              QStringLiteral("Pagora File (*.kst)"), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    }
    if (chosen.isEmpty())
        return;
    CAlbumSaveAs saveAs(*m_project);
    if (!saveAs.SetTarget(chosen)) {
        ShowMessage(saveAs.ErrorString());
        return;
    }

    bool written = false;
    {
        QProgressDialog progress(QStringLiteral("Saving the album to %1...")
                                     .arg(QDir::toNativeSeparators(saveAs.Folder())),
                                 QStringLiteral("Cancel"), 0, 0, this);
        progress.setWindowTitle(QStringLiteral("Pagora"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(kSaveAsProgressAfterMs);
        progress.setAutoClose(false);
        written = saveAs.Write(*m_photoList, m_pageList->Pages(), [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            return !progress.wasCanceled();
        });
    }
    if (!written) {
        // Cancelled (nothing to say) or failed: the album stays as it is,
        // unsaved changes and all.
        if (!saveAs.ErrorString().isEmpty())
            ShowMessage(QStringLiteral("Save As failed\n") + saveAs.ErrorString());
        return;
    }

    // The window goes on in the new album. The one it came from is left as
    // it was last saved: its recovery copy goes, and files its steps kept
    // for undo go back where its project file expects them.
    if (m_recovery)
        m_recovery->Discard();
    m_history->Reset(false);
    m_projectLock->Release();
    m_project->Close();
    ShowNoProject();
    ShowCanvasToolbar(false);
    if (!OpenProject(saveAs.ProjectFile()))
        ShowOpenFailed(QStringLiteral("Open project failed"));
}
