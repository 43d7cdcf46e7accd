// The main window and the photos of an album that are not where the project
// says: one message lists them, "Locate..." looks for them in a folder the
// user picks and puts back those found. Missing photos are never dropped;
// until they are found they show as placeholders and are saved as before.

#include <utility>

#include <QApplication>
#include <QFileDialog>
#include <QHash>

#include "app/CKestrineProject.h"
#include "app/PhotoRelink.h"
#include "app/base/IUserPrompt.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"

void CManiDialog::OfferToLocateMissingPhotos(QStringList missing)
{
    while (!missing.isEmpty() && m_project && m_project->IsOpen()) {
        if (ShowMessage(photorelink::MissingPhotosText(missing), PromptButtons::LocateOk,
                        PromptIcon::Warning)
            != PromptAnswer::Locate)
            return;
        const QString folder =
            m_choosers.locatePhotosFolder
                ? m_choosers.locatePhotosFolder(this)
                : QFileDialog::getExistingDirectory(this, QStringLiteral("Locate missing photos"));
        if (folder.isEmpty())
            return;

        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QHash<QString, QString> found = photorelink::FindByFileName(missing, folder);
        QHash<QString, QString> moves;
        QStringList still;
        for (const QString &path : std::as_const(missing)) {
            const auto at = found.constFind(path);
            const QString now = at == found.cend() ? QString()
                                                   : photorelink::Relink(*m_project, path, at.value());
            if (now.isEmpty())
                still.append(path);
            else
                moves.insert(path, now);
        }
        if (!moves.isEmpty()) {
            m_photoList->RelinkPhotos(moves);
            for (CPageItem *page : m_pageList->Pages().PagesInListOrder()) {
                for (const QString &photo : page->PhotoPaths()) {
                    const auto move = moves.constFind(photo);
                    if (move != moves.cend())
                        page->RelinkPhoto(move.key(), move.value());
                }
            }
            m_pageList->Pages().InvalidateItems();
            m_canvas->update();
        }
        QApplication::restoreOverrideCursor();
        // The ones not found are listed again, for another folder.
        missing = std::move(still);
    }
}
