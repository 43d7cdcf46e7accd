#include "viewer/web/BrowserViewer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "publish/files/CNewFile.h"

namespace fs = std::filesystem;

// Filled in by the build from viewer/web (BrowserViewerFiles.cpp, generated).
extern const BrowserViewerFile kBrowserViewerFiles[];
extern const std::size_t kBrowserViewerFileCount;

namespace {

// setting.xml is a few hundred bytes; anything near this is not ours.
constexpr std::uintmax_t kMaxSettingsSize = 4 * 1024 * 1024;
// The viewer reads no more pages than this (book.js caps pagecount alike).
constexpr int kMaxPages = 100000;
// A folder of larger pages holds about one file a page; past this many
// entries it is not one a publish wrote, and the scan stops there.
constexpr int kMaxFolderEntries = 2 * kMaxPages;

void SetError(std::string *error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// Written as a new file (CNewFile): a failed write never leaves a half file
// where a good one was, and a link placed at the name is replaced rather
// than written through.
bool WriteWholeFile(const fs::path &path, std::string_view bytes, std::string *error)
{
    return CNewFile::WriteAll(path.string(), bytes, error);
}

bool ReadWholeFile(const fs::path &path, std::uintmax_t limit, std::string *text, std::string *error)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > limit) {
        SetError(error, ec ? "Cannot read " + path.string() : path.string() + " is too large");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "Cannot open " + path.string());
        return false;
    }
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        SetError(error, "Cannot read " + path.string());
        return false;
    }
    return true;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Overlong forms,
// surrogates, values past U+10FFFF and cut sequences give U+FFFD and consume
// one byte, as browsers do.
char32_t NextCodePoint(std::string_view text, std::size_t &i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return value;
}

void AppendUnicodeEscape(std::string &out, unsigned unit)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
    out += buffer;
}

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of needle in haystack ignoring ASCII case, or npos.
std::size_t FindIgnoringCase(std::string_view haystack, std::string_view needle, std::size_t from = 0)
{
    if (needle.size() > haystack.size())
        return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && LowerAscii(haystack[i + k]) == LowerAscii(needle[k]))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string_view::npos;
}

bool IsRealFolder(const fs::path &path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

// A folder name as setting.xml's pagedir gives it: one plain name, or the
// publisher's default when it is anything else.
std::string PageFolderName(std::string_view settingsXml)
{
    std::string name = SettingsValue(settingsXml, "pagedir");
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find_first_of("/\\:") == std::string::npos;
    return plain ? name : "Images";
}

// The page extension of the larger images: the book's own, when it is one a
// publish writes.
std::string PageExtension(std::string_view settingsXml)
{
    const std::string ext = SettingsValue(settingsXml, "fileext");
    for (const char *usual : {"jpg", "png", "bmp", "gif"}) {
        if (ext == usual)
            return ext;
    }
    return "jpg";
}

// The page number a file name "<n>.<ext>" stands for, or 0: n is plain
// decimal digits without a leading zero, within 1..pageCount.
int PageNumberOfName(const std::string &name, const std::string &ext, int pageCount)
{
    if (name.size() <= ext.size() + 1 || name.compare(name.size() - ext.size(), ext.size(), ext) != 0 ||
        name[name.size() - ext.size() - 1] != '.')
        return 0;
    const std::string_view digits(name.data(), name.size() - ext.size() - 1);
    if (digits.empty() || digits.size() > 6 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    int n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return n >= 1 && n <= pageCount ? n : 0;
}

std::vector<int> LargePagesIn(const fs::path &folder, const std::string &ext, int pageCount)
{
    std::vector<int> pages;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    int seen = 0;
    for (; !ec && it != fs::directory_iterator() && seen < kMaxFolderEntries; it.increment(ec), ++seen) {
        const int n = PageNumberOfName(it->path().filename().string(), ext, pageCount);
        std::error_code typeError;
        if (n && it->symlink_status(typeError).type() == fs::file_type::regular)
            pages.push_back(n);
    }
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

} // namespace

std::span<const BrowserViewerFile> BrowserViewerFiles()
{
    return {kBrowserViewerFiles, kBrowserViewerFileCount};
}

std::string JavaScriptStringLiteral(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8 + 2);
    out += '"';
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // '<', '>' and '&' never reach the text raw, so the string stays
        // inert even if someone pastes the script into an HTML page.
        case '<':
        case '>':
        case '&': AppendUnicodeEscape(out, static_cast<unsigned>(c)); break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else if (c < 0x10000) {
                AppendUnicodeEscape(out, static_cast<unsigned>(c));
            } else {
                const char32_t v = c - 0x10000;
                AppendUnicodeEscape(out, 0xD800 + static_cast<unsigned>(v >> 10));
                AppendUnicodeEscape(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
            }
        }
    }
    out += '"';
    return out;
}

