#pragma once

// Copies a photo into an album the way it is meant to be seen. A photo
// whose EXIF orientation says "turn me" is stored turned upright, with its
// orientation set back to normal, so every reader of the album (which shows
// pixels as stored) shows it upright: a JPEG through a lossless transform
// where its blocks allow it, else re-encoded at quality 95; a PNG, TIFF or
// WEBP re-encoded without loss. Every other photo is copied byte for byte.
//
// The copy is written as a new file (a temporary name renamed into place),
// never over an existing file or through a link. Safe on any thread.

#include <QString>

namespace UprightCopy {

enum class Result {
    Failed,    // nothing was written
    Copied,    // byte for byte
    Lossless,  // JPEG turned without decoding
    ReEncoded, // decoded, turned and encoded again
};

Result Write(const QString &source, const QString &target);

} // namespace UprightCopy
