/*
 * Locates the book archive in the bytes of the executable: the section table leads to the payload
 * header, whose tag and length are checked before the span is handed out.
 */
#include "viewer/orvane/OrvanePayload.h"

#include <cstring>

#include "viewer/orvane/CPeImage.h"

PayloadStatus FindPayload(const uint8_t *file, size_t size, PayloadSpan *archive,
                          std::string *reason)
{
    CPeImage image;
    if (!image.Parse(file, size)) {
        *reason = image.ErrorString();
        return PayloadStatus::NotAProgram;
    }
    const PeSection *section = image.FindSection(kPayloadSectionName);
    if (!section) {
        *reason = "the program has no book section";
        return PayloadStatus::NoPayload;
    }
    const uint64_t start = section->pointerToRawData;
    const uint64_t raw = section->sizeOfRawData;
    // The section table's claim and the real file size are separate limits, and the header must
    // fit within both.
    if (raw < kPayloadHeaderSize || start > size || size - start < kPayloadHeaderSize) {
        *reason = "the book section is cut short";
        return PayloadStatus::Damaged;
    }
    if (std::memcmp(file + start, kPayloadTag, sizeof kPayloadTag) != 0) {
        *reason = "the book section has no book tag";
        return PayloadStatus::Damaged;
    }
    const uint64_t length = ReadLe32(file + start + 12);
    // The header check above keeps these subtractions from wrapping. A section of 512 raw bytes
    // leaves at most 496 for the archive.
    if (length > raw - kPayloadHeaderSize || length > size - start - kPayloadHeaderSize) {
        *reason = "the book is longer than its section";
        return PayloadStatus::Damaged;
    }
    archive->data = file + start + kPayloadHeaderSize;
    archive->size = static_cast<size_t>(length);
    return PayloadStatus::Found;
}
