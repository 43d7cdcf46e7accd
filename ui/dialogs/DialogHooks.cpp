/*
 * Stores callbacks in the main window and in the text note class, so that those can open dialogs
 * they do not know. Nothing opens during installation; each callback runs its dialog with the
 * parent and objects passed at the time of the command.
 */
#include "ui/dialogs/DialogHooks.h"

#include <QApplication>

#include "app/CKestrineProject.h"
#include "page/CPageItem.h"
#include "page/CWText.h"
#include "ui/dialogs/CImageEditorPage.h"
#include "ui/dialogs/CNewProjectDialog.h"
#include "ui/dialogs/CPageText.h"
#include "ui/dialogs/CProjectPropertiesDialog.h"
#include "ui/dialogs/PublishFromWindow.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"

void InstallTextSheet()
{
    // The active window is looked up when the sheet opens, since the editor receives no parent.
    CWText::SetPropertiesEditor([](CWTextProperties &values) {
        return CPageText::RunSheet(QApplication::activeWindow(), values);
    });
}

void InstallWindowDialogs(CManiDialog &window)
{
    window.FileChoosers().newProject = [](QWidget *parent, CKestrineProject &project) {
        return CNewProjectDialog::Run(parent, project);
    };
    // Taken by reference: the assignments below must reach the window's own set, not a copy.
    CManiDialog::Sheets &sheets = window.PropertySheets();
    sheets.projectProperties = [](QWidget *parent, CKestrineProject &project) {
        return CProjectPropertiesDialog::RunSheet(parent, project);
    };
    sheets.imageSettings = [](QWidget *parent, CPageItem &page, CPhotoPanel &) {
        // The editor adjusts the page's selected panel, the one handed here.
        return CImageEditorPage::RunSheet(parent, page);
    };
    sheets.publish = [](QWidget *parent, CKestrineProject &project, CPageListBox &pages) {
        PublishFromWindow(parent, project, pages.Pages());
    };
    InstallTextSheet();
}
