#pragma once

// One publish run of the open album: renders every page on a worker thread
// while a progress view polls it, then, back on the calling thread, writes
// the viewer files and lays the output out as one of four types:
//
//   HTML   <location>HTML/  Images/n.jpg, setting.xml, main.swf, index.html,
//                          the browser viewer (book.html) and the music copy
//   EXE    <location>Orvane.exe, the Windows viewer with the book packed in
//   PLAIN  <location>Plain/Images/n.<ext>
//   PDF    <location>PDF/<project name>.pdf, one page per album page, for
//          printing (publish/CPdfBook.h)
//
// The output folder and page format are handed to the page exporter as
// values; a run reads the project (its page size, and its publish location
// when the settings name none) and never changes it.
// An EXE publish assembles the book in a staging folder in the temporary
// folder and packs it through a temporary archive; both are removed whatever
// happens, and what a killed run left is removed by a later one.
//
// A run holds its output folder (COutputLock): a second run on the same
// folder at the same time is refused. Every output file is written as a
// new file (CNewFile), so links placed in the output are replaced, never
// written through, and a file this run did not write is a failed publish.
//
// The window drives it with its progress dialog and the desktop opener; the
// command line with a progress line on the terminal. Nothing here opens a
// window: messages go through ShowMessage().

#include <QString>

#include "publish/PublishSettings.h"

class CKestrineProject;
class CPdfBook;
class IPageExporter;
class IResultOpener;
class ITaskRunner;

// What a run produced.
struct PublishOutcome {
    bool rendered = false; // every page went through the worker without cancel
    bool complete = false; // the whole output is on disk
    QString product;       // book.html, Orvane.exe, the Images folder or the PDF
    QString error;         // why the output is not complete; empty when it is
};

class CPublishPipeline {
public:
    CPublishPipeline(const CKestrineProject &project, IPageExporter &pages, ITaskRunner &runner,
                     IResultOpener &opener);

    // Runs the whole publish. Shows "Publish failed!" where a user must be told.
    PublishOutcome Publish(const PublishSettings &settings);

    // The viewer library; CPublish::DefaultLibraryPath() unless set.
    void SetLibraryPath(const QString &path) { m_libraryPath = path; }
    // Where the EXE branch stages its files; QDir::tempPath() unless set.
    void SetTempFolder(const QString &folder) { m_tempFolder = folder; }

    // The name of the staging folder and its archive, in temp (which ends
    // with '/'), each carrying this process's id. The archive file is
    // created empty; empty on failure.
    static QString NewStagingFolder(const QString &temp);
    static QString NewTemporaryArchive(const QString &temp);
    // Removes the staging folders and archives in temp that a run killed
    // midway left: of this user, made by a process that has ended, and not
    // changed for minimumAgeSeconds.
    static void RemoveAbandonedTemporaries(const QString &temp, int minimumAgeSeconds = 300);
    // Removes from the images folder the page images (n.<ext> of the formats
    // a page is written in) that a book of pageCount pages in format has
    // not: higher numbers, other formats. Never follows a link.
    static void RemoveStalePages(const QString &images, int pageCount, int format);

private:
    // Renders every page below folder in the run's page format, or into
    // pdf when one is given.
    bool RenderTo(const QString &folder, const PublishSettings &settings, PublishOutcome &outcome,
                  CPdfBook *pdf = nullptr);
    // Why pages of a finished rendering are missing (a full or read-only
    // disk), or empty when every page was written.
    QString PagesNotWritten(const PublishOutcome &outcome) const;
    // Writes setting.xml and the viewer files into folder; 0 on success, -1
    // when the library could not be called, -2 when setting.xml failed, -3
    // when a file of the viewer or the music was not written by this call.
    int WriteViewerFiles(const QString &folder, const PublishSettings &settings,
                         QString &error);
    void PublishHtml(const QString &location, const PublishSettings &settings,
                     PublishOutcome &outcome);
    void PublishExe(const QString &location, const PublishSettings &settings,
                    PublishOutcome &outcome);
    void PublishPlain(const QString &location, const PublishSettings &settings,
                      PublishOutcome &outcome);
    // False when the PDF could not even be started; the user was told why.
    bool PublishPdf(const QString &location, const PublishSettings &settings,
                    PublishOutcome &outcome);

    const CKestrineProject &m_project;
    IPageExporter &m_pages;
    ITaskRunner &m_runner;
    IResultOpener &m_opener;
    QString m_libraryPath;
    QString m_tempFolder;
};
