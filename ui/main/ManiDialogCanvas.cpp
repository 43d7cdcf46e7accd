// The main window around the canvas: the canvas toolbar and the
// page-changed notification, the current page, the canvas commands
// (rotate, text note), the View menu's canvas zoom, the start hint and the
// About box.

#include <QMenu>
#include <QMenuBar>

#include "app/CKestrineProject.h"
#include "page/CAlbumHistory.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/controls/CContainerPanel.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/controls/CDUIToolbar.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"
#include "ui/splash/CAboutDlg.h"

using namespace mainwin;

CPageItem *CManiDialog::CurrentPage() const
{
    return m_pageList ? m_pageList->GetSelectedPage() : nullptr;
}

CPhotoPanel *CManiDialog::SelectedPanel() const
{
    CPageItem *page = CurrentPage();
    return page ? page->SelectedPanel() : nullptr;
}

void CManiDialog::ShowCanvasToolbar(bool show)
{
    m_canvasToolbar->setVisible(show);
}

void CManiDialog::CreateViewMenu()
{
    // The zoom keys work wherever the focus is in the window, as the Edit
    // menu's do.
    QMenu *view = m_menuBar->addMenu(QStringLiteral("View"));
    const struct {
        const char *text;
        QList<QKeySequence> keys;
        void (CContainerPanel::*zoom)();
    } items[] = {
        {"Zoom In", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         &CContainerPanel::ZoomIn},
        {"Zoom Out", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &CContainerPanel::ZoomOut},
        {"Fit Page", {QKeySequence(Qt::CTRL | Qt::Key_0)}, &CContainerPanel::ZoomToFit},
    };
    for (const auto &item : items) {
        QAction *action = view->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.text));
        action->setShortcuts(item.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, zoom = item.zoom] {
            if (m_canvasFrame)
                (m_canvasFrame->*zoom)();
        });
        addAction(action);
    }
}

void CManiDialog::OnPageSelectionChanged()
{
    CPageItem *page = CurrentPage();
    if (m_canvas->CurrentPage() != page || !page) {
        m_canvas->SetCurrentPage(page);
        m_canvas->update();
    }
    OnPageChanged();
}

void CManiDialog::OnPageChanged()
{
    CPageItem *page = CurrentPage();
    CPhotoPanel *panel = page ? page->SelectedPanel() : nullptr;
    const bool photo = panel && panel->HasPhoto();
    m_canvasToolbar->EnableButton(ID_TB_TEXT, page != nullptr);
    for (int id : {ID_TB_ROTATE_LEFT, ID_TB_ROTATE_RIGHT, ID_TB_BRIGHTNESS})
        m_canvasToolbar->EnableButton(id, photo);
    if (panel) {
        if (photo)
            SetStatusText(QStringLiteral("press Alt + left click to swap your photos."), kSwapHintHoldMs);
        else
            SetStatusText(QStringLiteral("Ready"));
    }
}

void CManiDialog::OnInsertText()
{
    if (CPageItem *page = CurrentPage())
        page->SetInsertion(true, CPageItem::kInsertText);
}

void CManiDialog::OnRotateLeft()
{
    CPageItem *page = CurrentPage();
    if (CPhotoPanel *panel = SelectedPanel()) {
        // The photo file itself turns: its bytes are kept for undo. A photo
        // from outside the project is copied in first, and the copy turns.
        m_history->KeepFile(m_project ? panel->PrepareTurn(*m_project) : QString());
        panel->RotatePhotoFile(*page, false);
    }
}

void CManiDialog::OnRotateRight()
{
    CPageItem *page = CurrentPage();
    if (CPhotoPanel *panel = SelectedPanel()) {
        m_history->KeepFile(m_project ? panel->PrepareTurn(*m_project) : QString());
        panel->RotatePhotoFile(*page, true);
    }
}

void CManiDialog::OnUndo()
{
    // Not while photos are still coming in: the import is a step of its
    // own once it is done.
    if (m_history && !m_busy.load() && !IsImporting() && m_history->CanUndo()) {
        m_history->Undo();
        AfterHistoryMove();
    }
}

void CManiDialog::OnRedo()
{
    if (m_history && !m_busy.load() && !IsImporting() && m_history->CanRedo()) {
        m_history->Redo();
        AfterHistoryMove();
    }
}

void CManiDialog::AfterHistoryMove()
{
    m_canvasFrame->FitCanvas(m_project->PageWidth(), m_project->PageHeight());
    m_canvas->update();
    m_photoList->update();
    m_pageList->update();
    ShowCanvasToolbar(m_pageList->GetCount() > 0);
    UpdateTitle();
    OnPageChanged();
}

void CManiDialog::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CManiDialog::ShowStartHint()
{
    if (m_busy.load())
        return;
    QRect button;
    if (!m_mainToolbar->GetNewButtonRect(button))
        return;
    const QPoint point(button.left() + 15, button.top() + button.height() - 10);
    m_balloon.ShowAt(m_mainToolbar->mapToGlobal(point), QStringLiteral("Click here to start"));
}
