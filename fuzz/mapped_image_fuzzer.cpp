// CMappedImage on arbitrary files: mapping, finding and adding the payload
// section must never read or write outside the file, and an added section
// must be found again, inside the grown file, after the program's data.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QString>

#include "publish/CMappedImage.h"

namespace {

// Grown files are kept small: the section may not start far out, and the
// process may not write big files at all (a write past the limit fails
// instead of killing the process).
constexpr uint64_t kMaxGrowth = 1 << 20;

const QString &ImagePath()
{
    static const QString path = [] {
        struct rlimit limit = {64u << 20, 64u << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        // Memory-backed when the system has it: a disk-backed file costs a
        // hundredfold in runs per second.
        const QString folder = ::access("/dev/shm", W_OK) == 0 ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return folder + QStringLiteral("/mapped_image_fuzzer-%1.exe").arg(getpid());
    }();
    static const bool cleanedAtExit = [] {
        return std::atexit([] { QFile::remove(ImagePath()); }) == 0;
    }();
    (void)cleanedAtExit;
    return path;
}

bool WriteFile(const QString &path, const uint8_t *data, size_t size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = size == 0 || ::write(fd, data, size) == ssize_t(size);
    ::close(fd);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The last four bytes choose the payload size.
    uint32_t payload = 0;
    if (size >= 4)
        std::memcpy(&payload, data + size - 4, 4);
    payload %= 1u << 16;

    // Where the new section's data would end, read as CMappedImage reads it.
    auto read = [&](uint64_t at, int bytes) -> uint64_t {
        uint64_t v = 0;
        for (int i = 0; i < bytes && at + i < size; ++i)
            v |= uint64_t(data[at + i]) << (8 * i);
        return v;
    };
    const uint64_t nt = read(0x3C, 4);
    const uint64_t table = nt + 0x18 + read(nt + 20, 2);
    const uint64_t count = read(nt + 6, 2);
    if (count > 0) {
        const uint64_t last = table + (count - 1) * 40;
        if (read(last + 20, 4) + read(last + 16, 4) + payload + 0x10000 > size + kMaxGrowth)
            return -1; // not worth growing a file to gigabytes for
    }

    const QString &path = ImagePath();
    if (!WriteFile(path, data, size))
        std::abort();
    CMappedImage image;
    if (!image.MapImage(path))
        return 0;
    image.FindPayloadSection();
    if (image.AddPayloadSection(payload)) {
        const std::optional<PeSectionHeader> added = image.FindPayloadSection();
        if (!added || added->sizeOfRawData <= payload)
            std::abort();
        image.UnmapImage();
        if (!image.MapImage(path))
            std::abort();
        if (uint64_t(added->pointerToRawData) + added->sizeOfRawData > uint64_t(image.Size()))
            std::abort();
    }
    image.UnmapImage();
    return 0;
}
