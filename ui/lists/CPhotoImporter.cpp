/*
 * Brings a batch of files into the project and its photo list without blocking the window. A timer
 * calls Step, which takes one file per turn, checks it, copies it and queues it in the list; the
 * list later answers with thumbnailReady, which settles that file as added or refused.
 * CheckFinished is tried after each of these and acts once no file is left to take and none is
 * awaited. It then shows the refusals, records the history step, emits finished and schedules the
 * object's deletion.
 */
#include "ui/lists/CPhotoImporter.h"

#include <algorithm>

#include "page/AlbumFill.h"
#include "page/CAlbumHistory.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include "app/CKestrineProject.h"
#include "app/base/IUserPrompt.h"
#include "publish/files/FileHelpers.h"
#include "ui/lists/CImageListBox.h"

const char *const CPhotoImporter::kNotImagesMessage =
    "These files are not images Pagora can read and were not added:\n\n%1";
const char *const CPhotoImporter::kNotCopiedMessage =
    "These photos could not be copied into the project folder:\n\n%1";
const char *const CPhotoImporter::kNoProjectMessage =
    "Create or open a project before adding photos.";

namespace {

// The names of at most this many refused files are listed in the message.
constexpr int kListedRefusals = 12;

// The file names of paths, one a line, the list cut short when long.
QString NameList(const QStringList &paths)
{
    // With 15 paths this gives twelve names and then "... and 3 more".
    QStringList names;
    for (const QString &path : paths.mid(0, kListedRefusals))
        names.append(QFileInfo(path).fileName());
    if (paths.size() > kListedRefusals)
        names.append(QStringLiteral("... and %1 more").arg(paths.size() - kListedRefusals));
    return names.join(QLatin1Char('\n'));
}

} // namespace

// The list is the parent, so an import still running goes with it. The object has to be made with
// new, as it ends in deleteLater().
CPhotoImporter::CPhotoImporter(CImageListBox *list, CKestrineProject *project,
                               const QStringList &files)
    : QObject(list)
    , m_list(list)
    , m_project(project)
    , m_files(files)
{
}

CPhotoImporter::~CPhotoImporter()
{
    // The dialog's parent is the window passed to Start, so it would outlive an importer destroyed
    // in mid-import.
    if (m_dialog)
        m_dialog->deleteLater();
}

bool CPhotoImporter::IsReadableImage(const QString &path)
{
    return AlbumFill::IsReadablePhoto(path);
}

void CPhotoImporter::Start(QWidget *progressParent)
{
    if (!m_list || !m_project || !m_project->IsOpen()) {
        if (!m_files.isEmpty())
            ShowMessage(QString::fromLatin1(kNoProjectMessage), PromptButtons::Ok,
                        PromptIcon::Information);
        m_refused = m_files;
        m_done = Total();
        CheckFinished();
        return;
    }
    // Connected before the timer starts, so the listener is in place when the first photo is
    // queued.
    connect(m_list, &CImageListBox::thumbnailReady, this, &CPhotoImporter::OnThumbnail);
    if (Total() >= kProgressThreshold) {
        m_dialog = new QProgressDialog(QStringLiteral("Adding photos..."), QStringLiteral("Cancel"),
                                       0, Total(), progressParent);
        m_dialog->setWindowTitle(kPromptCaption);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(300);
        // By default the dialog resets and hides itself on reaching its maximum. Here that is left
        // to CheckFinished.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        connect(m_dialog, &QProgressDialog::canceled, this, &CPhotoImporter::Cancel);
    }
    // One file per turn of the event loop: the copy is the slow part, and
    // the window keeps answering between files.
    m_timer = new QTimer(this);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &CPhotoImporter::Step);
    m_timer->start();
}

