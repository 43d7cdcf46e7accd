#pragma once

// The viewer settings of one publish run. WriteSettings writes setting.xml
// next to main.swf and the Images folder of an output folder (the flip-book
// viewers read it) and copies the background music there; MakeViewerFiles
// then has libtessary.so write main.swf, index.html and the browser viewer.
//
// Used on the user-interface thread after the pages are rendered:
// construct, set logo and background sound, WriteSettings, and only when
// that returned true, MakeViewerFiles.

#include <QString>
#include <QSize>

class CPublish {
public:
    CPublish() = default;

    // Writes <folder of moviePath>setting.xml and copies the background music
    // beside it, both as new files. False (and nothing written) for no pages,
    // an empty movie path or page folder, or a page folder that is not a
    // folder; false also when setting.xml cannot be written or what would be
    // written does not read back. backColour is 0x00BBGGRR.
    bool WriteSettings(int pageCount, QSize pageSize, const QString &moviePath,
                       quint32 backColour, const QString &pageFolder);

    // Loads libtessary.so from LibraryPath(), calls its work() with the movie
    // path, page size and back colour from inside the output folder, and
    // unloads it again. Returns work()'s result, or -1 when the settings were
    // not saved or the library or its export is missing.
    int MakeViewerFiles();

    // The viewer library, by absolute path: never found through a search path
    // or the current folder. Defaults to DefaultLibraryPath().
    void SetLibraryPath(const QString &path) { m_libraryPath = path; }
    QString LibraryPath() const;
    // libtessary.so in the program's own folder.
    static QString DefaultLibraryPath();
    // Why the last MakeViewerFiles returned anything but 0; empty otherwise.
    QString LibraryError() const { return m_libraryError; }

    // The viewer's document, as WriteSettings saves it. Characters XML 1.0
    // cannot hold are left out of its texts.
    QByteArray SettingsXml() const;
    // Why the last WriteSettings did not write setting.xml; empty otherwise.
    QString SettingsError() const { return m_settingsError; }
    // What bgsound names: the music's file name, as it is copied beside
    // setting.xml.
    QString MusicName() const;

    bool saved = false;
    int pageWidth = 0;
    int pageHeight = 0;
    quint32 backColour = 0xCCCCCC;
    int pageCount = 0;
    QString moviePath;
    QString pageFolder;
    QString fileExtension = QStringLiteral("jpg");
    QString information;
    QString logo;
    QString logoUrl;
    QString flipSound = QStringLiteral("[default]");
    QString backgroundSound;
    int rightToLeft = 0;
    int hideSeam = 0;
    int print = 1;
    int thumbnails = 1;
    QString advertTitle;
    QString advertAuthor;
    int readMode = 0;
    int controlBar = 1;
    int shareButton = 1;
    int aboutButton = 0;
    int fullScreenButton = 1;
    int autoFlipSpeed = 10;

private:
    QString OutputFolder() const;

    QString m_libraryPath;
    QString m_libraryError;
    QString m_settingsError;
};
