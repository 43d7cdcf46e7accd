#pragma once

// Writes Truevision TGA files: uncompressed true colour, 24 bits (32 with
// an alpha channel), rows stored bottom-up, with the version 2 footer that
// readers such as Qt's look for. Qt itself cannot write TGA.

#include <QByteArray>
#include <QImage>
#include <QString>

class CTgaWriter {
public:
    // The file's bytes; empty for a null image or one wider or taller than
    // 65535 pixels.
    static QByteArray Encode(const QImage &image);
    static bool Write(const QImage &image, const QString &path);
};
