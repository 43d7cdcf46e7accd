/*
 * Takes a project file through path check, load, parse and a search for its settings, stopping at
 * the first failure with a message. Read does the file work and leaves the rest to ReadFrom. Both
 * begin with Start, so nothing of an earlier project survives a failed attempt.
 */
#include "app/CProjectFileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/CKestrineProject.h"
#include "publish/files/FileHelpers.h"

bool CProjectFileReader::Start(const QString &path)
{
    // m_settings is only a handle into m_document, so the two must be reset together or it would
    // point into a freed tree.
    m_document.reset();
    m_settings = pugi::xml_node();
    m_path.clear();
    if (path.isEmpty() || !CKestrineProject::IsProjectFile(path)) {
        m_errorString = NotAProjectFile(path);
        return false;
    }
    return true;
}

bool CProjectFileReader::Read(const QString &path)
{
    if (!Start(path))
        return false;
    QFile file(path);
    QString reason;
    if (!OpenRegularFile(file, path, kMaxFileSize, &reason)) {
        m_errorString = QStringLiteral("cannot read %1: %2").arg(path, reason);
        return false;
    }
    return ReadFrom(path, file.readAll(), path);
}

bool CProjectFileReader::ReadFrom(const QString &path, const QByteArray &content,
                                  const QString &contentName)
{
    if (!Start(path))
        return false;
    const pugi::xml_parse_result parsed = m_document.load_buffer(content.constData(), content.size());
    if (!parsed || !m_document.document_element()) {
        m_errorString = QStringLiteral("%1 is not readable XML: %2")
                            .arg(contentName, QString::fromUtf8(parsed.description()));
        return false;
    }
    // A document without settings is not a project, and nothing of it is
    // taken.
    const pugi::xml_node settings = m_document.document_element().child("Project");
    if (!settings) {
        m_errorString = QStringLiteral("%1 holds no project").arg(contentName);
        return false;
    }
    // Set only after all checks have passed, which is what makes IsRead() a test for complete
    // success.
    m_settings = settings;
    m_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    m_errorString.clear();
    return true;
}

// Meant for a path already refused: it does not look at the folders itself, but blames them
// whenever the file exists.
QString CProjectFileReader::NotAProjectFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QStringLiteral("%1 is not a project file: there is no such file").arg(path);
    return QStringLiteral("%1 is not a project file: its folder lacks Photos, Pages or Publish")
        .arg(path);
}