std::string BackColourFromIndexHtml(std::string_view html, std::string_view fallback)
{
    const std::size_t body = FindIgnoringCase(html, "<body");
    if (body == std::string_view::npos)
        return std::string(fallback);
    const std::size_t end = html.find('>', body);
    const std::string_view tag = html.substr(body, end == std::string_view::npos ? html.npos : end - body);
    const std::size_t attribute = FindIgnoringCase(tag, "bgcolor=");
    if (attribute == std::string_view::npos)
        return std::string(fallback);
    std::string_view value = tag.substr(attribute + 8);
    if (!value.empty() && (value.front() == '"' || value.front() == '\''))
        value.remove_prefix(1);
    if (!value.empty() && value.front() == '#')
        value.remove_prefix(1);
    if (value.size() < 6)
        return std::string(fallback);
    std::string colour = "#";
    for (int k = 0; k < 6; ++k) {
        if (!IsHexDigit(value[k]))
            return std::string(fallback);
        colour += LowerAscii(value[k]);
    }
    // "#aabbccdd" and the like are not a colour of ours.
    if (value.size() > 6 && IsHexDigit(value[6]))
        return std::string(fallback);
    return colour;
}

std::string SettingsValue(std::string_view settingsXml, std::string_view name)
{
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    const std::size_t start = settingsXml.find(open);
    if (start == std::string_view::npos)
        return {};
    const std::size_t from = start + open.size();
    const std::size_t end = settingsXml.find(close, from);
    if (end == std::string_view::npos)
        return {};
    std::string_view value = settingsXml.substr(from, end - from);
    if (value.find_first_of("<&") != std::string_view::npos)
        return {};
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && blank(value.back()))
        value.remove_suffix(1);
    return std::string(value);
}

BookImageFolders FindBookImageFolders(const std::string &folder, std::string_view settingsXml)
{
    BookImageFolders found;
    const std::string pageFolder = PageFolderName(settingsXml);
    const fs::path pages = fs::path(folder) / pageFolder;
    if (!IsRealFolder(pages))
        return found;
    if (IsRealFolder(pages / "thumbs"))
        found.thumbnailFolder = pageFolder + "/thumbs";

    int pageCount = 0;
    const std::string count = SettingsValue(settingsXml, "pagecount");
    std::from_chars(count.data(), count.data() + count.size(), pageCount);
    pageCount = std::clamp(pageCount, 0, kMaxPages);
    if (pageCount > 0 && IsRealFolder(pages / "2x")) {
        found.largePages = LargePagesIn(pages / "2x", PageExtension(settingsXml), pageCount);
        if (!found.largePages.empty())
            found.largeFolder = pageFolder + "/2x";
    }
    return found;
}

std::string MakeSettingsScript(std::string_view settingsXml, std::string_view backColour,
                               const BookImageFolders &folders)
{
    // A byte-order mark would only confuse the XML parser of the page.
    if (settingsXml.substr(0, 3) == "\xEF\xBB\xBF")
        settingsXml.remove_prefix(3);
    std::string script =
        "// The settings of this book for book.html, written when the book was\n"
        "// published: setting.xml as text, and the background of the page.\n"
        "window.pagoraBook = {\n"
        "  settingsXml: ";
    script += JavaScriptStringLiteral(settingsXml);
    script += ",\n  backColour: ";
    script += JavaScriptStringLiteral(backColour);
    if (!folders.thumbnailFolder.empty()) {
        script += ",\n  thumbnailFolder: ";
        script += JavaScriptStringLiteral(folders.thumbnailFolder);
    }
    if (!folders.largeFolder.empty()) {
        script += ",\n  largeFolder: ";
        script += JavaScriptStringLiteral(folders.largeFolder);
        script += ",\n  largePages: [";
        for (std::size_t i = 0; i < folders.largePages.size(); ++i) {
            if (i)
                script += ',';
            script += std::to_string(folders.largePages[i]);
        }
        script += ']';
    }
    script += "\n};\n";
    return script;
}

bool WriteBrowserViewer(const std::string &folder, std::string *error)
{
    const fs::path root(folder);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(root, ec)) {
        SetError(error, "The output folder " + folder + " does not exist");
        return false;
    }

    for (const BrowserViewerFile &file : BrowserViewerFiles()) {
        const std::string_view bytes(reinterpret_cast<const char *>(file.data), file.size);
        if (!WriteWholeFile(root / file.name, bytes, error))
            return false;
    }

    const fs::path settingsPath = root / "setting.xml";
    if (!fs::is_regular_file(settingsPath, ec))
        return true;
    std::string settings;
    if (!ReadWholeFile(settingsPath, kMaxSettingsSize, &settings, error))
        return false;

    std::string backColour = "#cccccc";
    const fs::path indexPath = root / "index.html";
    std::string index;
    std::string ignored;
    // The background is a nicety: a missing or odd index.html keeps the default.
    if (fs::is_regular_file(indexPath, ec) && ReadWholeFile(indexPath, kMaxSettingsSize, &index, &ignored))
        backColour = BackColourFromIndexHtml(index, backColour);

    // The publish writes the thumbnails and larger pages before calling here.
    const BookImageFolders folders = FindBookImageFolders(root.string(), settings);
    return WriteWholeFile(root / "setting.js", MakeSettingsScript(settings, backColour, folders), error);
}
