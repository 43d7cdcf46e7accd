#pragma once

// A copy of the standalone viewer opened for patching: the whole file mapped
// read-write (POSIX open + mmap), so the payload section of the EXE output
// can be added to its headers in place. The file must be a 32-bit Windows
// program (PE32); every offset read from it is checked against the size of
// the mapping before it is used, so a damaged or hostile file makes the
// operations fail instead of reading or writing outside the view.
//
// Not thread-safe; used on one thread for the time of one pack.

#include <optional>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct PeSectionHeader {
    qint64 headerOffset = 0; // file offset of the 40-byte header
    QByteArray name;         // the 8 name bytes
    quint32 virtualSize = 0;
    quint32 virtualAddress = 0;
    quint32 sizeOfRawData = 0;
    quint32 pointerToRawData = 0;
    quint32 characteristics = 0;
};

class CMappedImage {
public:
    static constexpr quint32 kPayloadCharacteristics = 0x40000040; // initialised data, readable

    CMappedImage() = default;
    ~CMappedImage() { UnmapImage(); }
    CMappedImage(const CMappedImage &) = delete;
    CMappedImage &operator=(const CMappedImage &) = delete;

    // Opens an existing file for reading and writing, locked against other
    // writers, and maps all of it. False (nothing left open) when the file
    // cannot be opened, locked or mapped or is not a 32-bit Windows program.
    // Only to be called when not mapped.
    bool MapImage(const QString &path);

    // Unmaps and closes; harmless when not mapped.
    void UnmapImage();

    bool IsMapped() const { return m_mapped; }
    uchar *View() const { return m_view; }
    qint64 Size() const { return m_size; }
    QString ErrorString() const { return m_error; }

    // The first section whose name is ".Zintu" (compared without regard to
    // case); none when not mapped or the section table does not fit.
    std::optional<PeSectionHeader> FindPayloadSection() const;

    // Adds the section ".Zintu" for a payload of payloadSize bytes after the
    // last section, updates the headers and grows the file to hold the
    // section's raw data. The view keeps its old size: map again to reach the
    // new bytes. False when not mapped or writable, when the headers do not
    // fit in the file, when there is no room for one more section header
    // before the first section's data, when a ".Zintu" section exists, or
    // when the new section would overlap the existing ones.
    bool AddPayloadSection(quint32 payloadSize);

    // "MZ", e_lfanew inside the file, "PE\0\0", machine 0x14C (x86) and the
    // PE32 optional header magic 0x10B.
    static bool IsWin32Program(const uchar *bytes, qint64 size);

private:
    struct Layout;
    bool ReadLayout(Layout *layout) const;
    bool Fail(const QString &reason) const;

    int m_file = -1;
    uchar *m_view = nullptr;
    qint64 m_size = 0;
    bool m_mapped = false;
    bool m_writable = false;
    mutable QString m_error;
};
