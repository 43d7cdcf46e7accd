// The main window's project commands: New, Open (on a worker thread under
// the wait dialog), Save and Exit.

#include <exception>
#include <thread>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QThread>

#include "app/CKestrineProject.h"
#include "app/CProjectFileReader.h"
#include "app/PhotoRelink.h"
#include "app/base/IUserPrompt.h"
#include "page/CAlbumHistory.h"
#include "page/CBitmapHolder.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/controls/CContainerPanel.h"
#include "ui/controls/CImageButton.h"
#include "ui/dialogs/CNewProjectDialog.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/CRecoveryKeeper.h"
#include "ui/main/CWaitableDialog.h"
#include "ui/main/MainCommandIds.h"
#include "app/base/ThreadHandOff.h"

namespace {

// The lists as the project file reader sees them on the worker thread:
// every addition is handed to the user-interface thread, which owns the
// widgets, and the worker waits until it is done there.
class CQueuedPhotoList final : public IPhotoList {
public:
    CQueuedPhotoList(IPhotoList &target, std::function<void(const std::function<void()> &)> run)
        : m_target(target), m_run(std::move(run)) {}
    int PhotoCount() const override
    {
        int count = 0;
        m_run([&] { count = m_target.PhotoCount(); });
        return count;
    }
    QString PhotoAt(int index) const override
    {
        QString path;
        m_run([&] { path = m_target.PhotoAt(index); });
        return path;
    }
    void AddPhoto(const QString &path) override
    {
        AddPhotos(QStringList{path});
    }
    void SetPhotos(const QStringList &paths) override
    {
        m_run([&] { m_target.SetPhotos(paths); });
    }
    // One hand-over for a whole project's photos, however many.
    void AddPhotos(const QStringList &paths) override
    {
        m_added += paths;
        m_run([&] { m_target.AddPhotos(paths); });
    }
    // The photos handed over, for checks on the worker.
    const QStringList &Added() const { return m_added; }

private:
    IPhotoList &m_target;
    QStringList m_added;
    std::function<void(const std::function<void()> &)> m_run;
};

class CQueuedPageList final : public IPageList {
public:
    CQueuedPageList(IPageList &target, std::function<void(const std::function<void()> &)> run)
        : m_target(target), m_run(std::move(run)) {}
    void SaveAll(pugi::xml_node pages, const CKestrineProject &project) override
    {
        m_run([&] { m_target.SaveAll(pages, project); });
    }
    // The document stays alive: the worker waits while its pages are made.
    void LoadAll(pugi::xml_node pages, CKestrineProject &project) override
    {
        m_run([&] { m_target.LoadAll(pages, project); });
    }

private:
    IPageList &m_target;
    std::function<void(const std::function<void()> &)> m_run;
};

} // namespace

void CManiDialog::RunOnUiThread(const std::function<void()> &work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    handoff::RunBlocking(work);
}

// ---- New ------------------------------------------------------------------------

bool CManiDialog::RunNewProjectDialog()
{
    if (m_choosers.newProject)
        return m_choosers.newProject(this, *m_project);
    return CNewProjectDialog::Run(this, *m_project);
}

void CManiDialog::OnFileNew()
{
    if (!StartNewProject())
        return;
    m_balloon.ShowBelow(Button(mainwin::IDC_ADD_PAGE),
                        QStringLiteral("Click here to add page, right click page to select layout"));
    OnPageChanged();
}

bool CManiDialog::StartNewProject()
{
    if (!m_project)
        return false;
    // The open project is saved first, without asking; a failure is told
    // and New goes on.
    const bool saved = SaveProject(false) && !m_project->IsModified();
    if (!RunNewProjectDialog()) {
        // A Create that failed leaves no project open (the one that was
        // open is saved above): its pages must not stay on show, editable
        // but never saved.
        if (!m_project->IsOpen()) {
            m_history->Reset(saved);
            m_projectLock->Release();
            ShowNoProject();
        }
        return false;
    }
    m_history->Reset(saved);
    m_projectLock = std::make_unique<CProjectLock>();
    m_projectLock->Acquire(m_project->ProjectFile());
    ClearProjectViews();
    ShowProjectTitle();
    m_canvasFrame->FitCanvas(m_project->PageWidth(), m_project->PageHeight());
    return true;
}

void CManiDialog::ClearProjectViews()
{
    // The steps of the album that goes cannot be taken back any more.
    if (m_history)
        m_history->Reset(false);
    m_pageList->RemoveAllPages(false);
    m_photoList->RemoveAll();
    m_canvas->SetCurrentPage(nullptr);
    UpdatePhotoBadges();
}

