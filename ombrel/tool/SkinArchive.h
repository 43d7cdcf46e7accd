#pragma once

// Packs the drawn skin set: one PNG file per image, the ZIP archive of them
// all at its root, and a C++ source that carries the archive's bytes into
// libombrel.so.

#include <vector>

#include <QByteArray>
#include <QString>

#include "ombrel/tool/SkinSet.h"

namespace skin {

// Encodes one image as a PNG of 8 bits per channel with alpha.
QByteArray EncodePng(const SkinImage &image);

// Writes pngFolder/<name> for every image (for looking at them) and the ZIP
// archive to zipPath. Entries are stored (PNG data does not deflate any
// further) and carry a fixed date, so the same artwork always gives the same
// archive. Returns false with a reason.
bool WriteSkinArchive(const std::vector<SkinImage> &images, const QString &pngFolder,
                      const QString &zipPath, QString *error);

// Writes a C++ source defining ombrel::kSkinArchive and kSkinArchiveSize with
// the bytes of the file at zipPath. The file is replaced only when its text
// changes, so an unchanged skin does not relink the module.
bool WriteArchiveSource(const QString &zipPath, const QString &sourcePath, QString *error);

} // namespace skin
