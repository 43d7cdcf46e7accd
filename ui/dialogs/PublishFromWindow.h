#pragma once

// The window's Publish command: the "Publish Setting" sheet, then the
// publish pipeline (publish/CPublishPipeline.h) over the album's pages in
// page-list order, rendering under the progress dialog and opening the
// result on the desktop. Failures are told by the pipeline ("Publish
// failed!"). Nothing happens without an open project.
//
// Tests replace the desktop opener, the viewer library and the temporary
// folder with SetWindowPublishSeams.

#include "publish/CPublishPipeline.h"

class CKestrineProject;
class CPageCollection;
class IResultOpener;
class QWidget;

// The sheet and, on OK, the publish. Returns what the run produced (an
// empty outcome when the sheet was cancelled or no project is open).
PublishOutcome PublishFromWindow(QWidget *owner, CKestrineProject &project,
                                 const CPageCollection &pages);

// Runs the publish with settings chosen already (the part after the sheet),
// storing its location and page format in the project first.
PublishOutcome RunWindowPublish(QWidget *owner, CKestrineProject &project,
                                const CPageCollection &pages, const PublishSettings &settings);

// What a test replaces: where finished publishes are shown (not owned;
// none: the desktop), the viewer library (empty: beside the program) and
// the temporary folder of the EXE branch (empty: the system's).
struct WindowPublishSeams {
    IResultOpener *opener = nullptr;
    QString libraryPath;
    QString tempFolder;
};
void SetWindowPublishSeams(const WindowPublishSeams &seams);
