#include "publish/CPublish.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"
#include "tessary/Tessary.h"

namespace {

class CByteArrayWriter final : public pugi::xml_writer {
public:
    void write(const void *data, size_t size) override
    {
        bytes.append(static_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};

// The text without the characters XML 1.0 cannot hold (most C0 controls,
// lone surrogates, U+FFFE and U+FFFF): written escaped or not, any of them
// leaves a document no viewer reads.
QByteArray XmlText(const QString &value)
{
    QString kept;
    kept.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            kept.append(c);
            kept.append(value.at(++i));
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD
                             || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            kept.append(c);
    }
    return kept.toUtf8();
}

void AddText(pugi::xml_node root, const char *name, const QString &value)
{
    root.append_child(name).text().set(XmlText(value).constData());
}

// The written document reads back as the viewer's settings.
bool ReadsBack(const QByteArray &xml)
{
    pugi::xml_document doc;
    return doc.load_buffer(xml.constData(), size_t(xml.size())) && doc.child("Tovak");
}

void AddNumber(pugi::xml_node root, const char *name, int value)
{
    root.append_child(name).text().set(value);
}

} // namespace

QString CPublish::DefaultLibraryPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/')
           + QLatin1String(kTessaryLibraryName);
}

QString CPublish::LibraryPath() const
{
    return m_libraryPath.isEmpty() ? DefaultLibraryPath() : m_libraryPath;
}

QString CPublish::OutputFolder() const
{
    return GetFolderOf(moviePath);
}

QString CPublish::MusicName() const
{
    // The music is copied beside setting.xml: its own name is where the
    // viewers find it, and its folder on this machine is nobody's business.
    QString music = backgroundSound;
    while (music.endsWith(QLatin1Char('/')))
        music.chop(1);
    return GetFileNameOf(music);
}

QByteArray CPublish::SettingsXml() const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Tovak");
    root.append_attribute("information").set_value(XmlText(information).constData());
    AddNumber(root, "pagewidth", pageWidth);
    AddNumber(root, "pageheight", pageHeight);
    AddNumber(root, "pagecount", pageCount);
    AddText(root, "pagedir", pageFolder);
    AddText(root, "fileext", fileExtension);
    AddText(root, "logo", logo);
    AddText(root, "logourl", logoUrl);
    AddText(root, "flipsound", flipSound);
    AddText(root, "bgsound", MusicName());
    AddNumber(root, "righttoleft", rightToLeft);
    AddNumber(root, "hidesew", hideSeam);
    AddNumber(root, "print", print);
    AddNumber(root, "thumbnails", thumbnails);
    AddText(root, "ad_title", advertTitle);
    AddText(root, "ad_author", advertAuthor);
    AddNumber(root, "readmode", readMode);
    AddNumber(root, "controlbar", controlBar);
    AddNumber(root, "sharebutton", shareButton);
    AddNumber(root, "aboutbutton", aboutButton);
    AddNumber(root, "fullscreenbutton", fullScreenButton);
    AddNumber(root, "sharepage", 1);
    AddNumber(root, "autoflipspeed", autoFlipSpeed);

    CByteArrayWriter writer;
    doc.save(writer, "\t", pugi::format_indent | pugi::format_no_empty_element_tags,
             pugi::encoding_utf8);
    return writer.bytes;
}

bool CPublish::WriteSettings(int pageCount_, QSize pageSize, const QString &moviePath_,
                             quint32 backColour_, const QString &pageFolder_)
{
    if (moviePath_.isEmpty() || pageCount_ == 0 || pageFolder_.isEmpty())
        return false;

    moviePath = moviePath_;
    pageWidth = pageSize.width();
    pageHeight = pageSize.height();
    pageCount = pageCount_;
    backColour = backColour_;
    pageFolder = pageFolder_;

    const bool folderExists = IsExistingFolder(pageFolder);

    // The viewer wants the folder's own name, relative to setting.xml.
    if (pageFolder.endsWith(QLatin1Char('/')))
        pageFolder.chop(1);
    pageFolder = GetFileNameOf(pageFolder);

    if (!folderExists) {
        saved = false;
        return false;
    }

    const QString outputFolder = OutputFolder();
    if (!backgroundSound.isEmpty() && IsExistingFile(backgroundSound)) {
        // The viewer plays the copy next to setting.xml (the publish run
        // checks that it was written). Music chosen from this very folder
        // is already in place.
        const QString target = outputFolder + GetFileNameOf(backgroundSound);
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(backgroundSound).absoluteFilePath())
            CopyFileTo(target, backgroundSound, true);
    }

    const QByteArray xml = SettingsXml();
    m_settingsError.clear();
    if (!ReadsBack(xml))
        m_settingsError = QStringLiteral("the viewer settings do not read back as XML");
    else
        WriteNewFile(outputFolder + QStringLiteral("setting.xml"), xml, &m_settingsError);
    saved = m_settingsError.isEmpty();
    return saved;
}

int CPublish::MakeViewerFiles()
{
    m_libraryError.clear();
    if (!saved) {
        m_libraryError = QStringLiteral("setting.xml was not written");
        return -1;
    }

    const QString previousFolder = QDir::currentPath();
    const QString library = LibraryPath();
    // RTLD_LOCAL keeps the library's symbols out of the program's namespace;
    // it is closed right after the one call.
    // A relative name would let dlopen search the library path.
    const bool absolute = QFileInfo(library).isAbsolute();
    void *handle = absolute
                       ? dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL)
                       : nullptr;

    // The library is called from inside the output folder.
    QDir::setCurrent(OutputFolder());

    int result = -1;
    if (!handle) {
        const char *reason = absolute ? dlerror() : nullptr;
        m_libraryError = QStringLiteral("cannot load %1: %2")
                             .arg(library, reason ? QString::fromLocal8Bit(reason)
                                                  : QStringLiteral("not an absolute path"));
    } else if (auto work = reinterpret_cast<TessaryWorkFunction>(dlsym(handle, "work"))) {
        result = work(QFile::encodeName(moviePath).constData(), pageWidth, pageHeight,
                      backColour);
        // The library says nothing when the movie itself cannot be written
        // (a full disk, a folder taken away meanwhile).
        if (result != 0)
            m_libraryError = QStringLiteral("%1 could not write %2").arg(library, moviePath);
    } else {
        m_libraryError = QStringLiteral("%1 has no function work").arg(library);
    }

    if (handle)
        dlclose(handle);
    QDir::setCurrent(previousFolder);
    return result;
}
