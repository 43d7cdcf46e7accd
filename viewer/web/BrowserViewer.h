#pragma once

// The browser flip-book viewer of a published book. book.html, book.js and
// book.css are built into this library; WriteBrowserViewer puts them into an
// output folder next to index.html and turns the folder's setting.xml into
// setting.js, a script that a page opened straight from disk (file://) can
// load, since browsers refuse to read a neighbouring XML file from there.
//
// Plain C++ without Qt: libtessary.so links this library.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Writes the viewer's files into folder (which must exist) and, when
// folder/setting.xml exists, folder/setting.js. The page background is taken
// from the body of folder/index.html when there is one. On failure returns
// false with a readable reason in *error (when error is not null); files
// already written stay.
bool WriteBrowserViewer(const std::string &folder, std::string *error);

// One file of the viewer as it is built into the library.
struct BrowserViewerFile {
    const char *name;
    const unsigned char *data;
    std::size_t size;
};
std::span<const BrowserViewerFile> BrowserViewerFiles();

// The optional image folders a publish may leave beside the page images:
// <pagedir>/thumbs/<n>.jpg, small pictures for the viewer's thumbnail strip,
// and <pagedir>/2x/<n>.<fileext>, pages at twice their size for zooming and
// high-density screens. Paths are relative to the book's folder, with '/'.
struct BookImageFolders {
    std::string thumbnailFolder;  // empty when there are no thumbnails
    std::string largeFolder;      // empty when no page has a larger image
    std::vector<int> largePages;  // ascending page numbers with a larger image
};

// Looks for the folders above in the book's folder, given setting.xml's text
// (its pagedir, fileext and pagecount). Only real folders count, never
// links; a larger image counts when <n>.<fileext> is a regular file whose n
// is a plain decimal page number of the book. Reads at most a bounded number
// of folder entries.
BookImageFolders FindBookImageFolders(const std::string &folder, std::string_view settingsXml);

// The text of setting.js for the given setting.xml text and page background
// ("#rrggbb"), with the image folders found beside the pages.
std::string MakeSettingsScript(std::string_view settingsXml, std::string_view backColour,
                               const BookImageFolders &folders = {});

// The text of the first element named name directly in setting.xml's text,
// without surrounding blanks; empty when there is none or it holds markup or
// character references.
std::string SettingsValue(std::string_view settingsXml, std::string_view name);

// A double-quoted JavaScript string literal of UTF-8 text, made of ASCII
// only: quotes, backslashes, control characters, '<', '>', '&' and
// everything outside ASCII are escaped, so no value can end the string or a
// surrounding script element; invalid UTF-8 becomes U+FFFD.
std::string JavaScriptStringLiteral(std::string_view utf8);

// The "#rrggbb" of the bgcolor attribute of the first body tag of an
// index.html text, lower-case; the fallback when there is none or it is not
// six hexadecimal digits.
std::string BackColourFromIndexHtml(std::string_view html, std::string_view fallback = "#cccccc");