void CManiDialog::ShowNoProject()
{
    ClearProjectViews();
    setWindowTitle(m_title);
    m_statusPane1->clear();
    OnPageChanged();
}

void CManiDialog::ShowProjectTitle()
{
    const QString title = m_title + QStringLiteral(" - ") + m_project->Name();
    m_statusPane1->setText(title);
    UpdateTitle();
}

void CManiDialog::UpdateTitle()
{
    if (!m_project || !m_project->IsOpen())
        return;
    QString title = m_title + QStringLiteral(" - ") + m_project->Name();
    if (m_project->IsModified())
        title += QLatin1Char('*');
    if (windowTitle() != title)
        setWindowTitle(title);
}

// ---- Open -----------------------------------------------------------------------

void CManiDialog::OnFileOpen()
{
    QString path;
    if (m_choosers.openProjectFile) {
        path = m_choosers.openProjectFile(this);
    } else {
        path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QStringLiteral("Pagora File (*.kst)"));
    }
    if (path.isEmpty())
        return;
    if (!OpenProject(path))
        ShowOpenFailed(QStringLiteral("Open project failed..."));
}

void CManiDialog::ShowOpenFailed(const QString &message)
{
    // The first line is the message people and scripts know; the reason
    // follows on the next.
    ShowMessage(m_openError.isEmpty() ? message : message + QLatin1Char('\n') + m_openError);
}

bool CManiDialog::OpenProject(const QString &path)
{
    m_openError.clear();
    m_missingAfterOpen.clear();
    if (!m_project)
        return false;
    if (!CKestrineProject::IsProjectFile(path)) {
        m_openError = CProjectFileReader::NotAProjectFile(path);
        return false;
    }
    // Another window editing the same album would undo this one's work
    // with every save, and this one its.
    if (!m_projectLock->Holds(path)) {
        auto lock = std::make_unique<CProjectLock>();
        if (!lock->Acquire(path)) {
            m_openError = QStringLiteral("%1 is open in another window of Pagora (%2).")
                              .arg(path, lock->Holder());
            return false;
        }
        m_openingLock = std::move(lock);
    }
    OfferRecovery(path);
    m_openingPath = path;
    m_busy = true;
    SetStatusText(QStringLiteral("Opening: %1 please wait while...").arg(path));

    std::thread worker([this] { OpenOnWorker(); });
    CWaitableDialog wait;
    wait.SetWorkStatus(this);
    wait.exec();
    // The dialog ends only once the worker has said it is done.
    worker.join();
    m_recoveredContent.clear();
    m_recoveredFrom.clear();

    OnPageChanged();
    m_busy = false;
    SetStatusText(QStringLiteral("Ready"));
    RequestIdle();
    // Told once the wait is over, over the album as it is shown.
    if (!m_missingAfterOpen.isEmpty())
        OfferToLocateMissingPhotos(std::exchange(m_missingAfterOpen, {}));
    return true;
}

