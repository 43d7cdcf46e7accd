/*
 * Asks for a folder through a replaceable chooser, or Qt's directory dialog when none is set, and
 * normalises the answer.
 */
#include "ui/dialogs/FolderPicker.h"

#include <QApplication>
#include <QFileDialog>

#include "publish/files/PathHelpers.h"

namespace {

FolderChooser &Chooser()
{
    // Starts empty, which selects the file dialog.
    static FolderChooser chooser;
    return chooser;
}

} // namespace

void SetFolderChooser(FolderChooser chooser)
{
    Chooser() = std::move(chooser);
}

QString PickFolder(QWidget *owner, const QString &initialFolder)
{
    // Owned by the window the user works in, so it stays above it.
    if (!owner)
        owner = QApplication::activeWindow();
    QString folder;
    if (Chooser()) {
        folder = Chooser()(owner, initialFolder);
    } else {
        folder = QFileDialog::getExistingDirectory(owner, kPickLocationTitle, initialFolder,
                                                   QFileDialog::ShowDirsOnly);
    }
    // A cancel returns before the separator is added, so callers can test for an empty text.
    if (folder.isEmpty())
        return QString();
    EnsureTrailingSeparator(folder);
    return folder;
}
