#pragma once

// Reads Truevision TGA images the way the image cache's second reader needs
// them: colour-mapped, true-colour and grey-scale, plain or run-length
// encoded, with or without the version 2 footer. Qt's own TGA reader takes
// only uncompressed true-colour files with the footer, so older cameras' and
// editors' files would otherwise not show. Colour only: every pixel comes out
// opaque. The input is outside data; every read is bounds-checked.

#include <QByteArray>
#include <QImage>

class CTgaReader {
public:
    // The decoded image in Format_RGB32, or a null image when data is not a
    // TGA this reader understands or is cut short.
    static QImage Read(const QByteArray &data);
};
