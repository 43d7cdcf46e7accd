#pragma once

// The album project: a folder holding the project file (*.kst), the
// imported photos (Photos/), the page snapshot files (Pages/) and the
// default output folder (Publish/), together with the album's page settings.
//
// The project file is UTF-16LE XML without a byte order mark:
//
//   <KestrineSolution>
//     <Project Name=".." PageWidth=".." PageHeight=".." PanelMargin=".."
//              FrameSize=".." BackgroundColor=".." FrameColor=".."
//              PublishLocation=".."/>
//     <Pages> one "Page" per page, written by the page collection </Pages>
//     <Images> <Image Source=".."/> one per photo, in list order </Images>
//   </KestrineSolution>
//
// Paths inside the project folder (the publish location included) are
// stored as "$(ProjectDirectory)" plus the relative part with '\'
// separators, the form older projects use, so a project folder can be moved
// or copied between machines.
//
// There is one project per process (Instance()); the window drives it.
// Open may run on a worker thread while the window waits; everything else
// runs on the user-interface thread.

#include <functional>

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

class CDefaultSection;
class CProjectFileReader;
class IPageList;
class IPhotoList;

class CKestrineProject {
public:
    // The project of the program, created on first use with the default
    // section of the loaded configuration (if any).
    static CKestrineProject &Instance();

    // A closed project with the given defaults; without a default section the
    // built-in values (800 x 1000, margin 2, frame 5, white) are used.
    explicit CKestrineProject(const CDefaultSection *defaults = nullptr);
    CKestrineProject(const CKestrineProject &) = delete;
    CKestrineProject &operator=(const CKestrineProject &) = delete;

    // Makes location/name/ with name.kst and the three subfolders. False when
    // location is not a folder, name is not a plain file name, a folder
    // cannot be made or name.kst exists; whatever this call made is removed
    // again then. A missing location leaves the current project as it was;
    // any other failure leaves the project closed.
    bool Create(const QString &location, const QString &name);

    // Leaves the open project (File > Close): nothing is open afterwards and
    // nothing on disk changes. The page settings stay as defaults for the
    // next new project.
    void Close();

    // Reads a project file: the settings, then the pages (through pages) and
    // the photos (into photos, all at once). Photos are taken as named
    // whether their files are there or not: a missing photo stays in the
    // project until the user takes it out. False, with nothing read and both lists
    // untouched, when path is not a project file, cannot be parsed or has no
    // "Project" element.
    bool Open(IPageList *pages, const QString &path, IPhotoList *photos);
    // The second half of Open: takes a file that was read successfully
    // into the project. False, with nothing changed, only when file was not
    // read or a list is missing.
    bool Load(const CProjectFileReader &file, IPageList *pages, IPhotoList *photos);

    // Writes the project file from the photo and page lists. The old file is
    // replaced only by a completely written new one; on failure it is left
    // as it was, the modified flag keeps its earlier value and false is
    // returned (ErrorString() says why). A project file without write
    // permission for its owner is never replaced.
    bool Save(const IPhotoList *photos, IPageList *pages);

    // What the project file would hold now, without writing it or touching
    // the modified flag. ForRecovery marks every page to be drawn anew from
    // its photos (UseCanvasDirectly false): a recovery copy comes without
    // snapshot files, and those on disk may show another state of the page.
    enum class XmlFor { ProjectFile, Recovery };
    QByteArray ToXml(const IPhotoList *photos, IPageList *pages,
                     XmlFor use = XmlFor::ProjectFile) const;

    // A fresh path for a page snapshot file ("Pages/<ticks>.pag") that names
    // no existing file and was not handed out before in this run; empty when
    // no project is open. Sets modified.
    QString NewPagePath();

    // Copies a photo into Photos/<folder of the source>/<file name>, keeping
    // a copy that is already there; a photo a camera stored sideways comes
    // in turned upright (photos/UprightCopy.h). Returns the copy's path, or empty when no
    // project is open or the copy failed. Sets modified.
    QString ImportPhoto(const QString &source);
    // The same, except that a copy of that name in the project is kept and
    // the photo comes in under the next free name ("IMG_0001 (2).jpg"): for
    // photos gathered from many folders, where equal names are different
    // photos. Empty when it could not be copied.
    QString ImportPhotoAsNew(const QString &source);

