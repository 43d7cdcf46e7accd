// Orvane's reading of its own file on arbitrary bytes: the payload finder,
// the zip reader and the unpacker. Nothing may be read outside the input,
// no refused name may reach the disk, and nothing may be written outside
// the folder the book is unpacked into.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/orvane/BookUnpacker.h"
#include "viewer/orvane/CZipReader.h"
#include "viewer/orvane/OrvanePayload.h"

namespace {

constexpr uint64_t kMaxUnpacked = 1 << 16;

const std::filesystem::path &Root()
{
    // Memory-backed when the system has it, as the book is unpacked often.
    static const std::filesystem::path root =
        (::access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path())
        / ("orvane_payload_fuzzer-" + std::to_string(getpid()));
    static const bool cleanedAtExit = [] {
        return std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Root(), ignored);
        }) == 0;
    }();
    (void)cleanedAtExit;
    return root;
}

void CheckComponents(const std::vector<std::string> &components)
{
    if (components.empty())
        std::abort();
    for (const std::string &c : components) {
        if (c.empty() || c == "." || c == ".." || c.find_first_of("/\\:") != std::string::npos)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input is a whole viewer when it carries a payload, else the archive.
    PayloadSpan span;
    std::string reason;
    const uint8_t *zip = data;
    size_t zipSize = size;
    if (FindPayload(data, size, &span, &reason) == PayloadStatus::Found) {
        if (span.data < data || span.data + span.size > data + size)
            std::abort();
        zip = span.data;
        zipSize = span.size;
    }

    CZipReader reader;
    if (!reader.Open(zip, zipSize))
        return 0;
    uint64_t declared = 0;
    std::vector<std::vector<std::string>> files;
    for (const ZipEntry &entry : reader.Entries()) {
        std::vector<std::string> components;
        if (SafeEntryComponents(entry.name, &components, &reason)) {
            CheckComponents(components);
            files.push_back(components);
        }
        declared += entry.uncompressedSize;
        if (entry.uncompressedSize > kMaxUnpacked)
            continue;
        uint64_t delivered = 0;
        reader.Extract(entry, [&](const uint8_t *, size_t n) {
            delivered += n;
            if (delivered > entry.uncompressedSize)
                std::abort();
            return true;
        });
    }
    FindStartPage(files);

    // Unpacked for real when small: afterwards the root holds only the book.
    if (declared > kMaxUnpacked)
        return 0;
    std::error_code error;
    std::filesystem::remove_all(Root(), error);
    std::filesystem::create_directories(Root() / "book", error);
    const UnpackResult result = UnpackBook(zip, zipSize, Root() / "book");
    for (const auto &item : std::filesystem::directory_iterator(Root(), error)) {
        if (item.path().filename() != "book")
            std::abort();
    }
    if (result.ok && !result.startPage.empty()
        && result.startPage.string().rfind((Root() / "book").string(), 0) != 0)
        std::abort();
    return 0;
}
