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

void AddText(pugi::xml_node root, const char *name, const QString &value)
{
    root.append_child(name).text().set(value.toUtf8().constData());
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

QByteArray CPublish::SettingsXml() const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Tovak");
    root.append_attribute("information").set_value(information.toUtf8().constData());
    AddNumber(root, "pagewidth", pageWidth);
    AddNumber(root, "pageheight", pageHeight);
    AddNumber(root, "pagecount", pageCount);
    AddText(root, "pagedir", pageFolder);
    AddText(root, "fileext", fileExtension);
    AddText(root, "logo", logo);
    AddText(root, "logourl", logoUrl);
    AddText(root, "flipsound", flipSound);
    AddText(root, "bgsound", backgroundSound);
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
        // The viewer plays the copy next to setting.xml; a failed copy only
        // leaves the book silent. Music chosen from this very folder is
        // already in place.
        const QString target = outputFolder + GetFileNameOf(backgroundSound);
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(backgroundSound).absoluteFilePath())
            CopyFileTo(target, backgroundSound, true);
    }

    QFile file(outputFolder + QStringLiteral("setting.xml"));
    const QByteArray xml = SettingsXml();
    saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(xml) == xml.size() && file.flush();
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
