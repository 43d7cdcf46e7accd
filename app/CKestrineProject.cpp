/*
 * Holds the state of the one open album project: its paths, page look and publish settings, and
 * the rules for touching files in its folder. Create lays out a new folder, while Open reads a
 * file and hands it to Load, which fills the fields before the page and photo lists are loaded.
 * Save goes the other way, turning fields and lists into XML through ToXml and replacing the file
 * in one step. Paths inside the project folder are stored behind a macro, so the folder can move.
 * Deletions of pages and photos pass through ownership checks first, and setters mark the project
 * modified only when a value really changes.
 */
#include "app/CKestrineProject.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>
#include <QThread>

#include "app/CApplicationConfig.h"
#include "app/CDefaultSection.h"
#include "app/CPhotoReferenceCount.h"
#include "app/CProjectFileReader.h"
#include "app/CXMLSerializable.h"
#include "app/IPageList.h"
#include "app/IPhotoList.h"
#include "app/ProjectLimits.h"
#include "photos/UprightCopy.h"
#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"

namespace {

// Stands for the project folder, trailing slash included, at the start of a stored path.
// ToStoredPath and FromStoredPath are the two sides of this form.
const QString kProjectDirectoryMacro = QStringLiteral("$(ProjectDirectory)");

// Collects pugixml's output in memory, so the file is written in one go.
class CByteWriter final : public pugi::xml_writer {
public:
    // pugixml may call this several times for one document, so each chunk is appended and never
    // replaces what came before.
    void write(const void *data, size_t size) override
    {
        bytes.append(static_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};

// Pads to eight hex digits, so the top byte shows even when it is zero: 0xff00aa gives
// "#00FF00AA".
QString ColourText(quint32 colour)
{
    return QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

// Folds "." and ".." by text alone and does not follow links. A relative path is taken from the
// process's current folder.
QString Absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The first name in folder for a copy of source that names nothing yet:
// its own, else "name (2).ext", "name (3).ext", ...; empty when none is free.
QString FreePhotoName(const QString &folder, const QString &source)
{
    // Only the last extension is split off, so "a.tar.gz" becomes "a.tar (2).gz". A name such as
    // ".jpg" has no base and is copied as "photo.jpg".
    const QFileInfo info(source);
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("photo") : info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n < 10000; ++n) {
        const QString target = folder + (n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n)) + suffix;
        // exists() follows links and is false for a link whose target is gone, so isSymLink() is
        // asked too. Otherwise a dangling link would pass for a free name.
        const QFileInfo taken(target);
        if (!taken.exists() && !taken.isSymLink())
            return target;
    }
    return QString();
}

// The kinds of file the album imports as photos (and writes when turning
// one): clearing Photos/ takes nothing else.
bool IsPhotoName(const QString &path)
{
    static const QStringList suffixes = {
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("jfif"),
        QStringLiteral("bmp"), QStringLiteral("dib"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("tga"), QStringLiteral("webp"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

QString CKestrineProject::PageSizeNote(int width, int height)
{
    return QStringLiteral("The project file asks for a page size of %1 x %2 pixels; a page side is "
                          "held to %3 to %4 pixels.")
        .arg(width)
        .arg(height)
        .arg(kMinPageSide)
        .arg(kMaxPageSide);
}

namespace {

} // namespace

CKestrineProject &CKestrineProject::Instance()
{
    // Built on the first call, so the application's default section is read once, at that moment.
    // Later changes to the defaults do not reach this object.
    static CKestrineProject project(ApplicationConfig().DefaultSection());
    return project;
}

CKestrineProject::CKestrineProject(const CDefaultSection *defaults)
{
    if (defaults) {
        m_pageWidth = defaults->PageWidth();
        m_pageHeight = defaults->PageHeight();
        m_panelMargin = defaults->PhotoMargin();
        m_frameSize = defaults->FrameSize();
        m_backgroundColor = defaults->PageBackgroundColor();
        m_frameColor = defaults->FrameColor();
    }
}

void CKestrineProject::SetFolders(const QString &projectFolder)
{
    // The folder must end with '/', because the subfolder names are joined on directly and the
    // prefix tests elsewhere rely on it.
    m_projectFolder = projectFolder;
    m_photosFolder = projectFolder + QStringLiteral("Photos/");
    m_pagesFolder = projectFolder + QStringLiteral("Pages/");
}

bool CKestrineProject::Create(const QString &location, const QString &name)
{
    if (!IsExistingFolder(location)) {
        // Fails without touching the project that is open, if any.
        m_errorString = QStringLiteral("%1 is not a folder").arg(location);
        return false;
    }
    QString base = Absolute(location);
    EnsureTrailingSeparator(base);

    // These lines only compose strings, even from an unusable name; nothing on disk is touched
    // until plainName has been tested. The fields of a project opened before are overwritten from
    // here on, whether or not creation succeeds.
    SetFolders(base + name + QLatin1Char('/'));
    m_projectFile = m_projectFolder + name + QStringLiteral(".kst");
    m_publishLocation = m_projectFolder + QStringLiteral("Publish/");
    m_publishTitle.clear();
    m_publishAutoOpen = true;
    m_publishRightToLeft = false;
    m_publishLargeImages = true;
    m_publishType = 0;
    m_publishDpi = 300;
    m_publishBleedMm = 0;

    // A name is one path component: anything else would put the project
    // somewhere other than inside location.
    const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/'))
                           && name != QLatin1String(".") && name != QLatin1String("..");

    // Recorded before EnsureFolder runs, since afterwards the folder exists either way and the
    // cleanup could not tell a new folder from the user's own.
    const bool folderExisted = IsExistingFolder(m_projectFolder);
    QStringList madeFolders;
    bool madeFile = false;
    bool ok = plainName && EnsureFolder(m_projectFolder);
    if (ok) {
        madeFile = CreateEmptyFile(m_projectFile);
        ok = madeFile;
    }
    // Only folders that were missing go into madeFolders, so a failure part way takes back what
    // this call made and leaves earlier folders alone.
    for (const QString &folder : {m_photosFolder, m_pagesFolder, m_publishLocation}) {
        if (!ok)
            break;
        if (!IsExistingFolder(folder)) {
            ok = EnsureFolder(folder);
            if (ok)
                madeFolders.append(folder);
        }
    }

    if (ok) {
        m_open = true;
        m_name = name;
        SetModified(true);
        m_errorString.clear();
        return true;
    }

    // The causes are tested from the most specific: a bad name, then a project file that was
    // already there, then any other failure.
    m_errorString = !plainName ? QStringLiteral("\"%1\" is not a usable project name").arg(name)
                    : !madeFile && IsExistingFile(m_projectFile)
                        ? QStringLiteral("%1 exists already").arg(m_projectFile)
                        : QStringLiteral("cannot create %1").arg(m_projectFolder);
    // A folder made by this call goes as a whole. In one that existed before, rmdir removes only
    // empty folders and the project file is deleted only if it was made here. With an unusable
    // name nothing was made, so nothing is removed.
    if (plainName && !folderExisted) {
        DeleteFolderTree(m_projectFolder);
    } else {
        for (const QString &folder : madeFolders)
            QDir().rmdir(folder);
        if (madeFile)
            QFile::remove(m_projectFile);
    }
    m_open = false;
    return false;
}

void CKestrineProject::Close()
{
    // Page size, margins, colours and publish options keep their values. NoteChange comes last,
    // when the paths and flags already describe a closed project.
    m_open = false;
    m_modified = false;
    m_unsavedSteps = false;
    m_name.clear();
    m_projectFolder.clear();
    m_projectFile.clear();
    m_photosFolder.clear();
    m_pagesFolder.clear();
    m_publishLocation.clear();
    m_issuedPagePaths.clear();
    m_openNotes.clear();
    m_errorString.clear();
    NoteChange();
}

bool CKestrineProject::IsProjectFile(const QString &path)
{
    // Judges by layout and does not open the file: "/a/x.kst" qualifies when "/a/Photos",
    // "/a/Pages" and "/a/Publish" are all folders.
    if (path.isEmpty() || !IsExistingFile(path))
        return false;
    const QString folder = GetFolderOf(Absolute(path));
    return IsExistingFolder(folder + QStringLiteral("Photos"))
           && IsExistingFolder(folder + QStringLiteral("Pages"))
           && IsExistingFolder(folder + QStringLiteral("Publish"));
}

bool CKestrineProject::Open(IPageList *pages, const QString &path, IPhotoList *photos)
{
    if (!pages || !photos) {
        m_errorString = QStringLiteral("%1 is not a project file").arg(path);
        return false;
    }
    // The file is read completely into a local reader before any field but the error text changes,
    // so an unreadable file leaves the open project as it was.
    CProjectFileReader file;
    if (!file.Read(path)) {
        m_errorString = file.ErrorString();
        return false;
    }
    return Load(file, pages, photos);
}

bool CKestrineProject::Load(const CProjectFileReader &file, IPageList *pages, IPhotoList *photos)
{
    if (!pages || !photos || !file.IsRead()) {
        m_errorString = QStringLiteral("%1 is not a project file").arg(file.Path());
        return false;
    }
    // Past the check above there is no failing return. The project folder has to be set before any
    // stored path is read, because FromStoredPath builds on it.
    const pugi::xml_node root = file.Root();
    const pugi::xml_node project = file.Settings();
    m_projectFile = file.Path();
    m_name = GetFileTitleOf(m_projectFile);
    SetFolders(GetFolderOf(m_projectFile));
    m_openNotes.clear();
    // Pages are held to the sizes the New Project dialog allows: a file
    // asking for more would make every drawing and export enormous.
    const int width = XmlValue::ToLength(project.attribute("PageWidth"));
    const int height = XmlValue::ToLength(project.attribute("PageHeight"));
    m_pageWidth = std::clamp(width, kMinPageSide, kMaxPageSide);
    m_pageHeight = std::clamp(height, kMinPageSide, kMaxPageSide);
    // The values as read are compared with the held ones, so the note names the size the file
    // asked for and appears only if a side was changed.
    if (m_pageWidth != width || m_pageHeight != height)
        AddOpenNote(PageSizeNote(width, height));
    m_panelMargin = XmlValue::ToLength(project.attribute("PanelMargin"));
    m_frameSize = XmlValue::ToLength(project.attribute("FrameSize"));
    m_backgroundColor = XmlValue::ToUInt(project.attribute("BackgroundColor"));
    m_frameColor = XmlValue::ToUInt(project.attribute("FrameColor"));
    // A location inside the project folder is stored relative to it, so a
    // copied or moved album publishes into its own folder; an absolute one
    // is taken as written. A location written on another system (a drive
    // path, say) means nothing here, and a relative one that climbs out of
    // the folder is none of this project's: the project's own output folder
    // stands in for either.
    // Written only once the publish dialog set them.
    m_publishTitle = XmlValue::ToString(project.attribute("PublishTitle"));
    // A missing attribute counts as on here and for the large images below, because ToXml writes
    // these two only when they are off.
    m_publishAutoOpen = !project.attribute("PublishAutoOpen") || XmlValue::ToBool(project.attribute("PublishAutoOpen"));
    m_publishRightToLeft = XmlValue::ToBool(project.attribute("PublishRightToLeft"));
    m_publishLargeImages =
        !project.attribute("PublishLargeImages") || XmlValue::ToBool(project.attribute("PublishLargeImages"));
    // The setters used from here can mark the project modified; m_modified is lowered further
    // down, after the last of them.
    m_publishType = 0;
    SetPublishType(XmlValue::ToInt(project.attribute("PublishType")));
    // A missing attribute has to mean 300. Sent through the setter, its converted value would be
    // clamped into 72 to 1200 and replace the default.
    m_publishDpi = 300;
    if (project.attribute("PublishDpi"))
        SetPublishDpi(XmlValue::ToInt(project.attribute("PublishDpi")));
    m_publishBleedMm = 0;
    SetPublishBleedMm(XmlValue::ToDouble(project.attribute("PublishBleed")));
    const QString location = XmlValue::ToString(project.attribute("PublishLocation"));
    m_publishLocation = FromStoredPath(location);
    // With the project in "/a/Album/", "$(ProjectDirectory)..\Out" becomes "/a/Album/../Out",
    // which folds to "/a/Out" and is refused. "C:\Out" and an empty location fail the first test,
    // as they do not start with '/'.
    if (!m_publishLocation.startsWith(QLatin1Char('/'))
        || (location.startsWith(kProjectDirectoryMacro) && !IsInProjectFolder(m_publishLocation)))
        m_publishLocation = m_projectFolder + QStringLiteral("Publish/");
    // The project counts as open, with all its fields set, before the page list is given a
    // reference to it and loads.
    m_open = true;
    m_modified = false;
    NoteChange();
    m_errorString.clear();

    pages->LoadAll(root.child("Pages"), *this);
    // The paths are passed on in file order, without a test that the photos still exist.
    QStringList photoPaths;
    for (pugi::xml_node image : root.child("Images").children("Image"))
        photoPaths.append(FromStoredPath(XmlValue::ToString(image.attribute("Source"))));
    photos->AddPhotos(photoPaths);
    return true;
}

bool CKestrineProject::Save(const IPhotoList *photos, IPageList *pages)
{
    if (!m_open || !photos || !pages) {
        m_errorString = m_open ? QStringLiteral("nothing to save") : QStringLiteral("no project is open");
        return false;
    }
    // The flags are lowered before the XML is built and are not touched again on success, so a
    // change noted while the pages are being written stays noted. On failure the lambda below puts
    // the old values back.
    const bool wasModified = m_modified;
    const bool hadUnsavedSteps = m_unsavedSteps;
    m_modified = false;
    m_unsavedSteps = false;
    const QByteArray bytes = ToXml(photos, pages);

    const auto fail = [&](const QString &reason) {
        m_errorString = reason;
        m_modified = wasModified;
        m_unsavedSteps = hadUnsavedSteps;
        return false;
    };
    // Replacing a file by renaming needs rights on its folder, not on the file itself, so the
    // owner's write permission is asked for explicitly.
    const QFileInfo existing(m_projectFile);
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner))
        return fail(QStringLiteral("%1 is write-protected").arg(m_projectFile));
    // The new content goes to a temporary file beside the old one and is
    // renamed over it only once completely written.
    QSaveFile out(m_projectFile);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(m_projectFile, out.errorString()));
    // The flush is checked first: the commit does not see an error of the
    // last, buffered bytes (a full disk) and would put a stump in place.
    if (out.write(bytes) != bytes.size() || !out.flush() || out.error() != QFileDevice::NoError) {
        // The text is taken before cancelWriting, so the message describes the write that failed.
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(QStringLiteral("cannot write %1: %2").arg(m_projectFile, reason));
    }
    if (!out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(m_projectFile, out.errorString()));
    m_errorString.clear();
    return true;
}

QByteArray CKestrineProject::ToXml(const IPhotoList *photos, IPageList *pages, XmlFor use) const
{
    // Builds the document in memory and changes neither the disk nor the fields. Save writes the
    // result; with XmlFor::Recovery the page entries are adjusted further down.
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("KestrineSolution");
    pugi::xml_node project = root.append_child("Project");
    // Margin and frame size have always been written unsigned.
    XmlValue::Append(project, "Name", m_name);
    XmlValue::Append(project, "PageWidth", m_pageWidth);
    XmlValue::Append(project, "PageHeight", m_pageHeight);
    XmlValue::Append(project, "PanelMargin", quint32(m_panelMargin));
    XmlValue::Append(project, "FrameSize", quint32(m_frameSize));
    XmlValue::Append(project, "BackgroundColor", m_backgroundColor);
    XmlValue::Append(project, "FrameColor", m_frameColor);
    // The test folds ".." first, so "/a/Album/../Out" does not count as inside "/a/Album/" and is
    // written unchanged.
    XmlValue::Append(project, "PublishLocation",
                     IsInProjectFolder(m_publishLocation) ? ToStoredPath(m_publishLocation)
                                                          : m_publishLocation);
    // Older readers pass over attributes they do not know.
    if (!m_publishTitle.isEmpty())
        XmlValue::Append(project, "PublishTitle", m_publishTitle);
    // From here an attribute is written only when it differs from its default, so the values
    // tested must stay equal to those Load assumes for a missing one: type 0, 300 dpi, no bleed.
    // Changing a default on one side alone would alter existing projects.
    if (!m_publishAutoOpen)
        XmlValue::Append(project, "PublishAutoOpen", false);
    if (m_publishRightToLeft)
        XmlValue::Append(project, "PublishRightToLeft", true);
    if (!m_publishLargeImages)
        XmlValue::Append(project, "PublishLargeImages", false);
    if (m_publishType != 0)
        XmlValue::Append(project, "PublishType", m_publishType);
    if (m_publishDpi != 300)
        XmlValue::Append(project, "PublishDpi", m_publishDpi);
    // Comparing a double exactly with zero works because SetPublishBleedMm rounds to tenths: 0.04
    // is already held as 0.
    if (m_publishBleedMm != 0)
        XmlValue::Append(project, "PublishBleed", m_publishBleedMm);
    pugi::xml_node pageNodes = root.append_child("Pages");
    if (pages)
        pages->SaveAll(pageNodes, *this);
    // Runs after SaveAll so that it overrides what the pages wrote. The attribute is added where
    // it is missing, so every Page element of a recovery copy carries "false".
    if (use == XmlFor::Recovery) {
        for (pugi::xml_node page : pageNodes.children("Page")) {
            pugi::xml_attribute direct = page.attribute("UseCanvasDirectly");
            if (!direct)
                direct = page.append_attribute("UseCanvasDirectly");
            direct.set_value("false");
        }
    }
    pugi::xml_node images = root.append_child("Images");
    // Without a photo list the Images element is still written, but empty.
    for (int i = 0; photos && i < photos->PhotoCount(); ++i) {
        XmlValue::Append(images.append_child("Image"), "Source", ToStoredPath(photos->PhotoAt(i)));
    }

    CByteWriter writer;
    // The output is UTF-16 little endian, indented with tabs. As format_write_bom is not among the
    // flags, pugixml puts no byte order mark in front.
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf16_le);
    return writer.bytes;
}

QString CKestrineProject::NewPagePath()
{
    if (!m_open)
        return QString();
    QThread::yieldCurrentThread();
    // The clock gives the name, as it always has; two pages made within one
    // millisecond, or a name that is taken already, move on to the next
    // number.
    qint32 number = qint32(QDeadlineTimer::current().deadline());
    // The clock value was cut to 32 bits, so the number may be negative: 3000000000 milliseconds
    // gives "-1294967296.pag".
    QString path;
    for (;;) {
        path = m_pagesFolder + QString::number(number) + QStringLiteral(".pag");
        // Both tests are needed: a path handed out earlier may have no file yet, and a file may
        // date from an earlier session.
        if (!m_issuedPagePaths.contains(path) && !QFileInfo::exists(path))
            break;
        // The step from INT_MAX to INT_MIN is written out because overflowing a signed integer is
        // undefined.
        number = number == INT_MAX ? INT_MIN : number + 1;
    }
    // No file is created here, so this set is what keeps the next call from returning the same
    // path.
    m_issuedPagePaths.insert(path);
    SetModified(true);
    return path;
}

QString CKestrineProject::ImportPhoto(const QString &source)
{
    if (!m_open)
        return QString();
    const QString fileName = GetFileNameOf(source);
    const QString folderName = GetLastFolderName(source);
    if (fileName.isEmpty())
        return QString();
    // Photos keep one level of their origin: if GetLastFolderName gives "Trip" for
    // "/x/Trip/a.jpg", the target is "Photos/Trip/a.jpg". Another source with the same two names
    // gets the same target, and the file already there is used as it is. ImportPhotoAsNew is the
    // way to get a separate copy.
    const QString target = folderName.isEmpty()
                               ? m_photosFolder + fileName
                               : m_photosFolder + folderName + QLatin1Char('/') + fileName;
    // Turned upright on the way in when the camera stored it sideways.
    if (!IsExistingFile(target))
        UprightCopy::Write(source, target);
    SetModified(true);
    // The file's presence decides the result, which covers both a fresh copy and one that was
    // there before.
    return IsExistingFile(target) ? target : QString();
}

QString CKestrineProject::ImportPhotoAsNew(const QString &source)
{
    if (!m_open || !IsOwnSubfolder(m_photosFolder))
        return QString();
    const QString folderName = GetLastFolderName(source);
    // FreePhotoName only finds a name and reserves nothing; the file appears when
    // UprightCopy::Write makes it.
    const QString target = FreePhotoName(
        folderName.isEmpty() ? m_photosFolder : m_photosFolder + folderName + QLatin1Char('/'), source);
    if (target.isEmpty() || UprightCopy::Write(source, target) == UprightCopy::Result::Failed)
        return QString();
    SetModified(true);
    return target;
}

void CKestrineProject::PurgeUnusedPhotos()
{
    if (!m_open)
        return;
    // A photo counts as unused when its use count is 0, so whatever still needs a file must have
    // called AddRef before this runs.
    if (IsOwnSubfolder(m_photosFolder)) {
        QStringList files;
        CollectMatchingFiles(files, m_photosFolder, false, QStringLiteral("*.*"), true);
        for (const QString &file : files) {
            // The suffix test spares other files kept in Photos/, and links are left in place.
            // DiscardUnusedPhoto then checks use and ownership for each file.
            if (IsPhotoName(file) && !QFileInfo(file).isSymLink())
                DiscardUnusedPhoto(file);
        }
    }
    SetModified(true);
}

void CKestrineProject::PurgePageSnapshots()
{
    if (!m_open || !IsOwnSubfolder(m_pagesFolder))
        return;
    QStringList files;
    CollectMatchingFiles(files, m_pagesFolder, false, QStringLiteral("*.pag"), true);
    for (const QString &file : files) {
        // Links are skipped, and DiscardPageSnapshot still has to accept each path before it is
        // removed.
        if (!QFileInfo(file).isSymLink())
            DiscardPageSnapshot(file);
    }
}

bool CKestrineProject::IsOwnSubfolder(const QString &folder) const
{
    // Existing under the expected name is not enough: the folder must also resolve inside the
    // project, so a Photos/ or Pages/ that is a link to elsewhere is refused.
    return m_open && !folder.isEmpty() && IsExistingFolder(folder) && ResolvesInside(folder, m_projectFolder);
}

// Returns the path respelled under m_pagesFolder when a page file may live there, or an empty
// string when it may not.
QString CKestrineProject::OwnPagePath(const QString &path) const
{
    if (path.isEmpty() || !IsOwnSubfolder(m_pagesFolder) || !ResolvesInside(path, m_pagesFolder))
        return QString();
    const QString resolved = ResolvedPath(path);
    // A path that names nothing yet is accepted, since a new page has no file. Something that
    // exists must be a regular file.
    if (QFileInfo::exists(resolved) && !IsRegularFile(resolved))
        return QString();
    // Use counts are looked up by path text, so the spelling given and the resolved one are both
    // asked; the spelling built below is asked as well before it is returned.
    if (resolved == ResolvedPath(m_projectFile) || ResolvesInside(resolved, m_photosFolder)
        || UseCount(path) > 0 || UseCount(resolved) > 0)
        return QString();
    // If "/a/Album/Pages/" resolves to "/real/Album/Pages" (17 characters),
    // "/real/Album/Pages/7.pag" is cut at 18, past the slash, and "7.pag" yields
    // "/a/Album/Pages/7.pag".
    const QString own = m_pagesFolder + resolved.mid(ResolvedPath(m_pagesFolder).size() + 1);
    return UseCount(own) > 0 ? QString() : own;
}

bool CKestrineProject::IsOwnPhotoFile(const QString &path) const
{
    // The project file is excluded by its resolved path, so another spelling or a link in the path
    // cannot make it pass for a photo.
    return !path.isEmpty() && IsOwnSubfolder(m_photosFolder) && ResolvesInside(path, m_photosFolder)
           && IsRegularFile(path) && ResolvedPath(path) != ResolvedPath(m_projectFile);
}

QString CKestrineProject::CopyPhotoIn(const QString &photo)
{
    if (!IsOwnSubfolder(m_photosFolder) || !IsRegularFile(photo))
        return QString();
    // The copy goes straight into Photos/ without a subfolder and does not pass through
    // UprightCopy, so it is not turned.
    const QString target = FreePhotoName(m_photosFolder, photo);
    if (target.isEmpty() || !CopyFileTo(target, photo, false))
        return QString();
    SetModified(true);
    return target;
}

bool CKestrineProject::DiscardPageSnapshot(const QString &path)
{
    return IsUsablePagePath(path) && IsExistingFile(path) && DiscardFile(path);
}

bool CKestrineProject::DiscardUnusedPhoto(const QString &path)
{
    // The tests run from left to right and DiscardFile is reached only when all hold, which
    // matters because it checks nothing itself.
    return UseCount(path) == 0 && IsOwnPhotoFile(path) && DiscardFile(path);
}

bool CKestrineProject::DiscardFile(const QString &path)
{
    // An installed discarder takes the place of the deletion altogether, and its answer is
    // reported as the result.
    if (m_discarder)
        return m_discarder(path);
    return QFile::remove(path);
}

// The counts live in CPhotoReferenceCount and not in this object, so Close and Load do not reset
// them here.
int CKestrineProject::AddRef(const QString &path)
{
    return CPhotoReferenceCount::AddRef(path);
}

int CKestrineProject::Release(const QString &path)
{
    return CPhotoReferenceCount::Release(path);
}

int CKestrineProject::UseCount(const QString &path)
{
    return CPhotoReferenceCount::UseCount(path);
}

QString CKestrineProject::ToStoredPath(const QString &path) const
{
    // The trailing '/' of the folder makes this prefix test exact: "/a/Album2/x.jpg" is not taken
    // to be inside "/a/Album/". Paths outside are returned unchanged.
    if (m_projectFolder.isEmpty() || !path.startsWith(m_projectFolder))
        return path;
    QString relative = path.mid(m_projectFolder.size());
    relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // With the project in "/a/Album/", "/a/Album/Photos/a.jpg" is stored as
    // "$(ProjectDirectory)Photos\a.jpg".
    return kProjectDirectoryMacro + relative;
}

QString CKestrineProject::FromStoredPath(const QString &stored) const
{
    if (!stored.startsWith(kProjectDirectoryMacro))
        return stored;
    QString relative = stored.mid(kProjectDirectoryMacro.size());
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The folder already ends with '/'; a relative part that starts with one
    // would double it.
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    // Any ".." in the relative part is kept, so the result can point outside the folder; Load
    // tests the publish location for that.
    return m_projectFolder + relative;
}

bool CKestrineProject::IsInProjectFolder(const QString &path) const
{
    // The added '/' lets the project folder itself count as inside: "/a/Album" becomes
    // "/a/Album/". This compares text only and follows no links.
    return !m_projectFolder.isEmpty() && !path.isEmpty()
           && (QDir::cleanPath(path) + QLatin1Char('/')).startsWith(m_projectFolder);
}

// Stricter than IsInProjectFolder: the project folder itself does not count, and links in the
// parent folders are followed. The last component is not resolved, so it may itself be a link or
// not exist yet.
bool CKestrineProject::IsInsideProjectFolder(const QString &path) const
{
    if (m_projectFolder.isEmpty() || path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(m_projectFolder) || clean.size() <= m_projectFolder.size())
        return false;
    // The name as written, ".." and all: the system folds ".." after a
    // link from where the link leads.
    const QString folder = ResolvedPath(QFileInfo(path).path());
    const QString root = ResolvedPath(m_projectFolder);
    // The '/' is added before comparing prefixes, so a neighbour such as "/a/Album2" does not
    // match the root "/a/Album".
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

QJsonObject CKestrineProject::Summary(const IPhotoList &photos) const
{
    QJsonArray photoPaths;
    for (int i = 0; i < photos.PhotoCount(); ++i)
        photoPaths.append(photos.PhotoAt(i));
    // Paths are given in full, not in their stored form, and colours as text from ColourText.
    return QJsonObject{
        {"name", m_name},
        {"projectFile", m_projectFile},
        {"projectFolder", m_projectFolder},
        {"pageWidth", m_pageWidth},
        {"pageHeight", m_pageHeight},
        {"panelMargin", m_panelMargin},
        {"frameSize", m_frameSize},
        {"backgroundColor", ColourText(m_backgroundColor)},
        {"frameColor", ColourText(m_frameColor)},
        {"publishLocation", m_publishLocation},
        {"photos", photoPaths},
    };
}

template <typename T> void CKestrineProject::Change(T &field, const T &value)
{
    // Setting the value already held leaves the modified mark alone. The comparison is exact, also
    // for the bleed, which its setter has made finite and rounded beforehand.
    if (field != value) {
        field = value;
        SetModified(true);
    }
}

void CKestrineProject::SetPublishLocation(const QString &location)
{
    Change(m_publishLocation, location);
}

void CKestrineProject::SetPageWidth(int width)
{
    // Width and height are stored here as given; the limits on page sides are applied in Load.
    Change(m_pageWidth, width);
}

void CKestrineProject::SetPageHeight(int height)
{
    Change(m_pageHeight, height);
}

void CKestrineProject::SetPanelMargin(int margin)
{
    Change(m_panelMargin, margin);
}

void CKestrineProject::SetFrameSize(int size)
{
    Change(m_frameSize, size);
}

void CKestrineProject::SetBackgroundColor(quint32 colour)
{
    Change(m_backgroundColor, colour);
}

void CKestrineProject::SetFrameColor(quint32 colour)
{
    Change(m_frameColor, colour);
}

void CKestrineProject::SetPublishImageFormat(int format)
{
    Change(m_publishImageFormat, format);
}

void CKestrineProject::SetPublishTitle(const QString &title)
{
    Change(m_publishTitle, title);
}

void CKestrineProject::SetPublishAutoOpen(bool open)
{
    Change(m_publishAutoOpen, open);
}

void CKestrineProject::SetPublishRightToLeft(bool rightToLeft)
{
    Change(m_publishRightToLeft, rightToLeft);
}

void CKestrineProject::SetPublishLargeImages(bool large)
{
    Change(m_publishLargeImages, large);
}

void CKestrineProject::SetPublishType(int type)
{
    // A type this program does not know (a newer one) publishes HTML.
    Change(m_publishType, type >= 0 && type <= 3 ? type : 0);
}

void CKestrineProject::SetPublishDpi(int dpi)
{
    // Out-of-range values move to the nearer end: 50 becomes 72 and 2400 becomes 1200.
    Change(m_publishDpi, std::clamp(dpi, 72, 1200));
}

void CKestrineProject::SetPublishBleedMm(double bleed)
{
    // Tenths of a millimetre are all a print shop asks for.
    const double held = std::isfinite(bleed) ? std::clamp(bleed, 0.0, 10.0) : 0.0;
    // 3.14 gives 31.4, rounds to 31 and is held as 3.1. Above, 12 was cut to 10, and a negative,
    // infinite or NaN value became 0.
    Change(m_publishBleedMm, std::round(held * 10) / 10);
}

void CKestrineProject::SetAutoPageSize(bool automatic)
{
    Change(m_autoPageSize, automatic);
}
