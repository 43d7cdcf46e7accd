#pragma once

// A project file read and checked, before anything of it is taken into the
// project: the window opens a project in two steps so that a file that
// turns out not to be a project leaves the open album exactly as it was.
//
// Read touches no shared state and may run on any thread.

#include <QString>

#include <pugixml.hpp>

class CProjectFileReader {
public:
    // The largest project file read: far beyond any album's, it only keeps
    // a damaged or hostile file from taking all memory.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    // Reads and parses path. False, with ErrorString() naming the file and
    // the reason, when path is not a project file (CKestrineProject::
    // IsProjectFile), is no regular file (a FIFO, a device) or larger than
    // kMaxFileSize, cannot be read, is not XML or has no "Project" element.
    bool Read(const QString &path);
    // The same for content that stands in for the file at path (a recovery
    // copy read elsewhere): path must pass for a project file, and Path()
    // is path; errors name contentName.
    bool ReadFrom(const QString &path, const QByteArray &content, const QString &contentName);

    // Why path does not pass for a project file: it is missing or its folder
    // lacks one of Photos, Pages and Publish.
    static QString NotAProjectFile(const QString &path);

    bool IsRead() const { return bool(m_settings); }
    // The absolute path of the file read.
    const QString &Path() const { return m_path; }
    // The document element (its name is not examined, so files of any era
    // read alike) and its "Project" element with the settings.
    pugi::xml_node Root() const { return m_document.document_element(); }
    pugi::xml_node Settings() const { return m_settings; }
    const QString &ErrorString() const { return m_errorString; }

private:
    // Forgets what was read; false (with the reason) when path is no
    // project file.
    bool Start(const QString &path);
    pugi::xml_document m_document;
    pugi::xml_node m_settings;
    QString m_path;
    QString m_errorString;
};
