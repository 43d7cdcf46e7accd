#include "publish/CPublishPipeline.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include "app/CKestrineProject.h"
#include "app/base/IUserPrompt.h"
#include "page/CBitmapHolder.h"
#include "page/CPageRenderer.h"
#include "publish/COutputLock.h"
#include "publish/CPdfBook.h"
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

// The files the viewer library writes beside setting.xml: the movie, its
// page and the browser viewer.
constexpr const char *kViewerFiles[] = {"main.swf", "index.html", "book.html",
                                        "book.js",  "book.css",   "setting.js"};

// Which file a name stands for, to tell a file this run wrote from one an
// earlier run left: every output file is written as a new file and renamed
// over its name, so a file written now is never the one that was there.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

FileIdentity IdentityOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino};
}

// A regular file written since before was taken.
bool WrittenSince(const QString &path, const FileIdentity &before)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return !before.exists || info.st_dev != before.device || info.st_ino != before.inode;
}

// Staging folders and archives carry the id of the process that made them.
const QString kStagingPrefix = QStringLiteral("pagora-publish-");

QString WithoutTrailingSeparatorOf(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The folder of the location an output type writes into (EXE: none).
QString OutputFolderName(PublishType type)
{
    switch (type) {
    case PublishType::Html: return QStringLiteral("HTML");
    case PublishType::Plain: return QStringLiteral("Plain");
    case PublishType::Pdf: return QStringLiteral("PDF");
    case PublishType::Exe: break;
    }
    return QString();
}

bool IsProcessGone(qint64 pid)
{
    return pid > 0 && pid <= qint64(INT_MAX) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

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
    const QString prefix = temp + kStagingPrefix + QString::number(::getpid()) + QLatin1Char('-');
    const QUuid uuid = QUuid::createUuid();
    if (!uuid.isNull())
        return prefix + uuid.toString(QUuid::WithoutBraces) + QLatin1Char('/');
    const qint64 tick = QDateTime::currentMSecsSinceEpoch() % 1024;
    return prefix + QStringLiteral("filp-x-y-z-temp-%1/").arg(tick);
}

QString CPublishPipeline::NewTemporaryArchive(const QString &temp)
{
    // mkstemps makes the name unique and the file ours (0600, never an
    // existing file or link).
    QByteArray pattern = QFile::encodeName(temp) + "fli" + QByteArray::number(::getpid())
                         + "-XXXXXX.tmp";
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return QString();
    ::close(fd);
    return QFile::decodeName(pattern);
}

void CPublishPipeline::RemoveAbandonedTemporaries(const QString &temp, int minimumAgeSeconds)
{
    // Only what a run of ours left: our names, our user's, made by a process
    // that is gone, and old enough not to be one just starting in another
    // process namespace. Links are never followed.
    static const QRegularExpression staging(QStringLiteral("^pagora-publish-(\\d+)-.+$"));
    static const QRegularExpression archive(QStringLiteral("^fli(\\d+)-[A-Za-z0-9]{6}\\.tmp$"));
    const QDir dir(temp);
    const qint64 now = qint64(std::time(nullptr));
    const QStringList names = dir.entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System
                                            | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch isStaging = staging.match(name);
        const QRegularExpressionMatch isArchive = archive.match(name);
        const QRegularExpressionMatch &match = isStaging.hasMatch() ? isStaging : isArchive;
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::geteuid())
            continue;
        const bool kindMatches = isStaging.hasMatch() ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
        if (!kindMatches || now - qint64(info.st_mtime) < minimumAgeSeconds
            || !IsProcessGone(match.captured(1).toLongLong()))
            continue;
        if (isStaging.hasMatch())
            DeleteFolderTree(path);
        else
            QFile::remove(path);
    }
}

void CPublishPipeline::RemoveStalePages(const QString &images, int pageCount, int format)
{
    // Only names this program gives page images, only files and links (a
    // link goes, never what it points at), only in this very folder.
    if (IsSymbolicLink(WithoutTrailingSeparatorOf(images)))
        return;
    static const QRegularExpression page(
        QStringLiteral("^([1-9][0-9]{0,8})(\\.(bmp|gif|jpg|png|tif|tga))$"));
    const QString written = CPageRenderer::ExtensionOf(format);
    QString folder = images;
    EnsureTrailingSeparator(folder);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = page.match(name);
        if (!match.hasMatch())
            continue;
        if (match.captured(2) == written && match.captured(1).toInt() <= pageCount)
            continue;
        const QString path = folder + name;
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0
            && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            ::unlink(QFile::encodeName(path).constData());
    }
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

    // One run at a time writes into an output folder; the folder is made
    // first, as the run would make it anyway, so that it can be locked.
    EnsureFolder(location);
    COutputLock lock;
    if (!lock.TryLock(location)) {
        outcome.error = lock.ErrorString();
        ShowMessage(kPublishFailed + QLatin1Char('\n') + outcome.error);
        return outcome;
    }

    // Folders of the output that are links would have the pages written
    // wherever they point.
    if (settings.type != PublishType::Exe) {
        const QString out = location + OutputFolderName(settings.type);
        for (const QString &path : {out, out + QStringLiteral("/Images"), out + QStringLiteral("/Images/thumbs"),
                                    out + QStringLiteral("/Images/2x")}) {
            if (IsSymbolicLink(path)) {
                outcome.error = QStringLiteral("%1 is a link; publishing does not write through it").arg(path);
                ShowMessage(kPublishFailed + QLatin1Char('\n') + outcome.error);
                return outcome;
            }
        }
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
    case PublishType::Pdf:
        if (!PublishPdf(location, settings, outcome))
            return outcome; // told why already
        break;
    }

    if (!outcome.rendered)
        ShowMessage(kPublishFailed);
    if (outcome.complete)
        outcome.error.clear();
    return outcome;
}

