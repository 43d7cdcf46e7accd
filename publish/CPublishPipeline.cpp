#include "publish/CPublishPipeline.h"

#include <stdlib.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

#include "app/CKestrineProject.h"
#include "app/base/IUserPrompt.h"
#include "publish/CPublish.h"
#include "publish/CPublishWorker.h"
#include "publish/IPageExporter.h"
#include "publish/IResultOpener.h"
#include "publish/ITaskRunner.h"
#include "publish/PackExe.h"
#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"

namespace {

const QString kPublishFailed = QStringLiteral("Publish failed!");

} // namespace

CPublishPipeline::CPublishPipeline(const CKestrineProject &project, IPageExporter &pages,
                                   ITaskRunner &runner, IResultOpener &opener)
    : m_project(project)
    , m_pages(pages)
    , m_runner(runner)
    , m_opener(opener)
{
}

QString CPublishPipeline::NewStagingFolder(const QString &temp)
{
    const QUuid uuid = QUuid::createUuid();
    if (!uuid.isNull())
        return temp + uuid.toString(QUuid::WithoutBraces) + QLatin1Char('/');
    const qint64 tick = QDateTime::currentMSecsSinceEpoch() % 1024;
    return temp + QStringLiteral("filp-x-y-z-temp-%1/").arg(tick);
}

QString CPublishPipeline::NewTemporaryArchive(const QString &temp)
{
    // mkstemps makes the name unique and the file ours (0600, never an
    // existing file or link).
    QByteArray pattern = QFile::encodeName(temp) + "fliXXXXXX.tmp";
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return QString();
    ::close(fd);
    return QFile::decodeName(pattern);
}

PublishOutcome CPublishPipeline::Publish(const PublishSettings &settings)
{
    PublishOutcome outcome;
    if (!m_project.IsOpen()) {
        outcome.error = QStringLiteral("no project is open");
        return outcome;
    }

    const QString location = PublishFolderOf(settings, m_project);
    if (location.isEmpty()) {
        outcome.error = QStringLiteral("no publish location is set");
        ShowMessage(kPublishFailed);
        return outcome;
    }

    switch (settings.type) {
    case PublishType::Html:
        PublishHtml(location, settings, outcome);
        break;
    case PublishType::Exe:
        PublishExe(location, settings, outcome);
        break;
    case PublishType::Plain:
        PublishPlain(location, settings, outcome);
        break;
    }

    if (!outcome.rendered)
        ShowMessage(kPublishFailed);
    if (outcome.complete)
        outcome.error.clear();
    return outcome;
}

bool CPublishPipeline::RenderTo(const QString &folder, const PublishSettings &settings,
                                PublishOutcome &outcome)
{
    CPublishWorker worker(&m_pages, PageOutput{folder, PageFormatOf(settings)});
    TaskProgress record;
    m_runner.RunTask(worker, record);
    outcome.rendered = record.finished && !record.cancelRequested;
    const int failedPages = worker.FailedPages();

    const int pages = m_pages.PageCount();
    if (record.cancelRequested)
        outcome.error = QStringLiteral("publishing was cancelled");
    else if (!record.finished)
        outcome.error = QStringLiteral("the pages could not be rendered");
    else if (pages == 0)
        outcome.error = QStringLiteral("the project has no pages");
    else if (failedPages > 0)
        outcome.error = QStringLiteral("%1 of %2 pages could not be written to %3Images/")
                            .arg(failedPages)
                            .arg(pages)
                            .arg(folder);
    return outcome.rendered;
}

QString CPublishPipeline::PagesNotWritten(const PublishOutcome &outcome) const
{
    // After a finished rendering an error can only be an empty album, which
    // is no failure of the disk, or pages that could not be written.
    return outcome.rendered && m_pages.PageCount() > 0 ? outcome.error : QString();
}

