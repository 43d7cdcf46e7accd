#pragma once

// The skin archive built into libombrel.so: a ZIP of the 42 PNG images of the
// user interface at its root, drawn at build time by ombrel_skinc from the
// artwork in ombrel/art (the source defining these is generated).

#include <cstddef>

namespace ombrel {

extern const unsigned char kSkinArchive[];
extern const std::size_t kSkinArchiveSize;

} // namespace ombrel
