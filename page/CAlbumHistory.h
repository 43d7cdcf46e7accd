#pragma once

// The undo history of the open album. Every change a user makes is one step
// with a readable name ("Add Page", "Pan Photo"): the commands of the window
// open a step with Begin (or a Step object), make their change through the
// usual calls, and End it; the history compares the album before and after
// and keeps only what differs (the pages whose "Page" element changed, the
// page order, the photo list, the project's page settings, and the bytes of
// photo files a step rewrote). Undo and redo put the album back into either
// state through the page list (IPageOwner::SetKeys), the page collection
// and the photo list (IPhotoList::SetPhotos).
//
// Files a step deletes (photos, page snapshots) are not deleted but moved
// into a hidden folder of the project, ".undo", so that undo can bring them
// back: the history installs itself as the project's file discarder. The
// folder is emptied when the window leaves a saved album (New, Open,
// closing the window), so undo works across saves.
//
// The QUndoStack is the history's own; the window builds its Edit menu on
// it. User-interface thread only.

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUndoStack>

class CKestrineProject;
class CPageCollection;
class IPhotoList;

class CAlbumHistory {
public:
    // The album's settings a step can change (the "Project" sheet).
    struct Settings {
        int pageWidth = 0;
        int pageHeight = 0;
        int panelMargin = 0;
        int frameSize = 0;
        quint32 backgroundColor = 0;
        quint32 frameColor = 0;
        bool autoPageSize = false;
        bool operator==(const Settings &other) const;
        bool operator!=(const Settings &other) const { return !(*this == other); }
    };

    // The album as a step sees it.
    struct State {
        QStringList pageKeys;
        // Each page's "Page" element, without what merely showing the page
        // changes (which page is active, whether its snapshot is current).
        QHash<QString, QByteArray> pages;
        QStringList photos;
        Settings settings;
    };

    // One side (before or after) of a step: only the parts that differ.
    struct Side {
        bool hasOrder = false;
        QStringList pageKeys;
        // Changed pages: key -> element, or empty when the page is absent.
        QHash<QString, QByteArray> pages;
        bool hasPhotos = false;
        QStringList photos;
        bool hasSettings = false;
        Settings settings;
        // Photo files the step rewrote: path -> the kept copy of the bytes.
        QHash<QString, QString> files;
    };

    // None of them are owned; they live as long as the history.
    CAlbumHistory(CKestrineProject &project, CPageCollection &pages, IPhotoList &photos);
    ~CAlbumHistory();
    CAlbumHistory(const CAlbumHistory &) = delete;
    CAlbumHistory &operator=(const CAlbumHistory &) = delete;

    QUndoStack &Stack() { return m_stack; }

    // Opens a step (steps nest: only the outermost one counts). Nothing is
    // recorded while no project is open. A step of one page (onlyPage, its
    // key: the canvas's gestures) compares that page alone, so its cost
    // does not grow with the album; it must not add, remove or reorder
    // pages. A step of the whole album opened inside it widens it.
    void Begin(const QString &onlyPage = QString());
    // Closes a step; at the outermost End a change becomes one undoable
    // step named name (or the first name an inner End gave). A step that
    // changed nothing leaves no trace.
    void End(const QString &name);
    bool InStep() const { return m_depth > 0; }
    // The open step is one of a burst (the notches of one turn of the
    // wheel): it merges with the step before it when that is of the same
    // name, of the same one page only, and ended less than kBurstMs ago.
    void MarkBurst() { m_burst = m_depth > 0; }
    static constexpr qint64 kBurstMs = 1000;

    // Before a photo file is rewritten within a step: its bytes are kept so
    // that undo can put them back (and redo the rewritten ones).
    void KeepFile(const QString &path);
    // Photos the importer added, as one step after it is done (the import
    // runs while the user goes on editing, so this step only removes and
    // re-adds these photos).
    void RecordAddedPhotos(const QStringList &paths);

    bool CanUndo() const { return m_depth == 0 && m_stack.canUndo(); }
    bool CanRedo() const { return m_depth == 0 && m_stack.canRedo(); }
    void Undo();
    void Redo();

    // After a successful save: this is the saved state.
    void MarkSaved();
    // A new or opened project (or none): forgets every step. Kept files go
    // for good when asked, which is when the album they came from is saved:
    // its project file names none of them then; otherwise they go back
    // where they were, as the project file on disk may still name them. (A
    // run that crashed leaves them in the folder.)
    void Reset(bool dropKeptFiles);

    // The album now (with onlyPage, of the pages only that one).
    State Capture(const QString &onlyPage = QString()) const;
    // Puts a side of a step into the album.
    void Apply(const Side &side);
    // The folder kept files go to; empty without an open project.
    QString KeepFolder() const;

    // RAII form of Begin/End.
    class Step {
    public:
        Step(CAlbumHistory *history, QString name, const QString &onlyPage = QString())
            : m_history(history), m_name(std::move(name))
        {
            if (m_history)
                m_history->Begin(onlyPage);
        }
        ~Step()
        {
            if (m_history)
                m_history->End(m_name);
        }
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;
        void SetName(const QString &name) { m_name = name; }
        void MarkBurst()
        {
            if (m_history)
                m_history->MarkBurst();
        }

    private:
        CAlbumHistory *m_history;
        QString m_name;
    };

private:
    class CAlbumStep;
    class CAddPhotosStep;

    void CapturePages(State &state, const QString &onlyPage) const;
    // Moves a file the album gives up into the keep folder; false (and the
    // file stays where it is) when it cannot.
    bool Discard(const QString &path);
    // Brings back kept files that the album (or also) names again and that
    // are gone.
    void BringBackKeptFiles(const QStringList &also = {});
    QString KeptName(const QString &path);
    void SetPhotoList(const QStringList &photos);
    void SyncModified();

    CKestrineProject &m_project;
    CPageCollection &m_pages;
    IPhotoList &m_photos;
    QUndoStack m_stack;

    int m_depth = 0;
    State m_before;
    QString m_scope; // the one page the open step compares, or empty: all
    QString m_name;
    bool m_burst = false;
    bool m_modifiedBefore = false;
    QHash<QString, QString> m_filesBefore; // path -> copy of the bytes before
    // Discarded files: original path -> where they are kept.
    QHash<QString, QString> m_kept;
    int m_keptSerial = 0;
    QString m_usedKeepFolder;
    bool m_applying = false;
};