bool CPublishPipeline::RenderTo(const QString &folder, const PublishSettings &settings,
                                PublishOutcome &outcome, CPdfBook *pdf)
{
    // The browser viewer's strip and sharp zoom have images of their own.
    const bool html = settings.type == PublishType::Html;
    CPublishWorker worker(&m_pages,
                          PageOutput{folder, PageFormatOf(settings), html, html && settings.largeImages, pdf});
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
    else if (failedPages > 0 && pdf)
        outcome.error = pdf->ErrorString().isEmpty()
                            ? QStringLiteral("%1 of %2 pages could not be written to %3")
                                  .arg(failedPages)
                                  .arg(pages)
                                  .arg(pdf->Path())
                            : pdf->ErrorString();
    else if (failedPages > 0)
        outcome.error = QStringLiteral("%1 of %2 pages could not be written to %3Images/")
                            .arg(failedPages)
                            .arg(pages)
                            .arg(folder);
    // An earlier, longer book or one in another format leaves no pages
    // behind that this one does not have.
    if (outcome.rendered && pages > 0 && !pdf) {
        RemoveStalePages(folder + QStringLiteral("Images"), pages, PageFormatOf(settings));
        if (html) {
            RemoveStalePages(folder + QStringLiteral("Images/thumbs"), pages, CBitmapHolder::kJpeg);
            RemoveStalePages(folder + QStringLiteral("Images/2x"), settings.largeImages ? pages : 0,
                             PageFormatOf(settings));
        }
    }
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
    publish.rightToLeft = settings.rightToLeft ? 1 : 0;
    if (!m_libraryPath.isEmpty())
        publish.SetLibraryPath(m_libraryPath);

    // What stands at every name of the output now, to know afterwards that
    // this run wrote each (an earlier run's files prove nothing).
    QStringList expected;
    for (const char *name : kViewerFiles)
        expected.append(folder + QLatin1String(name));
    if (IsExistingFile(settings.backgroundSound)) {
        const QString music = folder + publish.MusicName();
        if (QFileInfo(music).absoluteFilePath() != QFileInfo(settings.backgroundSound).absoluteFilePath())
            expected.append(music);
    }
    QList<FileIdentity> before;
    for (const QString &path : expected)
        before.append(IdentityOf(path));

    const QSize pageSize(m_project.PageWidth(), m_project.PageHeight());
    if (!publish.WriteSettings(m_pages.PageCount(), pageSize, folder + QStringLiteral("main.swf"),
                               ToViewerColour(settings.backColour),
                               folder + QStringLiteral("Images"))) {
        if (error.isEmpty()) {
            error = QStringLiteral("setting.xml could not be written to %1").arg(folder);
            if (!publish.SettingsError().isEmpty())
                error += QStringLiteral(": ") + publish.SettingsError();
        }
        return -2;
    }
    if (publish.MakeViewerFiles() == -1) {
        if (error.isEmpty())
            error = publish.LibraryError();
        return -1;
    }
    // The library has already told the user about a file it could not
    // write; any file of the book missing makes the run a failed one.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (!WrittenSince(expected[i], before[i])) {
            if (error.isEmpty())
                error = QStringLiteral("%1 could not be written").arg(expected[i]);
            return -3;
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
    else if (!pagesError.isEmpty() || result == -3)
        // Pages or files of the book missing.
        ShowMessage(kPublishFailed + QLatin1Char('\n') + outcome.error);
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
    RemoveAbandonedTemporaries(temp);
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

bool CPublishPipeline::PublishPdf(const QString &location, const PublishSettings &settings,
                                  PublishOutcome &outcome)
{
    const QString out = location + QStringLiteral("PDF/");
    // The project's name is its file's name up to the first '.': never a
    // path of its own.
    const QString name = m_project.Name().isEmpty() ? QStringLiteral("Album") : m_project.Name();
    const QString path = out + name + QStringLiteral(".pdf");
    CPdfBook::Options options;
    options.dpi = settings.pdfDpi;
    options.bleedMm = settings.pdfBleedMm;
    options.title = m_project.Name();
    CPdfBook book(path, options);
    if (!EnsureFolder(out) || IsExistingFolder(path) || !book.Open()) {
        outcome.error = book.ErrorString().isEmpty() ? QStringLiteral("%1 could not be written").arg(path)
                                                     : book.ErrorString();
        ShowMessage(kPublishFailed + QLatin1Char('\n') + outcome.error);
        return false;
    }
    if (!RenderTo(out, settings, outcome, &book)) {
        book.Abandon(); // cancelled: no half a book
        return true;
    }
    if (!outcome.error.isEmpty()) {
        // Pages missing, or none at all: the last whole PDF stays.
        book.Abandon();
        if (!PagesNotWritten(outcome).isEmpty())
            ShowMessage(kPublishFailed + QLatin1Char('\n') + outcome.error);
        return true;
    }
    if (!book.Finish()) {
        outcome.error = book.ErrorString();
        ShowMessage(kPublishFailed + QLatin1Char('\n') + outcome.error);
        return true;
    }
    outcome.product = path;
    outcome.complete = true;
    if (settings.autoOpen)
        m_opener.OpenResult(path, path);
    return true;
}