void CPhotoImporter::Step()
{
    if (m_cancelled || m_next >= Total() || !m_list) {
        m_timer->stop();
        CheckFinished();
        return;
    }
    // m_next already points past this file, so its position is m_next - 1 below: 2 for the third
    // file. Each file taken ends up counted in m_done or in m_waiting.
    const QString source = m_files.at(m_next++);
    // Checked before copying, so files that are no photos never enter the
    // project folder.
    if (!IsReadableImage(source)) {
        m_refused.append(source);
        ++m_done;
    } else if (const QString imported = m_asNew ? m_project->ImportPhotoAsNew(source) : m_project->ImportPhoto(source);
               imported.isEmpty()) {
        m_notCopied.append(source);
        ++m_done;
    } else if (m_list->FindString(imported) >= 0) {
        // A photo the list already has is not counted as added, but its position is noted so
        // InAlbumInOrder() can place it.
        m_positionOf.insert(imported, m_next - 1);
        m_present.append(imported);
        ++m_done; // already in the list
    } else if (m_positionOf.insert(imported, m_next - 1); m_list->QueueItem(imported) >= 0) {
        m_awaited.append(imported);
        ++m_waiting;
    } else {
        m_refused.append(source);
        ++m_done;
    }
    emit progress(m_done, Total());
    // setValue() on a modal dialog processes events, so Cancel may have run by the time it
    // returns. The m_finished flag keeps the check below from finishing twice.
    if (m_dialog)
        m_dialog->setValue(m_done);
    if (m_next >= Total()) {
        m_timer->stop();
        CheckFinished();
    }
}

void CPhotoImporter::OnThumbnail(const QString &path, bool ok)
{
    const qsizetype at = m_awaited.indexOf(path);
    // The signal is the list's and can concern photos this import did not queue; those are
    // ignored.
    if (at < 0)
        return;
    m_awaited.removeAt(at);
    --m_waiting;
    ++m_done;
    if (ok)
        m_added.append(path);
    else
        m_refused.append(path);
    emit progress(m_done, Total());
    if (m_dialog)
        m_dialog->setValue(m_done);
    CheckFinished();
}

QStringList CPhotoImporter::AddedInOrder() const
{
    // Thumbnails may arrive in any order. If c comes in before a and b, m_added holds c, a, b, and
    // sorting by position restores a, b, c.
    QStringList ordered = m_added;
    std::stable_sort(ordered.begin(), ordered.end(), [this](const QString &a, const QString &b) {
        return m_positionOf.value(a) < m_positionOf.value(b);
    });
    return ordered;
}

QStringList CPhotoImporter::InAlbumInOrder() const
{
    QStringList ordered = m_added + m_present;
    std::stable_sort(ordered.begin(), ordered.end(), [this](const QString &a, const QString &b) {
        return m_positionOf.value(a) < m_positionOf.value(b);
    });
    return ordered;
}

void CPhotoImporter::Cancel()
{
    m_cancelled = true;
    // Photos already copied keep coming in; nothing new is started.
    m_done += Total() - m_next;
    // Set only after m_done has taken the difference. With 10 files, 4 taken and 1 of them
    // awaited, m_done goes from 3 to 9, and the awaited thumbnail brings it to 10.
    m_next = Total();
    CheckFinished();
}

void CPhotoImporter::CheckFinished()
{
    if (m_finished || m_next < Total() || m_waiting > 0)
        return;
    // Set before the messages, so a call that arrives while one is shown returns at the top.
    m_finished = true;
    if (m_timer)
        m_timer->stop();
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    if (m_project && m_project->IsOpen()) {
        if (!m_refused.isEmpty())
            ShowMessage(QString::fromLatin1(kNotImagesMessage).arg(NameList(m_refused)),
                        PromptButtons::Ok, PromptIcon::Warning);
        if (!m_notCopied.isEmpty())
            ShowMessage(QString::fromLatin1(kNotCopiedMessage).arg(NameList(m_notCopied)),
                        PromptButtons::Ok, PromptIcon::Warning);
    }
    // The photos that came in are one step of the album's history.
    if (m_recordsStep && m_list && m_list->History())
        m_list->History()->RecordAddedPhotos(m_added);
    // Emitted while the object still exists, so receivers can read AddedInOrder() and
    // InAlbumInOrder(); deletion waits for the event loop.
    emit finished();
    deleteLater();
}
