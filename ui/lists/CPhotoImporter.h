#pragma once

// Adds photo files to the project and the photo list while the window stays
// responsive: each file is checked to be an image Pagora can read, copied
// into the project (CKestrineProject::ImportPhoto) one per turn of the event
// loop, and queued on the photo list, whose thread pool decodes the
// thumbnails. Progress counts finished thumbnails; a dialog shows it when
// there are many files. Files that are not readable images are not copied
// and are named in one message at the end, as are photos whose copy failed.
//
// Used by the photo list for files dropped from the desktop; the main
// window's "Add photos" can use it the same way.
//
// User-interface thread only.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class CImageListBox;
class CKestrineProject;
class QProgressDialog;
class QTimer;

class CPhotoImporter : public QObject {
    Q_OBJECT
public:
    // From this many files on, a progress dialog is shown.
    static constexpr int kProgressThreshold = 8;
    static const char *const kNotImagesMessage;
    static const char *const kNotCopiedMessage;
    static const char *const kNoProjectMessage;

    // The importer deletes itself when it has finished.
    CPhotoImporter(CImageListBox *list, CKestrineProject *project, const QStringList &files);
    ~CPhotoImporter() override;

    // Starts the work; progressParent (if any) parents the progress dialog.
    void Start(QWidget *progressParent = nullptr);
    // Stops copying further files; photos already added stay.
    void Cancel();

    int Total() const { return int(m_files.size()); }
    int Done() const { return m_done; }
    QStringList Added() const { return m_added; }
    // The same photos in the order of the files given (Added() is in the
    // order their thumbnails arrived).
    QStringList AddedInOrder() const;
    // The album's photos the files stand for, in the order of the files
    // given: those added and those the album had already.
    QStringList InAlbumInOrder() const;
    // Whether the photos that came in become a step of the album's history
    // of their own (the default); off when the caller's step takes them in.
    void SetRecordsStep(bool records) { m_recordsStep = records; }
    // Whether a photo whose name the album has already comes in beside it
    // under a new name (photos gathered from a whole card, where two folders
    // hold an IMG_0001.jpg each) instead of standing for the copy there.
    void SetImportsAsNew(bool asNew) { m_asNew = asNew; }
    // Not readable images.
    QStringList Refused() const { return m_refused; }
    // Images whose copy into the project failed.
    QStringList NotCopied() const { return m_notCopied; }

    // Whether Qt can read path as an image (header only).
    static bool IsReadableImage(const QString &path);

signals:
    void progress(int done, int total);
    // Every file was handled (or the import was cancelled).
    void finished();

private:
    void Step();
    void OnThumbnail(const QString &path, bool ok);
    void CheckFinished();

    QPointer<CImageListBox> m_list;
    CKestrineProject *m_project;
    QStringList m_files;
    int m_next = 0;
    int m_done = 0;
    int m_waiting = 0;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_recordsStep = true;
    bool m_asNew = false;
    // The position in the files given of each photo's copy.
    QHash<QString, int> m_positionOf;
    QStringList m_added;
    QStringList m_present; // the album had them already
    QStringList m_refused;
    QStringList m_notCopied;
    QStringList m_awaited;
    QTimer *m_timer = nullptr;
    QPointer<QProgressDialog> m_dialog;
};
