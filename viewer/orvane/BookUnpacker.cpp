/*
 * Turns a zip archive in memory into files below a folder and reports which page to open.
 * UnpackBook works in two passes: SafeEntryComponents first splits and checks every entry name,
 * and only then are folders made and contents written. The checked components, not the raw names,
 * build the target paths, so the second pass cannot meet a name the first one refused.
 * FindStartPage then chooses among the same components.
 */
#include "viewer/orvane/BookUnpacker.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "viewer/orvane/CZipReader.h"

namespace {

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};

FILE *OpenForWriting(const std::filesystem::path &path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// Names are written by the publisher in UTF-8.
std::filesystem::path FromUtf8(const std::string &text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool SameIgnoringCase(const std::string &a, const char *b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        // The casts matter: tolower is undefined for negative values, which UTF-8 bytes give where
        // char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && !b[i];
}

// Windows drops trailing dots and spaces from a name, so "..." and ".. "
// would be "..": a step made of nothing else is refused like "..".
bool OnlyDotsAndSpaces(std::string_view step)
{
    return step.find_first_not_of(". ") == std::string_view::npos;
}

// Names Windows opens as devices whatever folder they are in, with or
// without an extension.
bool IsDeviceName(std::string_view step)
{
    // The extension goes first and the spaces before it next, so "con .txt" becomes "CON " and
    // then "CON".
    std::string base(step.substr(0, step.find('.')));
    for (char &c : base)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$"
        || base == "CONOUT$")
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1'
           && base[3] <= '9';
}

} // namespace

// On a refusal components may still hold the steps read so far, so callers must go by the return
// value.
bool SafeEntryComponents(std::string_view name, std::vector<std::string> *components,
                         std::string *reason)
{
    components->clear();
    if (name.empty()) {
        *reason = "an entry has no name";
        return false;
    }
    if (name.front() == '/' || name.front() == '\\') {
        *reason = "entry \"" + std::string(name) + "\" has an absolute name";
        return false;
    }
    // Unsigned, so that UTF-8 bytes from 0x80 up do not count as below 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || c == ':') {
            *reason = "entry \"" + std::string(name) + "\" names a drive, a stream or a device";
            return false;
        }
    }
    size_t start = 0;
    // A separator at the end leaves one empty step at start == size, which is skipped: "a//b/"
    // gives "a" and "b".
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view step = name.substr(start, end - start);
        if (step.empty() || step == ".") {
            start = end + 1;
            continue;
        }
        if (OnlyDotsAndSpaces(step)) {
            *reason = "entry \"" + std::string(name) + "\" climbs out of the book's folder";
            return false;
        }
        if (IsDeviceName(step)) {
            *reason = "entry \"" + std::string(name) + "\" names a drive, a stream or a device";
            return false;
        }
        components->emplace_back(step);
        start = end + 1;
    }
    // Reached with nothing collected by names such as "." or "./".
    if (components->empty()) {
        *reason = "entry \"" + std::string(name) + "\" names no file";
        return false;
    }
    return true;
}

// The page name outranks the depth: "x/y/book.html" wins over a top-level "index.html", because
// the second name is tried only when the first has no match.
std::vector<std::string> FindStartPage(const std::vector<std::vector<std::string>> &files)
{
    for (const char *page : {"book.html", "index.html"}) {
        const std::vector<std::string> *best = nullptr;
        for (const std::vector<std::string> &file : files) {
            if (!file.empty() && SameIgnoringCase(file.back(), page) && (!best || file.size() < best->size()))
                best = &file;
        }
        if (best)
            return *best;
    }
    return {};
}

// A failure while writing leaves the files written so far in the folder; result.files counts the
// finished ones.
UnpackResult UnpackBook(const uint8_t *bytes, size_t size, const std::filesystem::path &folder)
{
    UnpackResult result;
    CZipReader zip;
    if (!zip.Open(bytes, size)) {
        result.error = zip.ErrorString();
        return result;
    }
    // Every name is checked before the first byte is written.
    std::vector<std::vector<std::string>> paths;
    std::vector<std::vector<std::string>> files;
    for (const ZipEntry &entry : zip.Entries()) {
        std::vector<std::string> components;
        if (!SafeEntryComponents(entry.name, &components, &result.error))
            return result;
        // Folders stay out of this list, so a folder called "book.html" cannot become the start
        // page.
        if (!entry.IsFolder())
            files.push_back(components);
        // One element per entry, folders included, so that paths[i] belongs to Entries()[i] below.
        // The move must follow the copy into files.
        paths.push_back(std::move(components));
    }

    std::error_code error;
    for (size_t i = 0; i < zip.Entries().size(); ++i) {
        const ZipEntry &entry = zip.Entries()[i];
        std::filesystem::path target = folder;
        for (const std::string &component : paths[i])
            target /= FromUtf8(component);
        if (entry.IsFolder()) {
            std::filesystem::create_directories(target, error);
            if (error) {
                result.error = "cannot make folder " + entry.name + ": " + error.message();
                return result;
            }
            continue;
        }
        // An archive need not list its folders as entries, so each file makes sure of its own.
        std::filesystem::create_directories(target.parent_path(), error);
        if (error) {
            result.error = "cannot make the folder of " + entry.name + ": " + error.message();
            return result;
        }
        std::unique_ptr<FILE, FileCloser> file(OpenForWriting(target));
        if (!file) {
            result.error = "cannot write " + entry.name;
            return result;
        }
        const bool extracted = zip.Extract(entry, [&](const uint8_t *data, size_t length) {
            return std::fwrite(data, 1, length, file.get()) == length;
        });
        // Closing flushes the last buffered bytes, so a full disk may show only here. release()
        // comes first so that the unique_ptr does not close the file a second time.
        const bool closed = std::fclose(file.release()) == 0;
        if (!extracted || !closed) {
            result.error = extracted ? "cannot write " + entry.name : zip.ErrorString();
            return result;
        }
        ++result.files;
    }
    const std::vector<std::string> start = FindStartPage(files);
    if (!start.empty()) {
        result.startPage = folder;
        for (const std::string &component : start)
            result.startPage /= FromUtf8(component);
    }
    // A book without a start page still counts as unpacked; startPage just stays empty.
    result.ok = true;
    return result;
}
