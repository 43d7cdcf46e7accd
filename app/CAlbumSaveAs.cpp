/*
 * Copies the open album to another folder in two steps: SetTarget turns the chosen project file
 * into a checked folder, name and file path, and Write fills that folder. Write takes the project
 * as XML, gathers the distinct attribute values that start with the project directory macro,
 * copies the files they name to the same relative places and saves the XML last. SetTarget must
 * have succeeded first, because Write refuses an empty m_folder. Once Write starts making folders,
 * a failure or a cancel goes through RemoveWhatWasMade.
 */
#include "app/CAlbumSaveAs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <pugixml.hpp>

#include "app/CKestrineProject.h"
#include "publish/files/FileHelpers.h"

namespace {

const QString kProjectDirectoryMacro = QStringLiteral("$(ProjectDirectory)");

class CByteWriter final : public pugi::xml_writer {
public:
    void write(const void *data, size_t size) override
    {
        // pugixml hands over its output in pieces, so each one is added to the end.
        bytes.append(static_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};

// The part of a stored value after the macro as a relative path, or empty
// when it is none that stays inside the folder ("..", an absolute path).
QString RelativePartOf(const QString &stored)
{
    // The caller must have checked the macro prefix, as it is cut off by length alone.
    // "$(ProjectDirectory)\Photos\x\..\a.jpg" gives "Photos/a.jpg", while
    // "$(ProjectDirectory)/../a.jpg" cleans to "../a.jpg" and gives an empty result.
    QString relative = stored.mid(kProjectDirectoryMacro.size());
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A slash left in front would make the path absolute, and it would be refused below.
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QString clean = QDir::cleanPath(relative);
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..")
        || clean.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(clean))
        return QString();
    return clean;
}

// Every value in the document that names something inside the album.
void CollectAlbumPaths(pugi::xml_node node, QStringList &stored, QSet<QString> &seen)
{
    // The list keeps document order and the set drops repeats. Only attribute values are looked
    // at, not the text inside elements.
    for (pugi::xml_attribute attribute : node.attributes()) {
        const QString value = QString::fromUtf8(attribute.value());
        if (value.startsWith(kProjectDirectoryMacro) && !seen.contains(value)) {
            seen.insert(value);
            stored.append(value);
        }
    }
    for (pugi::xml_node child : node.children())
        CollectAlbumPaths(child, stored, seen);
}

} // namespace

CAlbumSaveAs::CAlbumSaveAs(const CKestrineProject &project) : m_project(project) {}

bool CAlbumSaveAs::Fail(const QString &reason)
{
    m_errorString = reason;
    return false;
}

bool CAlbumSaveAs::SetTarget(const QString &projectFile)
{
    // Cleared before any check, so that after a refused target Write fails instead of using an
    // earlier choice.
    m_folder.clear();
    m_name.clear();
    m_projectFile.clear();
    m_errorString.clear();
    if (!m_project.IsOpen())
        return Fail(QStringLiteral("No album is open."));
    if (projectFile.isEmpty())
        return Fail(QStringLiteral("Please enter a name for the album."));
    const QFileInfo chosen(QDir::cleanPath(QFileInfo(projectFile).absoluteFilePath()));
    QString name = chosen.fileName();
    if (name.endsWith(QLatin1String(".kst"), Qt::CaseInsensitive))
        name.chop(4);
    // "Trip.kst" has become "Trip" by now, and a bare ".kst" has become empty. The name also
    // serves as a folder name, so "." and ".." must not get through.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.startsWith(QLatin1Char('.')))
        return Fail(QStringLiteral("\"%1\" cannot be the name of an album.").arg(chosen.fileName()));

    // The folder the user made for the album, or one made beside the file.
    const QString parent = chosen.absolutePath();
    QString folder = parent;
    // For "/albums/Trip/Trip.kst" the folder is "/albums/Trip" if that exists and is empty,
    // otherwise "/albums/Trip/Trip".
    if (!(QFileInfo(parent).fileName() == name && IsExistingFolder(parent) && IsFolderEmpty(parent)))
        folder = QDir::cleanPath(parent + QLatin1Char('/') + name);

    const QString album = m_project.ProjectFolder();
    const QString resolvedFolder = ResolvedPath(folder);
    const QString resolvedAlbum = ResolvedPath(album);
    if (resolvedFolder == resolvedAlbum || ResolvesInside(folder, album))
        return Fail(QStringLiteral("The album cannot be saved inside itself:\n%1\nPlease choose a folder "
                                   "outside %2.")
                        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(resolvedAlbum)));
    // QFileInfo::exists follows links and is false for one whose target is gone, so links are
    // asked about separately.
    if (QFileInfo::exists(folder) || IsSymbolicLink(folder)) {
        if (!IsExistingFolder(folder) || IsSymbolicLink(folder))
            return Fail(QStringLiteral("%1 is a file, not a folder.\nPlease choose another name.")
                            .arg(QDir::toNativeSeparators(folder)));
        if (!IsFolderEmpty(folder))
            return Fail(QStringLiteral("The folder %1 is not empty.\nSave As writes the album into a new "
                                       "or empty folder; please choose another name or place.")
                            .arg(QDir::toNativeSeparators(folder)));
    }
    // Set only after every check has passed. Write appends names directly to it, so the slash at
    // the end is needed.
    m_folder = folder + QLatin1Char('/');
    m_name = name;
    m_projectFile = m_folder + name + QStringLiteral(".kst");
    return true;
}

