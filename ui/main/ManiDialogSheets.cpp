// The main window's commands that open a property sheet or publish: the
// project properties, the image settings of the selected photo, and
// Publish. The sheets themselves are dialogs of their own (PropertySheets).

#include "app/CKestrineProject.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"

void CManiDialog::OnProperties()
{
    if (!m_project || !m_project->IsOpen() || !m_sheets.projectProperties)
        return;
    if (m_sheets.projectProperties(this, *m_project))
        ApplyPageSettingsToPages();
}

void CManiDialog::OnImageSettings()
{
    CPageItem *page = CurrentPage();
    CPhotoPanel *panel = SelectedPanel();
    if (!page || !panel || !panel->HasPhoto() || !m_sheets.imageSettings)
        return;
    if (!m_sheets.imageSettings(this, *page, *panel)) {
        // Anything but OK leaves the photo as it was before the sheet.
        panel->ResetAdjustments();
        page->SetContentChanged(true);
        page->InvalidateCanvas(false);
    }
}

void CManiDialog::OnPublish()
{
    if (!m_project || !m_project->IsOpen() || !m_sheets.publish)
        return;
    m_sheets.publish(this, *m_project, *m_pageList);
}
