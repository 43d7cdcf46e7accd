#pragma once

// Registers the project file type (*.kst) for the user on the XDG desktop,
// so that file managers show project files with their icon and open them
// with Pagora. Everything is written under the user's data folder
// ($XDG_DATA_HOME, by default ~/.local/share), in the order:
//   1. mime/packages/pagora-kst.xml — the shared-mime-info package that maps
//      "*.kst" to application/x-kst-document and names the type
//      "KST.Document";
//   2. icons/hicolor/scalable/mimetypes/application-x-kst-document.svg — the
//      document icon that ships inside the program;
//   3. applications/pagora-kst.desktop — the entry whose Exec runs this
//      program file with the document.
// Each file is compared with what it should hold and written only when it
// differs or is missing; a file that exists but cannot be read is left
// alone. Once one file has been written every later one is written without
// comparing. When anything was written the desktop databases are refreshed.

#include <functional>

#include <QByteArray>
#include <QString>

class CFileAssociation {
public:
    // Refreshes the desktop's caches of the data folder after a change.
    using Notifier = std::function<void(const QString &dataHome)>;

    inline static const QString kMimeType = QStringLiteral("application/x-kst-document");
    inline static const QString kTypeName = QStringLiteral("KST.Document");

    // dataHome empty: $XDG_DATA_HOME when set to an absolute path, otherwise
    // ~/.local/share.
    explicit CFileAssociation(const QString &programPath, const QString &dataHome = QString());

    // Compares and writes as described above. False when a file could not
    // be written; the files after it are then not written.
    bool Register();

    // Replaces the default notifier, which runs update-mime-database and
    // update-desktop-database (those present) without waiting for them.
    void SetNotifier(Notifier notifier) { m_notifier = std::move(notifier); }

    // Results of the last Register.
    int WrittenCount() const { return m_written; }
    bool Notified() const { return m_notified; }
    const QString &ErrorString() const { return m_error; }

    const QString &DataHome() const { return m_dataHome; }
    QString PackagePath() const;
    QString IconPath() const;
    QString DesktopEntryPath() const;

    // What the three files should hold.
    QByteArray WantedPackage() const;
    static QByteArray WantedIcon();
    QByteArray WantedDesktopEntry() const;

    // The desktop entry's Exec value: the quoted program path and the
    // document, escaped as desktop entries require.
    static QString ExecValue(const QString &programPath);

    // $XDG_DATA_HOME, or ~/.local/share; ends with '/'.
    static QString DefaultDataHome();

private:
    static void RunDesktopTools(const QString &dataHome);

    QString m_programPath;
    QString m_dataHome;
    Notifier m_notifier;
    int m_written = 0;
    bool m_notified = false;
    QString m_error;
};
