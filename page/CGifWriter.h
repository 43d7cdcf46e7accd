#pragma once

// Writes GIF files with giflib: Qt reduces the image to at most 256 colours
// (error diffusion), giflib encodes the indexed pixels. Qt only reads GIF.

#include <QImage>
#include <QString>

class CGifWriter {
public:
    static bool Write(const QImage &image, const QString &path);
};
