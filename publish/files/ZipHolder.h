#pragma once

// Owner of one open zip archive written by ZipArchive.h. Closing writes the
// archive's central directory; an archive that is never closed is unusable.

#include <QtGlobal>

using ZipHandle = void *; // minizip's zipFile

class ZipHolder {
public:
    ZipHolder() = default;
    explicit ZipHolder(ZipHandle handle, bool owned = true) : m_handle(handle), m_owned(owned) {}
    ~ZipHolder() { Close(); }

    ZipHolder(const ZipHolder &) = delete;
    ZipHolder &operator=(const ZipHolder &) = delete;
    ZipHolder(ZipHolder &&other) noexcept;
    ZipHolder &operator=(ZipHolder &&other) noexcept;

    ZipHandle Handle() const { return m_handle; }

    // Closes the archive (without a global comment) when it is owned and
    // open, then forgets it; closing twice is harmless. Returns false only
    // when closing an owned archive failed.
    bool Close();

private:
    ZipHandle m_handle = nullptr;
    bool m_owned = false;
};
