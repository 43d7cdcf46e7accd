/*
 * Looks up an embedded resource by scanning the generated table in order; the first entry with
 * equal id and type wins.
 */
#include "tessary/TessaryResources.h"

#include <strings.h>

#include <string>

const TessaryResource *FindTessaryResource(std::string_view type, int id)
{
    // The copy adds the terminating zero strcasecmp needs.
    const std::string wanted(type);
    for (size_t i = 0; i < kTessaryEmbeddedCount; ++i) {
        const TessaryEmbeddedResource &entry = kTessaryEmbedded[i];
        if (entry.id == id && strcasecmp(entry.type, wanted.c_str()) == 0)
            return &entry.resource;
    }
    return nullptr;
}
