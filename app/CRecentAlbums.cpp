/*
 * Holds the album list in memory and mirrors it to a small XML file. Add and Remove both run Load,
 * change the list, then Save, so the file's state, not the list in memory, is the starting point
 * of a change. Paths are normalised on the way in, which lets plain string comparison find
 * repeats.
 */
#include "app/CRecentAlbums.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <pugixml.hpp>

#include "publish/files/FileHelpers.h"

namespace {

// Eight paths take a few kilobytes; anything far beyond is not our file.
constexpr qint64 kLargestFile = 256 * 1024;

// pugixml may deliver the document in several pieces; they are gathered here because WriteNewFile
// takes the content as a whole.
class CByteWriter final : public pugi::xml_writer {
public:
    void write(const void *data, size_t size) override
    {
        bytes.append(static_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};

} // namespace

CRecentAlbums::CRecentAlbums(const QString &file) : m_file(file.isEmpty() ? DefaultFile() : file) {}

QString CRecentAlbums::DefaultFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + QStringLiteral("/RecentAlbums.xml"));
}

QString CRecentAlbums::Normalised(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // "/a/./b/../c.kst" becomes "/a/c.kst", and a relative path is resolved against the current
    // directory. Symbolic links are not resolved, so one album reached by two routes can be listed
    // twice.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool CRecentAlbums::Load()
{
    // Cleared before anything can fail, so a false result goes with an empty list.
    m_albums.clear();
    m_errorString.clear();
    if (m_file.isEmpty() || !QFileInfo::exists(m_file))
        return true;
    QFile file(m_file);
    QString error;
    if (!OpenRegularFile(file, m_file, kLargestFile, &error)) {
        m_errorString = error;
        return false;
    }
    const QByteArray bytes = file.readAll();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), size_t(bytes.size()));
    const pugi::xml_node root = document.child("RecentAlbums");
    // Both tests are needed: after a parse error pugixml can still hold the part of the tree it
    // had read, root included.
    if (!parsed || !root) {
        m_errorString = QStringLiteral("%1 is not a list of albums").arg(m_file);
        return false;
    }
    for (pugi::xml_node album : root.children("Album")) {
        const QString path = QString::fromUtf8(album.attribute("Path").value());
        // Only what the program itself writes: absolute paths, each once.
        if (!path.startsWith(QLatin1Char('/')))
            continue;
        const QString normalised = Normalised(path);
        if (!m_albums.contains(normalised))
            m_albums.append(normalised);
        // Skipped and repeated entries do not count towards the limit.
        if (m_albums.size() == kMaxAlbums)
            break;
    }
    return true;
}

bool CRecentAlbums::Add(const QString &projectFile)
{
    const QString path = Normalised(projectFile);
    if (path.isEmpty())
        return false;
    // Another window may have added since this one read the list.
    Load();
    // Removing first turns a repeat into a move: A, B, C with C added becomes C, A, B. A new path
    // on a full list makes nine, and the last one goes.
    m_albums.removeAll(path);
    m_albums.prepend(path);
    while (m_albums.size() > kMaxAlbums)
        m_albums.removeLast();
    return Save();
}

bool CRecentAlbums::Remove(const QString &projectFile)
{
    const QString path = Normalised(projectFile);
    // The result is not examined: if the file is damaged, the list starts empty and Save goes on
    // to replace the file.
    Load();
    m_albums.removeAll(path);
    return Save();
}

bool CRecentAlbums::Save()
{
    if (m_file.isEmpty()) {
        m_errorString = QStringLiteral("there is no settings folder");
        return false;
    }
    const QString folder = QFileInfo(m_file).absolutePath();
    if (!EnsureFolder(folder)) {
        m_errorString = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("RecentAlbums");
    for (const QString &album : m_albums)
        root.append_child("Album").append_attribute("Path").set_value(album.toUtf8().constData());
    CByteWriter writer;
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    if (!WriteNewFile(m_file, writer.bytes, &m_errorString))
        return false;
    // Also drops the message that a failed Load() may have left earlier in the same Add or Remove.
    m_errorString.clear();
    return true;
}
