/*
 * Hands the duty to close one archive from holder to holder: a move empties its source, and
 * assignment closes the target's archive first.
 */
#include "publish/files/ZipHolder.h"

#include <utility>

#include <minizip/zip.h>

ZipHolder::ZipHolder(ZipHolder &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_owned(std::exchange(other.m_owned, false))
{
}

ZipHolder &ZipHolder::operator=(ZipHolder &&other) noexcept
{
    // Without this test, self-assignment would close the archive.
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_owned = std::exchange(other.m_owned, false);
    }
    return *this;
}

bool ZipHolder::Close()
{
    bool ok = true;
    if (m_owned && m_handle)
        ok = zipClose(m_handle, nullptr) == ZIP_OK;
    m_handle = nullptr;
    m_owned = false;
    return ok;
}
