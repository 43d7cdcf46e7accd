/*
 * Turns edits of an album into undo steps by comparing its state before and after. Begin captures
 * the state, End captures it again and pushes a step holding only the parts that differ, as a
 * before and an after Side; undo and redo pass one of them to Apply. Files an edit discards are
 * moved to a folder inside the project and renamed back once a restored state names them. Calls to
 * Begin and End must pair up, with KeepFile between them before a file is rewritten. The stack's
 * clean state decides whether the project counts as having unsaved steps.
 */
#include "page/CAlbumHistory.h"

#include <chrono>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <pugixml.hpp>

#include "app/CKestrineProject.h"
#include "app/CXMLSerializable.h"
#include "app/IPhotoList.h"
#include "page/CImageCache.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/IPageOwner.h"

namespace {

const QString kKeepFolderName = QStringLiteral(".undo");

struct ByteWriter final : pugi::xml_writer {
    QByteArray bytes;
    void write(const void *data, size_t size) override
    {
        bytes.append(static_cast<const char *>(data), qsizetype(size));
    }
};

// A page's element as a step compares it: what only showing the page
// changes is left out.
QByteArray PageElement(const CPageItem &page)
{
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("Page");
    const XmlValue::CExactNumbers exact;
    page.Save(element);
    element.remove_attribute("Activate");
    element.remove_attribute("UseCanvasDirectly");
    for (pugi::xml_node widget : element.child("Widgets").children("Widget"))
        widget.remove_attribute("Activate");
    ByteWriter writer;
    // End compares these bytes directly, so they carry no indentation or declaration, only the
    // element itself.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

// Copies source over target through a fresh file beside target, so a link
// planted at target is replaced rather than written through.
bool CopyOver(const QString &source, const QString &target)
{
    const QString temporary = target + QStringLiteral(".undo-part");
    // QFile::copy refuses to overwrite, so a leftover of an interrupted attempt has to go first.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    // The rename swaps the finished copy in at once; if the copy fails earlier, target still has
    // its old content.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// The photos the changed pages of a side show, as full paths.
QStringList PhotoFilesOf(const QHash<QString, QByteArray> &pages, const CKestrineProject &project)
{
    QStringList photos;
    for (const QByteArray &element : pages) {
        pugi::xml_document document;
        // An empty element means the page doesn't exist on this side, so it names no photos.
        if (element.isEmpty() || !document.load_buffer(element.constData(), size_t(element.size())))
            continue;
        for (pugi::xml_node panel : document.child("Page").child("Layout").children("Panel")) {
            const QString stored = QString::fromUtf8(panel.attribute("PhotoFile").value());
            if (!stored.isEmpty())
                photos.append(project.FromStoredPath(stored));
        }
    }
    return photos;
}

// isFile() follows links, so a link to a file passes it; the second test is what rules links out.
bool IsPlainFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

} // namespace

// ---------------------------------------------------------------------------
// The two kinds of step

class CAlbumHistory::CAlbumStep final : public QUndoCommand {
public:
    CAlbumStep(CAlbumHistory &history, const QString &name, Side before, Side after, bool burst = false)
        : QUndoCommand(name), m_history(history), m_before(std::move(before)), m_after(std::move(after))
        , m_burst(burst), m_endedMs(NowMs())
    {
    }
    void undo() override { m_history.Apply(m_before); }
    // Steps of a burst merge (QUndoStack asks the step on top about the
    // next one of the same id).
    int id() const override { return m_burst ? kBurstStepId : -1; }
    // Folds the next step into this one: A to B followed by B to C becomes A to C, so one undo
    // returns to A. The cast holds because CAlbumStep alone uses the burst id here. Since
    // m_endedMs moves on with each merge, kBurstMs limits the gap between neighbouring steps, not
    // the length of the whole burst.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const CAlbumStep *>(other);
        if (!next->m_burst || next->text() != text() || next->m_endedMs - m_endedMs > kBurstMs
            || !OfOnePage(m_after) || !OfOnePage(next->m_before)
            || m_after.pages.keys() != next->m_before.pages.keys())
            return false;
        // Only the page changes: this step now ends where the next one does.
        m_after.pages = next->m_after.pages;
        m_endedMs = next->m_endedMs;
        return true;
    }
    void redo() override
    {
        // Pushed after the change was made: the first redo has nothing to do.
        if (m_done) {
            m_done = false;
            return;
        }
        m_history.Apply(m_after);
    }

private:
    static constexpr int kBurstStepId = 0x6275;
    // The steady clock ignores changes to the system time, so the gap between two steps can't turn
    // negative.
    static qint64 NowMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    // mergeWith carries over nothing but pages, so a side with an order, photos, settings or files
    // must not merge or that part would be lost.
    static bool OfOnePage(const Side &side)
    {
        return side.pages.size() == 1 && !side.hasOrder && !side.hasPhotos && !side.hasSettings
               && side.files.isEmpty();
    }

    CAlbumHistory &m_history;
    Side m_before;
    Side m_after;
    bool m_done = true;
    bool m_burst = false;
    qint64 m_endedMs = 0;
};

// Keeps just the added paths and edits the list as it stands when undone or redone, where
// CAlbumStep puts back a whole stored list. Like that step, it is pushed after the change, so its
// first redo does nothing.
class CAlbumHistory::CAddPhotosStep final : public QUndoCommand {
public:
    CAddPhotosStep(CAlbumHistory &history, QStringList paths)
        : QUndoCommand(QStringLiteral("Add Photos")), m_history(history), m_paths(std::move(paths))
    {
    }
    void undo() override
    {
        QStringList photos;
        for (int i = 0; i < m_history.m_photos.PhotoCount(); ++i)
            photos.append(m_history.m_photos.PhotoAt(i));
        for (const QString &path : m_paths)
            photos.removeOne(path);
        m_history.SetPhotoList(photos);
    }
    void redo() override
    {
        if (m_done) {
            m_done = false;
            return;
        }
        QStringList photos;
        for (int i = 0; i < m_history.m_photos.PhotoCount(); ++i)
            photos.append(m_history.m_photos.PhotoAt(i));
        // Paths already listed are not added twice: with a and b in the list, redoing b and c
        // gives a, b, c.
        for (const QString &path : m_paths) {
            if (!photos.contains(path))
                photos.append(path);
        }
        m_history.SetPhotoList(photos);
    }

private:
    CAlbumHistory &m_history;
    QStringList m_paths;
    bool m_done = true;
};

// ---------------------------------------------------------------------------

bool CAlbumHistory::Settings::operator==(const Settings &other) const
{
    return pageWidth == other.pageWidth && pageHeight == other.pageHeight &&
           panelMargin == other.panelMargin && frameSize == other.frameSize &&
           backgroundColor == other.backgroundColor && frameColor == other.frameColor &&
           autoPageSize == other.autoPageSize;
}

// From here until the destructor, files the project discards go through Discard. Both stack
// signals are needed: marking the album saved changes the clean state without moving the index.
CAlbumHistory::CAlbumHistory(CKestrineProject &project, CPageCollection &pages, IPhotoList &photos)
    : m_project(project), m_pages(pages), m_photos(photos)
{
    m_project.SetFileDiscarder([this](const QString &path) { return Discard(path); });
    QObject::connect(&m_stack, &QUndoStack::cleanChanged, [this] { SyncModified(); });
    QObject::connect(&m_stack, &QUndoStack::indexChanged, [this] {
        SyncModified();
        m_project.NoteChange();
    });
}

CAlbumHistory::~CAlbumHistory()
{
    // The discarder and the stack's connections capture this, so both are cut before the members
    // go; a signal from the stack while it is being destroyed would otherwise reach a history that
    // is half gone.
    m_project.SetFileDiscarder(nullptr);
    m_stack.disconnect();
}

// Empty when there is no open project with a folder, which callers take as having nowhere to keep
// files. The result ends with a slash; Reset and KeptName chop it off for their checks.
QString CAlbumHistory::KeepFolder() const
{
    if (!m_project.IsOpen() || m_project.ProjectFolder().isEmpty())
        return QString();
    return m_project.ProjectFolder() + kKeepFolderName + QLatin1Char('/');
}

void CAlbumHistory::SyncModified()
{
    m_project.SetUnsavedSteps(!m_stack.isClean());
}

// onlyPage limits which pages are serialised, and empty means all of them. The page order, photo
// list and settings are captured in full either way, so a step scoped to one page still notices
// changes to those.
CAlbumHistory::State CAlbumHistory::Capture(const QString &onlyPage) const
{
    State state;
    if (IPageOwner *owner = m_pages.Owner())
        state.pageKeys = owner->Keys();
    CapturePages(state, onlyPage);
    for (int i = 0; i < m_photos.PhotoCount(); ++i)
        state.photos.append(m_photos.PhotoAt(i));
    state.settings.pageWidth = m_project.PageWidth();
    state.settings.pageHeight = m_project.PageHeight();
    state.settings.panelMargin = m_project.PanelMargin();
    state.settings.frameSize = m_project.FrameSize();
    state.settings.backgroundColor = m_project.BackgroundColor();
    state.settings.frameColor = m_project.FrameColor();
    state.settings.autoPageSize = m_project.AutoPageSize();
    return state;
}

void CAlbumHistory::CapturePages(State &state, const QString &onlyPage) const
{
    for (const QString &key : std::as_const(state.pageKeys)) {
        if (!onlyPage.isEmpty() && key != onlyPage)
            continue;
        if (const CPageItem *page = m_pages.Find(key))
            state.pages.insert(key, PageElement(*page));
    }
}

// Calls nest, and the outermost one takes the snapshot. The depth is counted even without an open
// project, so that the matching End still balances.
void CAlbumHistory::Begin(const QString &onlyPage)
{
    if (m_depth++ > 0) {
        // A step of the whole album inside a step of one page: the other
        // pages are as they were when the outer step began (only steps
        // change them), so their state now is their state before.
        if (onlyPage.isEmpty() && !m_scope.isEmpty() && m_project.IsOpen()) {
            State all = m_before;
            all.pages.clear();
            CapturePages(all, QString());
            // The page in scope may already have been edited inside the outer step, so its earlier
            // capture replaces the one just taken.
            for (auto it = m_before.pages.cbegin(); it != m_before.pages.cend(); ++it)
                all.pages.insert(it.key(), it.value());
            m_before = std::move(all);
            m_scope.clear();
        }
        return;
    }
    m_name.clear();
    m_burst = false;
    m_filesBefore.clear();
    m_scope = onlyPage;
    if (!m_project.IsOpen())
        return;
    m_before = Capture(m_scope);
    // Read before the edit can set the flag, so that End can put it back.
    m_modifiedBefore = m_project.IsMarkedModified();
}

void CAlbumHistory::End(const QString &name)
{
    if (m_depth == 0)
        return;
    // Inner calls end first, so the name of the innermost step wins: an inner "Crop" inside an
    // outer "Edit Page" is recorded as "Crop".
    if (m_name.isEmpty())
        m_name = name;
    if (--m_depth > 0 || !m_project.IsOpen())
        return;

    // Has to use the same scope as the capture in Begin; with a narrower one, pages left out would
    // look deleted.
    const State after = Capture(m_scope);
    Side before;
    Side done;
    if (m_before.pageKeys != after.pageKeys) {
        before.hasOrder = done.hasOrder = true;
        before.pageKeys = m_before.pageKeys;
        done.pageKeys = after.pageKeys;
    }
    // A page that is gone yields an empty array from value(), which Apply reads as an order to
    // remove it. The next loop does the reverse for new pages, with the empty array on the before
    // side, so that undo removes them.
    for (auto it = m_before.pages.cbegin(); it != m_before.pages.cend(); ++it) {
        const QByteArray now = after.pages.value(it.key());
        if (now != it.value()) {
            before.pages.insert(it.key(), it.value());
            done.pages.insert(it.key(), now);
        }
    }
    for (auto it = after.pages.cbegin(); it != after.pages.cend(); ++it) {
        if (!m_before.pages.contains(it.key())) {
            before.pages.insert(it.key(), QByteArray());
            done.pages.insert(it.key(), it.value());
        }
    }
    if (m_before.photos != after.photos) {
        before.hasPhotos = done.hasPhotos = true;
        before.photos = m_before.photos;
        done.photos = after.photos;
    }
    if (m_before.settings != after.settings) {
        before.hasSettings = done.hasSettings = true;
        before.settings = m_before.settings;
        done.settings = after.settings;
    }
    // KeepFile saved the old content; the file now holds the new one, which gets a copy of its own
    // for redo. If that copy fails, the file is left out of the step.
    for (auto it = m_filesBefore.cbegin(); it != m_filesBefore.cend(); ++it) {
        const QString copy = KeptName(it.key());
        if (QFile::copy(it.key(), copy)) {
            before.files.insert(it.key(), it.value());
            done.files.insert(it.key(), copy);
        }
    }
    m_filesBefore.clear();

    const bool changed = before.hasOrder || !before.pages.isEmpty() || before.hasPhotos ||
                         before.hasSettings || !before.files.isEmpty();
    if (!changed)
        return;
    // The change is the history's to track now: undoing it back to the
    // saved state leaves nothing unsaved.
    m_project.SetModified(m_modifiedBefore);
    // push calls redo at once, which m_done absorbs, and may merge the step into the one on top if
    // both belong to a burst.
    m_stack.push(new CAlbumStep(*this, m_name.isEmpty() ? QStringLiteral("Edit") : m_name,
                                std::move(before), std::move(done), m_burst));
}

// Saves the content a file has before the current step rewrites it. Does nothing outside Begin and
// End, for links, or for files outside the project folder. Only the first successful copy per path
// counts, since a later one would already hold changed content.
void CAlbumHistory::KeepFile(const QString &path)
{
    if (m_depth == 0 || m_filesBefore.contains(path) || !IsPlainFile(path))
        return;
    if (!m_project.IsInsideProjectFolder(path))
        return;
    const QString copy = KeptName(path);
    if (!copy.isEmpty() && QFile::copy(path, copy))
        m_filesBefore.insert(path, copy);
}

// Call after the photos are in the list, and without Begin and End: the step's first redo adds
// nothing.
void CAlbumHistory::RecordAddedPhotos(const QStringList &paths)
{
    if (paths.isEmpty() || !m_project.IsOpen())
        return;
    m_stack.push(new CAddPhotosStep(*this, paths));
}

void CAlbumHistory::Undo()
{
    if (CanUndo())
        m_stack.undo();
}

void CAlbumHistory::Redo()
{
    if (CanRedo())
        m_stack.redo();
}

void CAlbumHistory::MarkSaved()
{
    m_stack.setClean();
    SyncModified();
}

// Forgets all steps and any step still open; an End that arrives later finds depth 0 and returns.
// dropKeptFiles deletes the kept files, otherwise they move back to their old paths, unless
// something already exists there.
void CAlbumHistory::Reset(bool dropKeptFiles)
{
    m_depth = 0;
    m_filesBefore.clear();
    m_stack.clear();
    m_project.SetUnsavedSteps(false);
    // An album left unsaved gets its files back where they were: its
    // project file on disk may still name them.
    if (!dropKeptFiles) {
        for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it) {
            if (!QFileInfo::exists(it.key()) && !QFileInfo(it.key()).isSymLink())
                QFile::rename(it.value(), it.key());
        }
    }
    m_kept.clear();
    // The folder KeptName last used, not KeepFolder(), which is empty once the project is closed.
    const QString folder = m_usedKeepFolder;
    m_usedKeepFolder.clear();
    if (folder.isEmpty())
        return;
    // Without its trailing slash the path names a link itself rather than the folder behind it, so
    // a linked folder is left alone.
    const QFileInfo info(folder.chopped(1));
    if (!info.isDir() || info.isSymLink())
        return;
    QDir dir(folder);
    if (dropKeptFiles) {
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(file.filePath());
    }
    dir.rmdir(folder); // only once empty
}

