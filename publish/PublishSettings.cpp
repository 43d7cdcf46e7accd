/*
 * Resolves the output folder, the run's own before the project's, and stores a run's choices in
 * the project.
 */
#include "publish/PublishSettings.h"

#include "app/CKestrineProject.h"
#include "publish/files/PathHelpers.h"

QString PublishFolderOf(const PublishSettings &settings, const CKestrineProject &project)
{
    QString folder = settings.location.isEmpty() ? project.PublishLocation() : settings.location;
    EnsureTrailingSeparator(folder);
    return folder;
}

void StorePublishChoice(CKestrineProject &project, const PublishSettings &settings)
{
    const QString folder = PublishFolderOf(settings, project);
    // With no folder named on either side, the project's location stays untouched.
    if (!folder.isEmpty())
        project.SetPublishLocation(folder);
    project.SetPublishImageFormat(PageFormatOf(settings));
    project.SetPublishType(int(settings.type));
    // Other types keep the resolution and bleed stored earlier.
    if (settings.type == PublishType::Pdf) {
        project.SetPublishDpi(settings.pdfDpi);
        project.SetPublishBleedMm(settings.pdfBleedMm);
    }
}
