/*
 * Writes two files, main.swf and index.html, into the folder of the path it is given, from
 * resources that the m_lookup callback finds by type and id. Build runs WriteMovie first and goes
 * on to WritePage only when that succeeded; both split the path themselves. A movie failure shows
 * in Build's result, a page failure only as a message through m_sink. The builder keeps just the
 * two callbacks, so no state carries over between calls.
 */
#include "tessary/CFrameBuilder.h"

#include <dlfcn.h>

#include <cstdio>

#include "publish/files/CNewFile.h"
#include "tessary/TessaryHost.h"

namespace {

constexpr char kCaption[] = "Tessary.dll";

std::string HexColour(uint32_t colour)
{
    // Six digits and the closing zero need 7 bytes. The lowest byte comes first: 0x00332211 gives
    // 112233.
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", colour & 0xFFu, (colour >> 8) & 0xFFu,
                  (colour >> 16) & 0xFFu);
    return text;
}

// The four template lines that carry the book's own values.
std::string ReplacedLine(int index, const std::string &line, const std::string &baseName,
                         const std::string &hex)
{
    // Indexes count from 0, so case 3 is the template's fourth line. The texts carry no CR LF,
    // since WritePage adds it.
    switch (index) {
    case 3:
        return "<title>" + baseName + " - Powered by Tovak</title> ";
    case 5:
        return "<body bgcolor=\"#" + hex + "\" style=\"margin:0px\" > ";
    case 34:
        return "    '  <PARAM NAME=bgcolor VALUE=#" + hex + " />' + ";
    case 39:
        return "    '    bgcolor=#" + hex + " WIDTH=\"100%\" HEIGHT=\"100%\" '+ ";
    default:
        return line;
    }
}

} // namespace

void ShowTessaryMessage(const char *text, const char *caption)
{
    using HostMessage = void (*)(const char *, const char *);
    // Looked up at run time, so this links without a host that defines the symbol; the text then
    // goes to stderr.
    if (void *symbol = dlsym(RTLD_DEFAULT, kTessaryMessageSymbol)) {
        reinterpret_cast<HostMessage>(symbol)(text, caption);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

CFrameBuilder::CFrameBuilder(Lookup lookup, MessageSink sink) : m_lookup(lookup), m_sink(sink) {}

bool CFrameBuilder::SplitPath(std::string_view path, PathParts *parts)
{
    // /out/My.Album.html gives folder /out, baseName My.Album and extension html: the last dot is
    // cut first, then the last slash before it.
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view rest = path.substr(0, dot);
    const size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos)
        return false;
    parts->extension = std::string(path.substr(dot + 1));
    parts->baseName = std::string(rest.substr(slash + 1));
    parts->folder = std::string(rest.substr(0, slash));
    return true;
}

int CFrameBuilder::WriteMovie(const char *path, int movieId) const
{
    PathParts parts;
    if (!path || !SplitPath(path, &parts))
        return -1;
    // A new file every time: a link placed at main.swf is replaced, never
    // written through, and a disk that fills up leaves no stump.
    const std::string target = parts.folder + "/main.swf";
    const TessaryResource *movie = m_lookup ? m_lookup("SWF", movieId) : nullptr;
    // Size 0 with a non-null pointer counts as found and gives an empty main.swf with result 0.
    if (!movie || (movie->size == 0 && !movie->data)) {
        // An empty main.swf stays, as a failed copy leaves it.
        CNewFile::WriteAll(target, std::string_view(), nullptr);
        return -1;
    }
    const std::string_view bytes(reinterpret_cast<const char *>(movie->data), movie->size);
    return CNewFile::WriteAll(target, bytes, nullptr) ? 0 : -1;
}

int CFrameBuilder::WritePage(const char *path, uint32_t colour) const
{
    PathParts parts;
    if (!path || !SplitPath(path, &parts))
        return kPathDoesNotSplit;
    const std::string hex = HexColour(colour);

    const TessaryResource *html = m_lookup ? m_lookup("DATA", kTessaryHtmlTemplate) : nullptr;
    if (!html || (html->size == 0 && !html->data))
        return kTemplateMissing;
    const std::string text(reinterpret_cast<const char *>(html->data), html->size);

    // Lines are separated by CR LF; every line written, the last included,
    // ends with CR LF.
    std::string page;
    page.reserve(text.size() + 256);
    size_t start = 0;
    // Text ending in CR LF brings start to text.size(), where substr still gives an empty string,
    // so one empty line more is written.
    for (int index = 0;; ++index) {
        const size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        page += ReplacedLine(index, line, parts.baseName, hex);
        page += "\r\n";
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return CNewFile::WriteAll(parts.folder + "/index.html", page, nullptr) ? kPageWritten
                                                                          : kPageNotWritable;
}

int CFrameBuilder::Build(const char *path, uint32_t colour, int movieId) const
{
    if (WriteMovie(path, movieId) != 0)
        return -1;
    const int id = WritePage(path, colour);
    // The movie is already written here, so the result stays 0.
    if (id != kPageWritten && m_sink)
        m_sink(FailureText(id).c_str(), kCaption);
    return 0;
}

std::string CFrameBuilder::FailureText(int id)
{
    char text[256];
    std::snprintf(text, sizeof text, "Fail to build HTML!\nError Id = %d", id);
    return text;
}