// Picks a free name in the keep folder and creates the folder if needed, but not the file. Returns
// an empty string if the folder can't be used, for example because it is a link.
QString CAlbumHistory::KeptName(const QString &path)
{
    const QString folder = KeepFolder();
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(folder.chopped(1));
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QString();
    if (!info.exists() && !QDir().mkpath(folder))
        return QString();
    m_usedKeepFolder = folder;
    QString name;
    do {
        // The serial keeps apart files of the same name from different folders, as in 7-a.jpg and
        // 8-a.jpg. exists() is false for a dangling link, hence the extra test.
        name = folder + QString::number(++m_keptSerial) + QLatin1Char('-') + QFileInfo(path).fileName();
    } while (QFileInfo::exists(name) || QFileInfo(name).isSymLink());
    return name;
}

// Moves the file to the keep folder and notes where it came from in m_kept, so that
// BringBackKeptFiles can return it. A link is removed outright, which leaves its target untouched.
bool CAlbumHistory::Discard(const QString &path)
{
    if (!IsPlainFile(path))
        return QFile::remove(path);
    const QString kept = KeptName(path);
    if (!kept.isEmpty() && QFile::rename(path, kept)) {
        m_kept.insert(path, kept);
        return true;
    }
    // Nowhere to keep it: the file stays rather than being lost.
    return false;
}

