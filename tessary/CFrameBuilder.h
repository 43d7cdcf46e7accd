#pragma once

// The two steps every export of libtessary runs: main.swf copied byte for byte
// from a movie template, then index.html made line by line from the HTML
// template with the book's title and background colour filled in. Resources
// and the message channel are passed in, so tests can run the steps with
// their own templates (or none).

#include <cstdint>
#include <string>
#include <string_view>

#include "tessary/TessaryResources.h"

// Shows text through the program's message channel (TessaryHost.h), or
// writes it to stderr when the host has none.
void ShowTessaryMessage(const char *text, const char *caption);

class CFrameBuilder {
public:
    using Lookup = const TessaryResource *(*)(std::string_view type, int id);
    using MessageSink = void (*)(const char *text, const char *caption);

    struct PathParts {
        std::string folder; // without the trailing separator; empty for the root
        std::string baseName;
        std::string extension;
    };

    // Error ids of the page step; the message shows them to the user.
    static constexpr int kPageWritten = 1;
    static constexpr int kPathDoesNotSplit = -1;
    static constexpr int kTemplateMissing = -3;
    static constexpr int kPageNotWritable = -4;

    explicit CFrameBuilder(Lookup lookup = FindTessaryResource,
                           MessageSink sink = ShowTessaryMessage);

    // Splits at the last "." of the whole path and then at the last "/"
    // before it. False when either is missing.
    static bool SplitPath(std::string_view path, PathParts *parts);

    // main.swf in the path's folder from movie template movieId: 0, or -1 when
    // the path does not split, the file cannot be written or the template is
    // missing (an empty main.swf is then left behind).
    int WriteMovie(const char *path, int movieId) const;

    // index.html in the path's folder; returns one of the error ids above.
    int WritePage(const char *path, uint32_t colour) const;

    // Both steps as an export runs them: -1 when the movie failed (and the
    // page is not tried), otherwise 0, after telling the user of a failed page.
    int Build(const char *path, uint32_t colour, int movieId) const;

    // "Fail to build HTML!\nError Id = <id>".
    static std::string FailureText(int id);

private:
    Lookup m_lookup;
    MessageSink m_sink;
};
