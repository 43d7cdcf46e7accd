#include "ui/dialogs/PublishFromWindow.h"

#include "app/CKestrineProject.h"
#include "page/CPageCollection.h"
#include "page/CPageRenderer.h"
#include "publish/CRendererPageExporter.h"
#include "ui/dialogs/CDesktopResultOpener.h"
#include "ui/dialogs/CPropertySheet.h"
#include "ui/dialogs/CPublishPage.h"
#include "ui/dialogs/CWaitDialogRunner.h"

namespace {

WindowPublishSeams theSeams;

} // namespace

void SetWindowPublishSeams(const WindowPublishSeams &seams)
{
    theSeams = seams;
}

PublishOutcome RunWindowPublish(QWidget *owner, CKestrineProject &project,
                                const CPageCollection &pages, const PublishSettings &settings)
{
    // The choices of the run are the user's publish settings of the project
    // (saved with it); the run itself only reads the project.
    if (project.IsOpen())
        StorePublishChoice(project, settings);
    // The page order is taken here, on the interface thread.
    CRendererPageExporter exporter(pages);
    CWaitDialogRunner runner(owner);
    CDesktopResultOpener desktop;
    CPublishPipeline pipeline(project, exporter, runner, theSeams.opener ? *theSeams.opener : desktop);
    if (!theSeams.libraryPath.isEmpty())
        pipeline.SetLibraryPath(theSeams.libraryPath);
    if (!theSeams.tempFolder.isEmpty())
        pipeline.SetTempFolder(theSeams.tempFolder);
    // The workers read the pages while the progress dialog runs the event
    // loop: nothing there may change them (a resized canvas would rescale
    // the notes a worker is copying), and the window is drawn anew after.
    struct PagesInUse {
        QWidget *window;
        PagesInUse(QWidget *w) : window(w) { CPageRenderer::SetPagesInUse(true); }
        ~PagesInUse()
        {
            CPageRenderer::SetPagesInUse(false);
            if (window)
                window->update();
        }
    } inUse(owner);
    return pipeline.Publish(settings);
}

PublishOutcome PublishFromWindow(QWidget *owner, CKestrineProject &project,
                                 const CPageCollection &pages)
{
    if (!project.IsOpen())
        return {};
    CPropertySheet sheet(QStringLiteral("Publish Setting"), owner);
    auto *page = new CPublishPage(&project);
    sheet.AddPage(page);
    if (sheet.exec() != QDialog::Accepted)
        return {};
    return RunWindowPublish(owner, project, pages, page->Settings());
}