// Returns kept files that the pages, the photo list or also name. Page keys count too, as they
// serve as file paths. Callers pass in also what a coming state names but the album doesn't yet. A
// file already at the path is not overwritten, and the entry stays in m_kept until a rename
// succeeds.
void CAlbumHistory::BringBackKeptFiles(const QStringList &also)
{
    QStringList named = also;
    if (m_pages.Owner())
        named.append(m_pages.Owner()->Keys());
    for (int i = 0; i < m_photos.PhotoCount(); ++i)
        named.append(m_photos.PhotoAt(i));
    for (const CPageItem *page : m_pages.PagesInListOrder())
        named.append(page->PhotoPaths());
    for (const QString &path : std::as_const(named)) {
        const auto it = m_kept.find(path);
        if (it == m_kept.end() || QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            continue;
        if (QFile::rename(it.value(), path))
            m_kept.erase(it);
    }
}

void CAlbumHistory::SetPhotoList(const QStringList &photos)
{
    // Worked out before SetPhotos replaces the list it is read from.
    QStringList leaving;
    for (int i = 0; i < m_photos.PhotoCount(); ++i) {
        if (!photos.contains(m_photos.PhotoAt(i)))
            leaving.append(m_photos.PhotoAt(i));
    }
    // Files first: the list reads the photos it gets.
    BringBackKeptFiles(photos);
    m_photos.SetPhotos(photos);
    // A photo file the album no longer names goes where a deleted photo goes.
    for (const QString &path : std::as_const(leaving)) {
        // Tested after the list has changed. Photos stored outside the project's photo folder are
        // left where they are.
        if (CKestrineProject::UseCount(path) == 0 && m_project.IsInsideProjectFolder(path) &&
            path.startsWith(m_project.PhotosFolder()))
            Discard(path);
    }
}

// Puts the album into the state of one side, touching only the parts that side holds. Files and
// settings come first, then pages, order and photo list, and the owner is told last. m_applying
// turns away a nested call while this runs.
void CAlbumHistory::Apply(const Side &side)
{
    if (m_applying || !m_project.IsOpen())
        return;
    m_applying = true;
    const bool modified = m_project.IsMarkedModified();

    for (auto it = side.files.cbegin(); it != side.files.cend(); ++it)
        CopyOver(it.value(), it.key());
    // Cached images may still show the content the files had before they were replaced.
    if (!side.files.isEmpty())
        CImageCache::Instance().Clear();

    if (side.hasSettings) {
        const Settings &s = side.settings;
        m_project.SetPageWidth(s.pageWidth);
        m_project.SetPageHeight(s.pageHeight);
        m_project.SetPanelMargin(s.panelMargin);
        m_project.SetFrameSize(s.frameSize);
        m_project.SetBackgroundColor(s.backgroundColor);
        m_project.SetFrameColor(s.frameColor);
        m_project.SetAutoPageSize(s.autoPageSize);
    }

    // What the state names comes back before anything reads it.
    BringBackKeptFiles(side.photos + side.pageKeys + PhotoFilesOf(side.pages, m_project));

    IPageOwner *owner = m_pages.Owner();
    QString shown;
    QStringList leaving;
    // Pages first made or changed, then the order (every key has its page
    // by then), then the pages that left are destroyed.
    for (auto it = side.pages.cbegin(); it != side.pages.cend(); ++it) {
        if (it.value().isEmpty()) {
            leaving.append(it.key());
            continue;
        }
        pugi::xml_document document;
        if (!document.load_buffer(it.value().constData(), size_t(it.value().size())))
            continue;
        const pugi::xml_node element = document.child("Page");
        // An existing page is restored in place and stays the same object; a missing one is
        // rebuilt from its element under its old key.
        if (CPageItem *page = m_pages.Find(it.key())) {
            page->Restore(element);
        } else {
            std::unique_ptr<CPageItem> made = CPageItem::FromState(owner, &m_project, it.key(), element);
            if (!made || !m_pages.Insert(std::move(made)))
                continue;
        }
        // Picks the page to show. If the order changed too, the earliest in it wins: for order a,
        // b, c with c and b changed, b is shown whichever comes up first.
        if (shown.isEmpty() || (side.hasOrder && side.pageKeys.indexOf(it.key()) < side.pageKeys.indexOf(shown)))
            shown = it.key();
    }
    if (side.hasOrder && owner) {
        owner->SetKeys(side.pageKeys);
        if (shown.isEmpty() && !side.pageKeys.isEmpty()) {
            // Pages went: the one now where the first of them stood.
            const QStringList now = owner->Keys();
            shown = now.value(0);
        }
    }
    // Take hands over ownership, so the page is destroyed here, before its file is moved away.
    for (const QString &key : std::as_const(leaving)) {
        std::unique_ptr<CPageItem> page = m_pages.Take(key);
        if (!page)
            continue;
        page->ClearPhotos();
        page.reset();
        if (m_project.IsInsideProjectFolder(key))
            Discard(key);
    }

    // SetPhotoList brings files back by itself. Otherwise it is done here, now that the restored
    // pages can name their photos.
    if (side.hasPhotos)
        SetPhotoList(side.photos);
    else
        BringBackKeptFiles();

    if (owner && !shown.isEmpty())
        owner->SelectPage(shown);
    if (owner)
        owner->PostPageChanged();
    // Undo and redo move between states the history tracks.
    m_project.SetModified(modified);
    m_project.NoteChange();
    m_applying = false;
}