    // Deletes the photo files under Photos/ that no panel uses: the
    // album's own files only (photo names, no links, nothing when Photos/
    // is a link out of the project); whatever else the user keeps there
    // stays.
    void PurgeUnusedPhotos();
    // Deletes the page snapshot files ("*.pag", no links) left in Pages/
    // once the album has no page any more; nothing when Pages/ is a link
    // out of the project.
    void PurgePageSnapshots();

    // Deletes a file the album gives up (a photo, a page snapshot). With a
    // discarder set (the undo history) the file is handed to it instead, so
    // that an undo can bring it back. True when the file is gone from path.
    bool DiscardFile(const QString &path);
    void SetFileDiscarder(std::function<bool(const QString &)> discarder)
    {
        m_discarder = std::move(discarder);
    }

    // path names an existing file whose folder holds Photos, Pages and
    // Publish.
    static bool IsProjectFile(const QString &path);

    // The process-wide photo reference count (CPhotoReferenceCount).
    static int AddRef(const QString &path);
    static int Release(const QString &path);
    static int UseCount(const QString &path);

    // A path as the project file stores it, and back. Only a path inside the
    // project folder changes form; other paths are kept as they are.
    QString ToStoredPath(const QString &path) const;
    QString FromStoredPath(const QString &stored) const;
    // path lies inside the project folder: by name (after folding "." and
    // "..") and on disk, the folders on its way resolved (a link at its end
    // is taken as itself). The undo history and deletions use it.
    bool IsInsideProjectFolder(const QString &path) const;

    // Files of the project that the album may write or delete. The
    // project file names paths, and its folder may hold links: every check
    // resolves links first and keeps to the project folder as it lies on
    // disk.
    //
    // folder (Photos/, Pages/) resolves to a folder strictly inside the
    // project folder: never a link that leads elsewhere.
    bool IsOwnSubfolder(const QString &folder) const;
    // path may be the snapshot file of a page: it resolves to a regular
    // file, or to a name not taken yet, inside the Pages folder, and is
    // neither the project file nor a photo in use.
    bool IsUsablePagePath(const QString &path) const { return !OwnPagePath(path).isEmpty(); }
    // A usable page path in the form the album keys its pages by: Pages/
    // plus the name it resolves to there, so that two names of one file
    // are one key. Empty when not usable.
    QString OwnPagePath(const QString &path) const;
    // path names a regular file inside the Photos folder (resolved), which
    // the album may rewrite (turn) or delete.
    bool IsOwnPhotoFile(const QString &path) const;
    // Copies photo into Photos/ under a name not taken yet, keeping its
    // file name as far as possible. The copy's path, or empty when photo
    // is no regular file or Photos/ is not the project's own. Sets
    // modified.
    QString CopyPhotoIn(const QString &photo);
    // Discards a page's snapshot file (DiscardFile) when IsUsablePagePath
    // allows it; false otherwise.
    bool DiscardPageSnapshot(const QString &path);
    // Discards a photo taken out of the album (DiscardFile) when it is the
    // project's own (IsOwnPhotoFile) and no panel shows it.
    bool DiscardUnusedPhoto(const QString &path);

    // A summary of the settings and the photos for `pagora info`; the page
    // collection adds its "pages" to it.
    QJsonObject Summary(const IPhotoList &photos) const;

    bool IsOpen() const { return m_open; }
    // Unsaved changes: marked ones (SetModified) or steps of the undo
    // history made since the last save (SetUnsavedSteps).
    bool IsModified() const { return m_modified || m_unsavedSteps; }
    void SetModified(bool modified = true)
    {
        m_modified = modified;
        if (modified)
            NoteChange();
    }
    // Whether only the marked changes are unsaved, leaving out the history.
    bool IsMarkedModified() const { return m_modified; }
    // The undo history says whether it stands away from the saved state.
    void SetUnsavedSteps(bool unsaved) { m_unsavedSteps = unsaved; }
    // A counter that grows with every change to the album (for those that
    // keep copies of it).
    quint64 Revision() const { return m_revision; }
    void NoteChange() { ++m_revision; }
    QString ErrorString() const { return m_errorString; }
    // What the last Open or Load had to correct in the file, one line
    // each, for the user; empty when the file was taken as written.
    const QStringList &OpenNotes() const { return m_openNotes; }
    // The note on a page size the file asks for outside kMinPageSide to
    // kMaxPageSide (app/ProjectLimits.h), which are held to that range.
    static QString PageSizeNote(int width, int height);
    // Adds a line to OpenNotes (once); pages read by Open add theirs.
    void AddOpenNote(const QString &note)
    {
        if (!m_openNotes.contains(note))
            m_openNotes.append(note);
    }

