// The main window making pages from photos in one go: a new album from a
// folder of photos, laid out page by page on the layouts that fit them
// (page/AlbumFill.h).

#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/base/IUserPrompt.h"
#include "page/AlbumFill.h"
#include "page/CAlbumHistory.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/lists/CPhotoImporter.h"
#include "ui/main/CManiDialog.h"

namespace {

const char *const kNoPhotosInFolder = "There are no photos Pagora can read in %1.";
const char *const kNewAlbumStep = "New Album from Folder";

} // namespace

void CManiDialog::OnNewAlbumFromFolder()
{
    if (!m_project || IsImporting())
        return;
    const QString folder = m_choosers.albumPhotosFolder
                               ? m_choosers.albumPhotosFolder(this)
                               : QFileDialog::getExistingDirectory(this, QStringLiteral("New album from folder"));
    if (folder.isEmpty())
        return;
    QStringList photos;
    {
        // Reading every photo's capture time takes a moment on a big folder.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        photos = AlbumFill::PhotosInFolder(folder);
        QApplication::restoreOverrideCursor();
    }
    if (photos.isEmpty()) {
        ShowMessage(QString::fromLatin1(kNoPhotosInFolder).arg(QDir::toNativeSeparators(folder)),
                    PromptButtons::Ok, PromptIcon::Information);
        return;
    }
    if (!StartNewProject())
        return;

    // The photos and the pages made of them are one step: it stays open
    // while the photos come in and closes when the pages are laid out.
    m_history->Begin();
    auto *importer = new CPhotoImporter(m_photoList, m_project, photos);
    importer->SetRecordsStep(false);
    importer->SetImportsAsNew(true);
    m_importer = importer;
    connect(importer, &CPhotoImporter::finished, this, [this, importer] {
        ApplyAutoPageSize();
        const int made = FillPagesWith(importer->AddedInOrder());
        m_history->End(QString::fromLatin1(kNewAlbumStep));
        if (made > 0)
            m_pageList->SetCurSel(0);
        m_canvas->SetCurrentPage(m_pageList->GetSelectedPage());
        m_project->SetModified();
        UpdateTitle();
        OnPageChanged();
    });
    importer->Start(this);
}

void CManiDialog::OnFillPages()
{
    if (!m_project || !m_project->IsOpen() || m_photoList->GetCount() == 0)
        return;
    // Several selected: those; otherwise the whole list, as "fill the album".
    QStringList photos = m_photoList->SelectedPhotos();
    if (photos.size() < 2) {
        photos.clear();
        for (int i = 0; i < m_photoList->GetCount(); ++i)
            photos.append(m_photoList->PhotoAt(i));
    }
    const int made = FillPagesWith(photos);
    if (made > 0) {
        m_pageList->SetCurSel(m_pageList->GetCount() - made);
        m_canvas->SetCurrentPage(m_pageList->GetSelectedPage());
        ShowCanvasToolbar(true);
    }
    OnPageChanged();
}

int CManiDialog::FillPagesWith(const QStringList &photos)
{
    if (!m_project || !m_project->IsOpen() || photos.isEmpty())
        return 0;
    // The page list makes a page from the last specified layout; each
    // planned page names its own, and the user's choice comes back after.
    CLayout *const userLayout = LastSpecifiedLayout();
    const CPagePlacement placement{QSize(m_project->PageWidth(), m_project->PageHeight()),
                                   m_project->FrameSize(), m_project->PanelMargin()};
    const QList<CPageItem *> made =
        AlbumFill::AddPages(photos, placement, [this](const CLayout &layout) -> CPageItem * {
            SetLastSpecifiedLayout(const_cast<CLayout *>(&layout));
            const QString key = m_project->NewPagePath();
            if (m_pageList->AddItem(key) < 0)
                return nullptr;
            return m_pageList->Pages().Find(key);
        });
    SetLastSpecifiedLayout(userLayout);
    for (CPageItem *page : made)
        m_pageList->RefreshPage(page->Path());
    return int(made.size());
}
