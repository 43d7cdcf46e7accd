#pragma once

// Unpacks the book archive of Orvane.exe into a folder and picks the page to
// open. Entry names come from a file anyone can edit, so each one is checked
// before anything is written: an absolute name, a drive or stream name (":")
// or a ".." step refuses the whole archive. Portable C++.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The relative path components of an archive entry name ("\" and "/" both
// separate; empty and "." steps are dropped), or false with a reason when
// the name could reach outside the folder it is unpacked into.
bool SafeEntryComponents(std::string_view name, std::vector<std::string> *components,
                         std::string *reason);

// Of the archive's file names, the shallowest "book.html" (the browser
// viewer), else the shallowest "index.html"; empty when there is neither.
// Names are compared without regard to case; ties go to the earlier entry.
std::vector<std::string> FindStartPage(const std::vector<std::vector<std::string>> &files);

struct UnpackResult {
    bool ok = false;
    std::string error;                // why not, when !ok
    std::filesystem::path startPage;  // empty when the book has no page to open
    size_t files = 0;
};

// Unpacks the zip archive bytes[0, size) below folder, which must exist.
// Nothing is written when any entry name is refused.
UnpackResult UnpackBook(const uint8_t *bytes, size_t size, const std::filesystem::path &folder);