    const QString &Name() const { return m_name; }
    const QString &ProjectFolder() const { return m_projectFolder; }
    const QString &ProjectFile() const { return m_projectFile; }
    const QString &PhotosFolder() const { return m_photosFolder; }
    const QString &PagesFolder() const { return m_pagesFolder; }
    const QString &PublishLocation() const { return m_publishLocation; }
    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    int PanelMargin() const { return m_panelMargin; }
    int FrameSize() const { return m_frameSize; }
    quint32 BackgroundColor() const { return m_backgroundColor; }
    quint32 FrameColor() const { return m_frameColor; }
    int PublishImageFormat() const { return m_publishImageFormat; }
    bool AutoPageSize() const { return m_autoPageSize; }

    // Setters of the page settings mark the project modified (and note a
    // change) when the value changes.
    void SetPublishLocation(const QString &location);
    void SetPageWidth(int width);
    void SetPageHeight(int height);
    void SetPanelMargin(int margin);
    void SetFrameSize(int size);
    void SetBackgroundColor(quint32 colour);
    void SetFrameColor(quint32 colour);
    void SetPublishImageFormat(int format);
    // The book's title and the auto-open choice of the publish dialog, kept
    // with the album; an album that never had them gives an empty title
    // (the dialog's default then) and auto-open on.
    const QString &PublishTitle() const { return m_publishTitle; }
    void SetPublishTitle(const QString &title);
    bool PublishAutoOpen() const { return m_publishAutoOpen; }
    void SetPublishAutoOpen(bool open);
    // The book's reading direction and whether an HTML book gets its sharp
    // zoom images; off and on for an album that never had them.
    bool PublishRightToLeft() const { return m_publishRightToLeft; }
    void SetPublishRightToLeft(bool rightToLeft);
    bool PublishLargeImages() const { return m_publishLargeImages; }
    void SetPublishLargeImages(bool large);
    // The output type the publish dialog last ran (0 HTML, 1 EXE, 2 PLAIN,
    // 3 PDF), and the PDF's resolution (72 to 1200 pixels per inch) and
    // bleed (0 to 10 mm); HTML, 300 and 0 for an album that never had them.
    // Out-of-range values read from a file are held to the range.
    int PublishType() const { return m_publishType; }
    void SetPublishType(int type);
    int PublishDpi() const { return m_publishDpi; }
    void SetPublishDpi(int dpi);
    double PublishBleedMm() const { return m_publishBleedMm; }
    void SetPublishBleedMm(double bleed);
    void SetAutoPageSize(bool automatic);

private:
    template <typename T> void Change(T &field, const T &value);
    void SetFolders(const QString &projectFolder);
    // path is the project folder or lies inside it (after resolving "." and
    // "..").
    bool IsInProjectFolder(const QString &path) const;

    bool m_open = false;
    bool m_modified = false;
    bool m_unsavedSteps = false;
    quint64 m_revision = 0;
    std::function<bool(const QString &)> m_discarder;
    QString m_name;
    QString m_projectFolder; // ends with '/'
    QString m_projectFile;
    QString m_photosFolder;
    QString m_pagesFolder;
    QString m_publishLocation;
    int m_pageWidth = 800;
    int m_pageHeight = 1000;
    int m_panelMargin = 2;
    int m_frameSize = 5;
    quint32 m_backgroundColor = 0xFFFFFFFF;
    quint32 m_frameColor = 0xFFFFFFFF;
    int m_publishImageFormat = 3; // JPEG
    QString m_publishTitle;
    bool m_publishAutoOpen = true;
    bool m_publishRightToLeft = false;
    bool m_publishLargeImages = true;
    int m_publishType = 0;
    int m_publishDpi = 300;
    double m_publishBleedMm = 0;
    bool m_autoPageSize = false;

    QSet<QString> m_issuedPagePaths;
    QString m_errorString;
    QStringList m_openNotes;
};
