/*
 * Registers the project file type for one user by writing a MIME package, an icon and a desktop
 * entry below the data folder. Register builds the wanted content of each, compares it with what
 * is on disk, writes where needed and calls the notifier once if anything was written. The three
 * files refer to each other through the MIME type and the icon name, so a change to either has to
 * be made in all the places that use it.
 */
#include "app/CFileAssociation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The project document icon: an album page with a photo and a text line.
const char kDocumentIcon[] = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <path d="M12 4h30l12 12v44H12z" fill="#fdfdfb" stroke="#5a5a5a" stroke-width="2" stroke-linejoin="round"/>
  <path d="M42 4v12h12" fill="#e4e4e0" stroke="#5a5a5a" stroke-width="2" stroke-linejoin="round"/>
  <rect x="18" y="22" width="30" height="22" fill="#7fb2e5"/>
  <path d="M18 44l10-12 7 8 5-5 8 9z" fill="#4f8a3c"/>
  <circle cx="41" cy="28" r="3" fill="#f4d35e"/>
  <rect x="18" y="50" width="22" height="3" rx="1.5" fill="#9a9a9a"/>
</svg>
)svg";

// As long as nothing has been written, Missing and Different lead to a write, while Equal and
// Unreadable leave the file alone.
enum class Presence { Missing, Equal, Different, Unreadable };

Presence Compare(const QString &path, const QByteArray &wanted)
{
    const QFileInfo info(path);
    // A link whose target is gone does not count as existing, so it is tested separately. It then
    // fails to open and is reported as Unreadable, not Missing.
    if (!info.exists() && !info.isSymLink())
        return Presence::Missing;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return Presence::Unreadable;
    // One byte more than wanted is enough to tell a longer file apart.
    const QByteArray current = file.read(wanted.size() + 1);
    return current == wanted ? Presence::Equal : Presence::Different;
}

bool Write(const QString &path, const QByteArray &content, QString &error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the previous file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()
        || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

CFileAssociation::CFileAssociation(const QString &programPath, const QString &dataHome)
    : m_programPath(programPath)
    , m_dataHome(dataHome.isEmpty() ? DefaultDataHome() : dataHome)
    , m_notifier(&CFileAssociation::RunDesktopTools)
{
    // The path methods append to the folder directly and need the slash.
    if (!m_dataHome.endsWith(u'/'))
        m_dataHome += u'/';
}

QString CFileAssociation::DefaultDataHome()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative values are invalid and ignored, as the base directory rules say.
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    if (!home.endsWith(u'/'))
        home += u'/';
    return home;
}

QString CFileAssociation::PackagePath() const
{
    return m_dataHome + QStringLiteral("mime/packages/pagora-kst.xml");
}

QString CFileAssociation::IconPath() const
{
    return m_dataHome
           + QStringLiteral("icons/hicolor/scalable/mimetypes/application-x-kst-document.svg");
}

QString CFileAssociation::DesktopEntryPath() const
{
    return m_dataHome + QStringLiteral("applications/pagora-kst.desktop");
}

QByteArray CFileAssociation::WantedPackage() const
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <comment>%2</comment>\n"
               "    <glob pattern=\"*.kst\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(kMimeType, kTypeName)
        .toUtf8();
}

QByteArray CFileAssociation::WantedIcon()
{
    return QByteArray(kDocumentIcon);
}

QString CFileAssociation::ExecValue(const QString &programPath)
{
    // Inside the double quotes of an Exec argument, '"', '`', '$' and '\'
    // are escaped with a backslash; '%' is doubled so that it cannot be read
    // as a field code. The document is the field code %f, which the desktop
    // hands over as one argument of its own (field codes may not be quoted).
    QString argument = QStringLiteral("\"");
    // The path /opt/a$b/100% becomes "/opt/a\$b/100%%" here, quotes included.
    for (QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            argument += u'\\';
        if (c == u'%')
            argument += u'%';
        argument += c;
    }
    argument += u'"';

    // Then the escapes of every string value of a desktop entry.
    QString value;
    // A reader undoes the string escapes first and the Exec quoting second, so they are applied in
    // the opposite order. The \$ from above becomes \\$, and a backslash in the path itself ends
    // up as four.
    for (QChar c : argument) {
        switch (c.unicode()) {
        case u'\\': value += QStringLiteral("\\\\"); break;
        case u'\n': value += QStringLiteral("\\n"); break;
        case u'\t': value += QStringLiteral("\\t"); break;
        case u'\r': value += QStringLiteral("\\r"); break;
        default: value += c; break;
        }
    }
    return value + QStringLiteral(" %f");
}

QByteArray CFileAssociation::WantedDesktopEntry() const
{
    // Both values go in through one arg call, which replaces the markers in a single pass. With
    // two chained calls, a percent sign and digit from the program path could be taken for a
    // marker.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Pagora\n"
                          "Comment=Open a Pagora photo album project\n"
                          "Exec=%1\n"
                          "Icon=application-x-kst-document\n"
                          "MimeType=%2;\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n")
        .arg(ExecValue(m_programPath), kMimeType)
        .toUtf8();
}

bool CFileAssociation::Register()
{
    // The results describe the latest run only, so they are reset first.
    m_written = 0;
    m_notified = false;
    m_error.clear();

    const struct {
        QString path;
        QByteArray wanted;
    } files[] = {
        {PackagePath(), WantedPackage()},
        {IconPath(), WantedIcon()},
        {DesktopEntryPath(), WantedDesktopEntry()},
    };
    bool ok = true;
    for (const auto &file : files) {
        // After the first write the remaining files are written without comparing. If only the
        // icon differs, the package is skipped, and the icon and the desktop entry are both
        // written.
        if (m_written == 0) {
            const Presence presence = Compare(file.path, file.wanted);
            // An unreadable file is passed over without an error, so it does not make Register
            // return false.
            if (presence == Presence::Equal || presence == Presence::Unreadable)
                continue;
        }
        if (!Write(file.path, file.wanted, m_error)) {
            ok = false;
            // Files written before the failure stay and are still counted, so the notifier below
            // runs for them even though the result is false.
            break;
        }
        ++m_written;
    }
    if (m_written > 0 && m_notifier) {
        m_notifier(m_dataHome);
        m_notified = true;
    }
    return ok;
}

void CFileAssociation::RunDesktopTools(const QString &dataHome)
{
    // Arguments go straight to the tools, never through a shell.
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // A tool that is not installed is skipped. The tools run detached, so start-up does not wait
    // for them and their outcome is not known here.
    if (!mime.isEmpty())
        QProcess::startDetached(mime, {dataHome + QStringLiteral("mime")});
    const QString desktop =
        QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktop.isEmpty())
        QProcess::startDetached(desktop, {dataHome + QStringLiteral("applications")});
}
