#pragma once

// The resources libtessary carries inside itself: the three viewer movies
// ("SWF" 102, 103, 107) and the HTML template ("DATA" 105). They are made at
// build time by tools/TessaryResourceGenerator.cpp and are opaque to the
// library: the movies are written out unchanged, the template line by line.

#include <cstddef>
#include <string_view>

struct TessaryResource {
    const unsigned char *data;
    size_t size;
};

struct TessaryEmbeddedResource {
    const char *type; // resource type name, compared without regard to case
    int id;
    TessaryResource resource;
};

inline constexpr int kTessaryMovieWork = 102;
inline constexpr int kTessaryMovieWork2 = 103;
inline constexpr int kTessaryMovieWorkFree = 107;
inline constexpr int kTessaryHtmlTemplate = 105;

// The generated table.
extern const TessaryEmbeddedResource kTessaryEmbedded[];
extern const size_t kTessaryEmbeddedCount;

// The embedded resource of that type and id, or nullptr.
const TessaryResource *FindTessaryResource(std::string_view type, int id);
