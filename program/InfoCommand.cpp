#include "program/InfoCommand.h"

#include <cstdio>

#include <QJsonDocument>
#include <QStringList>

#include "app/AppStartup.h"
#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "page/CPageCollection.h"
#include "page/IPageOwner.h"

int RunInfoCommand(const QStringList &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pagora info PROJECT.kst\n");
        return 2;
    }
    // The same start-up as the window, without touching the desktop's file
    // associations; it reports its own failure.
    StartupOptions options;
    options.registerFileAssociation = false;
    if (!StartApplication(options))
        return 1;

    CKestrineProject &project = CKestrineProject::Instance();
    CPlainPhotoList photos;
    // The pages load into a list without a window: no canvas, no thumbnails.
    CPlainPageOwner pageList;
    CPageCollection pages(&pageList);
    int status = 0;
    if (project.Open(&pages, args.first(), &photos)) {
        // The summary shows the values in use; what the file asked for
        // beyond them is told on stderr.
        for (const QString &note : project.OpenNotes())
            std::fprintf(stderr, "pagora info: %s\n", qUtf8Printable(note));
        QJsonObject summary = project.Summary(photos);
        pages.AddToSummary(summary);
        std::fputs(QJsonDocument(summary).toJson(QJsonDocument::Indented).constData(), stdout);
    } else {
        std::fprintf(stderr, "pagora info: %s\n", qUtf8Printable(project.ErrorString()));
        status = 1;
    }
    ShutdownApplication();
    return status;
}