void CAlbumSaveAs::RemoveWhatWasMade()
{
    if (m_folder.isEmpty())
        return;
    // Deletes the whole tree, which relies on SetTarget accepting only a new or empty folder.
    DeleteFolderTree(m_folder);
    // A folder the user made for the album stays, empty as it was.
    if (m_folderExisted)
        QDir().mkpath(m_folder);
}

bool CAlbumSaveAs::Write(const IPhotoList &photos, IPageList &pages, const Progress &progress)
{
    m_notCopied.clear();
    m_errorString.clear();
    if (m_folder.isEmpty())
        return Fail(QStringLiteral("Nowhere to save the album."));

    // The album as it is now, every page to be drawn anew from its photos.
    const QByteArray xml = m_project.ToXml(&photos, &pages, CKestrineProject::XmlFor::Recovery);
    // The bytes from ToXml are parsed as little-endian UTF-16, and the changed document is saved
    // in the same encoding.
    pugi::xml_document document;
    if (!document.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default,
                              pugi::encoding_utf16_le))
        return Fail(QStringLiteral("The album could not be put into words."));
    // The copy carries the name taken from its new project file, not that of the album it came
    // from.
    if (pugi::xml_node settings = document.document_element().child("Project")) {
        pugi::xml_attribute name = settings.attribute("Name");
        if (!name)
            name = settings.append_attribute("Name");
        name.set_value(m_name.toUtf8().constData());
    }
    QStringList stored;
    QSet<QString> seen;
    // The values are gathered but not rewritten: they are relative to the macro, so they fit the
    // new folder as they stand.
    CollectAlbumPaths(document.document_element(), stored, seen);

    // Must be noted before EnsureFolder runs, or a folder made here would pass for the user's own
    // and be put back after a failure.
    m_folderExisted = IsExistingFolder(m_folder);
    for (const QString &sub : {QStringLiteral("Photos"), QStringLiteral("Pages"), QStringLiteral("Publish")}) {
        if (!EnsureFolder(m_folder + sub)) {
            RemoveWhatWasMade();
            return Fail(QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(m_folder + sub)));
        }
    }

    const QString album = m_project.ProjectFolder();
    const QString resolvedAlbum = ResolvedPath(album);
    const int total = int(stored.size());
    QSet<QString> copied; // one file, however many ways the album writes its name
    for (int i = 0; i < total; ++i) {
        // The count covers the gathered values, including those skipped below, so it can be higher
        // than the number of files copied.
        if (progress && !progress(i, total)) {
            RemoveWhatWasMade();
            // An empty error string is how the caller tells a cancel from a failure.
            m_errorString.clear();
            return false;
        }
        const QString relative = RelativePartOf(stored[i]);
        // "$(ProjectDirectory)Photos\a.jpg" and "$(ProjectDirectory)/Photos/a.jpg" are two entries
        // in stored, but both become "Photos/a.jpg", so the second is skipped.
        if (relative.isEmpty() || copied.contains(relative))
            continue;
        copied.insert(relative);
        const QString source = album + relative;
        // Folders named by the album (its publish folder) are not files to
        // carry; the new album has its own.
        if (IsExistingFolder(source) && !IsSymbolicLink(source))
            continue;
        // Only the album's own regular files: never through a link.
        const bool own = !IsSymbolicLink(source) && IsRegularFile(source)
                         && ResolvedPath(source).startsWith(resolvedAlbum + QLatin1Char('/'));
        // A file left out does not stop the copy; it is only listed for the caller.
        if (!own) {
            m_notCopied.append(source);
            continue;
        }
        const QString target = m_folder + relative;
        if (!CopyFileTo(target, source, false)) {
            RemoveWhatWasMade();
            return Fail(QStringLiteral("Cannot copy %1 to %2.")
                            .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
        }
    }
    if (progress)
        progress(total, total);

    CByteWriter writer;
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf16_le);
    QString error;
    if (!WriteNewFile(m_projectFile, writer.bytes, &error)) {
        RemoveWhatWasMade();
        return Fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_projectFile), error));
    }
    return true;
}
