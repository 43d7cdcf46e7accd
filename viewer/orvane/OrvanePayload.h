#pragma once

// Where a published book sits inside Orvane.exe: the publisher appends a
// section ".Zintu" whose raw data starts with a 16-byte payload header
//
//   offset 0, 12 bytes  the tag "Zintu" in UTF-16LE with its NUL
//   offset 12, 4 bytes  N, the length of the zip archive, little-endian
//   offset 16, N bytes  the zip archive of the book
//
// and zeros up to the end of the section. Portable C++, shared by the
// Windows viewer and the native tests.

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr char kPayloadSectionName[] = ".Zintu";
inline constexpr uint8_t kPayloadTag[12] = {'Z', 0, 'i', 0, 'n', 0, 't', 0, 'u', 0, 0, 0};
inline constexpr uint32_t kPayloadHeaderSize = 16;

enum class PayloadStatus {
    Found,
    NotAProgram, // the file is not a readable 32-bit Windows program
    NoPayload,   // a program without a ".Zintu" section
    Damaged,     // the section is there but its header or length is wrong
};

struct PayloadSpan {
    const uint8_t *data = nullptr; // the zip archive
    size_t size = 0;
};

// Finds the book archive in the bytes of the whole executable file.
PayloadStatus FindPayload(const uint8_t *file, size_t size, PayloadSpan *archive,
                          std::string *reason);