int CPublishPipeline::WriteViewerFiles(const QString &folder, const PublishSettings &settings,
                                       QString &error)
{
    CPublish publish;
    publish.logo = settings.title.isEmpty() ? QStringLiteral("[null]") : settings.title;
    publish.backgroundSound = settings.backgroundSound;
    if (!m_libraryPath.isEmpty())
        publish.SetLibraryPath(m_libraryPath);

    const QSize pageSize(m_project.PageWidth(), m_project.PageHeight());
    if (!publish.WriteSettings(m_pages.PageCount(), pageSize, folder + QStringLiteral("main.swf"),
                               ToViewerColour(settings.backColour),
                               folder + QStringLiteral("Images"))) {
        if (error.isEmpty())
            error = QStringLiteral("setting.xml could not be written to %1").arg(folder);
        return -2;
    }
    if (publish.MakeViewerFiles() == -1) {
        if (error.isEmpty())
            error = publish.LibraryError();
        return -1;
    }
    // The library has already told the user about a page it could not write;
    // what matters here is that the book can be opened.
    for (const char *name : {"index.html", "book.html"}) {
        if (!IsExistingFile(folder + QLatin1String(name))) {
            if (error.isEmpty())
                error = QStringLiteral("the viewer library did not write %1%2")
                            .arg(folder, QLatin1String(name));
            return 0;
        }
    }
    return 0;
}

void CPublishPipeline::PublishHtml(const QString &location, const PublishSettings &settings,
                                   PublishOutcome &outcome)
{
    const QString out = location + QStringLiteral("HTML/");
    if (!RenderTo(out, settings, outcome))
        return;
    const QString pagesError = PagesNotWritten(outcome);

    const int result = WriteViewerFiles(out, settings, outcome.error);
    if (result == -2)
        ShowMessage(kPublishFailed);
    else if (result == -1)
        // A library that could not be called reports nothing itself: without
        // this the user would be left with images and no book.
        ShowMessage(kPublishFailed + QLatin1Char('\n') + outcome.error);
    else if (!pagesError.isEmpty())
        ShowMessage(kPublishFailed + QLatin1Char('\n') + pagesError);
    outcome.product = out + QStringLiteral("book.html");
    outcome.complete = result == 0 && outcome.error.isEmpty();
    // The modern viewer opens in any browser; index.html stays for the old one.
    // Without the viewer files of this run, a book.html there is an older
    // publish's: not shown as this one.
    if (settings.autoOpen && result == 0 && IsExistingFile(outcome.product))
        m_opener.OpenResult(outcome.product, outcome.product);
}

void CPublishPipeline::PublishExe(const QString &location, const PublishSettings &settings,
                                  PublishOutcome &outcome)
{
    QString temp = m_tempFolder.isEmpty() ? QDir::tempPath() : m_tempFolder;
    EnsureTrailingSeparator(temp);
    const QString archive = NewTemporaryArchive(temp);
    const QString staging = NewStagingFolder(temp);
    DeleteFolderTree(staging);
    EnsureFolder(staging);

    bool packed = false;
    const QString exe = location + QStringLiteral("Orvane.exe");
    if (RenderTo(staging, settings, outcome)) {
        if (!PagesNotWritten(outcome).isEmpty()) {
            // A book with pages missing is not packed over the last good one.
        } else if (archive.isEmpty()) {
            outcome.error = QStringLiteral("no temporary file could be made in %1").arg(temp);
        } else if (WriteViewerFiles(staging, settings, outcome.error) == 0) {
            packed = PackExe(staging, archive, location);
            if (!packed)
                outcome.error = QStringLiteral("%1 could not be made").arg(exe);
        }
    }

    DeleteFolderTree(staging);
    if (!archive.isEmpty())
        QFile::remove(archive);

    if (packed) {
        outcome.product = exe;
        outcome.complete = outcome.error.isEmpty();
        m_opener.OpenResult(location, exe);
    } else if (outcome.rendered) {
        // Rendering went through but no viewer program came out of it: say so
        // rather than leave the user looking for a file that is not there.
        ShowMessage(kPublishFailed + QLatin1Char('\n') + outcome.error);
    }
}

void CPublishPipeline::PublishPlain(const QString &location, const PublishSettings &settings,
                                    PublishOutcome &outcome)
{
    const QString out = location + QStringLiteral("Plain/");
    if (!RenderTo(out, settings, outcome))
        return;
    if (const QString error = PagesNotWritten(outcome); !error.isEmpty())
        ShowMessage(kPublishFailed + QLatin1Char('\n') + error);
    outcome.product = out + QStringLiteral("Images/");
    outcome.complete = outcome.error.isEmpty();
    if (settings.autoOpen && IsExistingFolder(outcome.product))
        m_opener.OpenResult(outcome.product, outcome.product);
}
