// The main window's photo and page commands: adding, deleting and clearing
// photos and pages, the automatic page size, and the layout menu of the
// "add page with a layout" button.

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/base/IUserPrompt.h"
#include "page/CAlbumHistory.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "publish/files/FileHelpers.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/lists/CPhotoImporter.h"
#include "ui/menus/CLayoutMenu.h"
#include "ui/controls/CContainerPanel.h"
#include "ui/controls/CImageButton.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"

using namespace mainwin;

namespace {

// The folder of the last photo chosen in this run.
QString &LastPhotoFolder()
{
    static QString folder;
    return folder;
}

// The first entry lists every kind of photo the program reads, phones' HEIC
// and AVIF through the plugin shipped beside it (imageformats/heif/).
const QString kPhotoFilter = QStringLiteral(
    "All Image Files (*.jpg *.bmp *.png *.gif *.tif *.jpeg *.heic *.heif *.avif *.webp);;"
    "JPEG Files (*.jpg);;JPG Files (*.jpeg);;"
    "Bitamp Files (*.bmp);;PNG Files (*.png);;GIF Files (*.gif);;TIFF Files (*.tif);;"
    "HEIC Files (*.heic *.heif)");

} // namespace

// ---- photos ---------------------------------------------------------------------

void CManiDialog::OnAddPhotos()
{
    if (!m_project)
        return;
    QStringList files;
    if (m_choosers.photoFiles) {
        files = m_choosers.photoFiles(this, LastPhotoFolder());
    } else {
        files = QFileDialog::getOpenFileNames(this, QString(), LastPhotoFolder(), kPhotoFilter);
    }
    if (files.isEmpty())
        return;

    for (QString &file : files) {
        LastPhotoFolder() = QFileInfo(file).absolutePath();
        file.replace(QStringLiteral("//"), QStringLiteral("/"));
    }
    // Copying and thumbnailing run one photo per turn of the event loop,
    // with a progress dialog when there are many: the window keeps
    // answering while a card's worth of photos comes in.
    auto *importer = new CPhotoImporter(m_photoList, m_project, files);
    m_importer = importer;
    connect(importer, &CPhotoImporter::finished, this, &CManiDialog::ApplyAutoPageSize);
    importer->Start(this);
}

void CManiDialog::ApplyAutoPageSize()
{
    // An album made with "Auto" takes its page size from its first photos.
    if (!m_project || m_photoList->GetCount() <= 3 || !m_project->AutoPageSize())
        return;
    m_project->SetAutoPageSize(false);
    qint64 width = 0;
    qint64 height = 0;
    int read = 0;
    for (int i = 0; i < 3; ++i) {
        const QSize size = QImageReader(m_photoList->PhotoAt(i)).size();
        if (size.isValid() && !size.isEmpty()) {
            width += size.width();
            height += size.height();
            ++read;
        }
    }
    if (read > 0) {
        m_project->SetPageWidth(int(width / read));
        m_project->SetPageHeight(int(height / read));
    }
    m_project->SetModified();
    ApplyPageSettingsToPages();
}

void CManiDialog::ApplyPageSettingsToPages()
{
    const int selected = m_pageList->GetCurSel();
    m_canvasFrame->FitCanvas(m_project->PageWidth(), m_project->PageHeight());
    CPageCollection &pages = m_pageList->Pages();
    pages.RescaleWidgets(m_canvas->size());
    pages.ApplyProjectSettings(*m_project);
    pages.InvalidateItems();
    if (selected >= 0)
        m_pageList->SetCurSel(selected);
}