void CManiDialog::OpenOnWorker()
{
    // Whatever happens, the wait ends.
    struct Done {
        std::atomic<bool> &busy;
        ~Done() { busy = false; }
    } done{m_busy};

    const auto onUi = [this](const std::function<void()> &work) { RunOnUiThread(work); };
    const auto fail = [&](const QString &reason) {
        onUi([this, reason] {
            m_openError = reason;
            AfterOpen(false);
        });
    };
    try {
        onUi([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
        // The file is read and checked before anything is given up: one
        // that is no project leaves the open album, both lists and the
        // album's file as they are.
        CProjectFileReader file;
        // A recovery copy the user took is read as if it were the file.
        const bool recovered =
            !m_recoveredContent.isEmpty()
            && file.ReadFrom(m_openingPath, m_recoveredContent, m_recoveredFrom);
        if (!recovered && !file.Read(m_openingPath)) {
            fail(file.ErrorString());
            return;
        }
        bool reread = false;
        onUi([&] {
            if (m_project->IsOpen()) {
                // Opening the open project again takes what this save writes.
                reread = QFileInfo(m_project->ProjectFile()).canonicalFilePath()
                         == QFileInfo(file.Path()).canonicalFilePath();
                const bool saved = SaveProject(true) && !m_project->IsModified();
                m_history->Reset(saved);
            }
        });
        if (reread && !file.Read(m_openingPath)) {
            fail(file.ErrorString());
            return;
        }
        onUi([this] { ClearProjectViews(); });
        CQueuedPhotoList photos(*m_photoList, onUi);
        CQueuedPageList pages(m_pageList->Pages(), onUi);
        const bool opened = m_project->Load(file, &pages, &photos);
        if (!opened) {
            fail(m_project->ErrorString());
            return;
        }
        // Which photos are missing is looked up here, a stat per photo, so
        // an album naming very many keeps the window answering.
        QStringList named = photos.Added();
        onUi([&] {
            for (CPageItem *page : m_pageList->Pages().PagesInListOrder())
                named += page->PhotoPaths();
        });
        QStringList missing = photorelink::MissingPhotos(named);
        onUi([&] {
            // The recovered changes are unsaved changes.
            if (recovered)
                m_project->SetModified(true);
            m_missingAfterOpen = std::move(missing);
            AfterOpen(true);
        });
    } catch (const std::exception &error) {
        fail(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        fail(QStringLiteral("%1 could not be read").arg(m_openingPath));
    }
}

void CManiDialog::AfterOpen(bool opened)
{
    QApplication::restoreOverrideCursor();
    // The album now open is the one this window holds the lock of.
    if (opened && m_openingLock)
        m_projectLock = std::move(m_openingLock);
    m_openingLock.reset();
    if (opened) {
        m_canvasFrame->FitCanvas(m_project->PageWidth(), m_project->PageHeight());
        m_photoList->update();
        m_pageList->update();
        m_canvas->update();
        // The page that was active when the project was saved is shown
        // again; a project saved without one shows its first page.
        int shown = m_pageList->GetCount() > 0 ? 0 : -1;
        for (int i = 0; i < m_pageList->GetCount(); ++i) {
            CPageItem *page = m_pageList->GetPageAt(i);
            if (page && page->IsActive()) {
                shown = i;
                break;
            }
        }
        if (shown >= 0)
            m_pageList->SetCurSel(shown);
        UpdatePhotoBadges();
        NoteRecentAlbum(m_project->ProjectFile());
        ShowProjectTitle();
        // What the file asked for and could not have (a page size out of
        // range, say).
        if (!m_project->OpenNotes().isEmpty())
            ShowMessage(m_project->OpenNotes().join(QLatin1Char('\n')));
    } else {
        ShowOpenFailed(QStringLiteral("Open project failed"));
    }
    ShowCanvasToolbar(m_pageList->GetCount() > 0);
}

// ---- Save and Exit ------------------------------------------------------------------

void CManiDialog::OnFileSave()
{
    SaveProject(true);
}

bool CManiDialog::SaveProject(bool showStatus)
{
    if (!m_project || !m_project->IsOpen())
        return true;
    if (!m_project->Save(m_photoList, &m_pageList->Pages())) {
        ShowMessage(QStringLiteral("Save failed\n") + m_project->ErrorString());
        return false;
    }
    m_history->MarkSaved();
    NoteRecentAlbum(m_project->ProjectFile());
    UpdateTitle();
    if (m_recovery)
        m_recovery->Discard();
    if (showStatus) {
        // Held through the pause, which lets painting (and idle work) run.
        SetStatusText(QStringLiteral("Save Complete"), kSaveCompletePauseMs);
        m_statusPane0->repaint();
        // A moment for the user to read it; only painting goes on meanwhile.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < kSaveCompletePauseMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                                | QEventLoop::ExcludeSocketNotifiers,
                                            kSaveCompletePauseMs - int(pause.elapsed()));
            QThread::msleep(10);
        }
    }
    return true;
}

void CManiDialog::SaveCanvasSnapshot()
{
    // The page on the canvas keeps its latest rendering in its snapshot file.
    CPageItem *page = CurrentPage();
    CBitmapHolder &cache = CPageRenderer::CanvasCache();
    // One that cannot be written is drawn anew from its photos next time,
    // rather than from an older snapshot.
    if (page && cache.IsValid() && !page->Path().isEmpty() && !page->WriteSnapshot(cache))
        page->SetUseCanvasDirectly(false);
}

void CManiDialog::OnExit()
{
    done(QDialog::Accepted);
}

void CManiDialog::done(int result)
{
    // Every way out (Exit, the close box) saves the open project first,
    // without asking.
    if (!m_exiting) {
        m_exiting = true;
        if (m_recovery)
            m_recovery->Stop();
        SaveCanvasSnapshot();
        const bool saved = SaveProject(true) && !(m_project && m_project->IsModified());
        // A project that could not be saved keeps its recovery copy, brought
        // up to date, for the next start.
        if (!saved && m_recovery)
            m_recovery->WriteNow();
        if (m_history)
            m_history->Reset(saved);
        m_projectLock->Release();
        m_balloon.Hide();
    }
    QDialog::done(result);
}