void CManiDialog::OnDeletePhoto()
{
    const QStringList photos = m_photoList->SelectedPhotos();
    if (photos.isEmpty())
        return;
    // One photo goes at once, as it always has; several ask first, as
    // clearing the list does.
    if (photos.size() > 1
        && ShowMessage(QStringLiteral("Confirm to remove the %1 selected photos?").arg(photos.size()),
                       PromptButtons::YesNo)
               != PromptAnswer::Yes)
        return;
    // Every selected photo goes in one step of the history (OnCommand opens
    // it already; this keeps them together for any other caller).
    CAlbumHistory::Step step(m_history.get(), StepNameOf(ID_DELETE_PHOTO));
    for (const QString &photo : photos) {
        if (m_project && m_project->IsOpen()) {
            // Only the project's own copy goes, and only when no panel shows
            // it; a path the project file named outside its Photos folder
            // (links resolved) is never deleted.
            m_project->DiscardUnusedPhoto(photo);
            m_project->SetModified();
        }
        m_photoList->RemoveAt(m_photoList->FindString(photo));
    }
    if (m_photoList->GetCount() == 0 && m_project)
        m_project->PurgeUnusedPhotos();
}

void CManiDialog::OnClearPhotos()
{
    if (m_photoList->GetCount() == 0)
        return;
    if (ShowMessage(QStringLiteral("Confirm to remove all photos?"), PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    m_photoList->RemoveAll();
    if (m_project)
        m_project->PurgeUnusedPhotos();
}

// ---- pages -----------------------------------------------------------------------

void CManiDialog::OnAddPage()
{
    if (!m_project)
        return;
    m_pageList->AddItem(m_project->NewPagePath());
    if (m_photoList->GetCount() == 0) {
        m_balloon.ShowBelow(Button(IDC_ADD_IMAGE),
                            QStringLiteral("Click here to add photos, and you can drag photo to photo panel"));
    }
    ShowCanvasToolbar(true);
    OnPageChanged();
}

void CManiDialog::OnAddPageWithLayout()
{
    CImageButton *button = Button(IDC_ADD_PAGE_LAYOUT);
    const QPoint where = button->mapToGlobal(QPoint(0, button->height()));
    // The menu marks the current page's layout.
    CPageItem *page = CurrentPage();
    const int chosen = ShowLayoutMenu(page ? &page->Layout() : nullptr, where, this);
    ShowCanvasToolbar(true);
    OnPageChanged();
    if (chosen != 0)
        OnCommand(chosen);
}

void CManiDialog::OnLayoutCommand(int id)
{
    if (CLayout *layout = LayoutFromMenuId(id)) {
        SetLastSpecifiedLayout(layout);
        OnAddPage();
    }
}

void CManiDialog::OnDeletePage()
{
    const int selected = m_pageList->GetCurSel();
    if (selected < 0)
        return;
    if (m_project && m_project->IsOpen()) {
        // The entry's text is the page's snapshot path.
        const QString snapshot = m_pageList->GetText(selected);
        m_project->DiscardPageSnapshot(snapshot);
        m_project->SetModified();
    }
    m_pageList->RemoveAt(selected);
    m_canvas->SetCurrentPage(m_pageList->GetSelectedPage());
    if (m_pageList->GetCount() == 0)
        ShowPagesGone();
    OnPageChanged();
}

void CManiDialog::OnClearPages()
{
    if (m_pageList->GetCount() == 0)
        return;
    if (ShowMessage(QStringLiteral("Confirm to remove all pages?"), PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    m_pageList->RemoveAllPages(true);
    ShowPagesGone();
    OnPageChanged();
}

void CManiDialog::UpdatePhotoBadges()
{
    QHash<QString, int> uses;
    for (CPageItem *page : m_pageList->Pages().PagesInListOrder()) {
        for (const QString &photo : page->PhotoPaths()) {
            if (!photo.isEmpty())
                ++uses[photo];
        }
    }
    m_photoList->SetPanelUses(uses);
}

void CManiDialog::ShowPagesGone()
{
    // Leftover snapshots of deleted pages go with the last page.
    if (m_project && m_project->IsOpen()) {
        m_project->PurgePageSnapshots();
        m_project->SetModified();
    }
    m_canvas->SetCurrentPage(nullptr);
    ShowCanvasToolbar(false);
}
