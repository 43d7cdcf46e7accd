#pragma once

// What the publishing benchmarks share: photos that make the JPEG codec do
// realistic work, and the CPU time of the child processes they run.

#include <sys/resource.h>

#include <QImage>

namespace bench {

// A 4000 x 3000 photo-like picture (smooth shading with fine detail), the
// same for the same seed.
inline QImage MakePhoto(int seed)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = ((x * 7 + y * 13 + seed * 101) ^ (x >> 3)) & 0x1F;
            line[x] = qRgb((x / 16 + seed * 40 + noise) & 0xFF, (y / 12 + noise) & 0xFF,
                           ((x + y) / 28 + seed * 25) & 0xFF);
        }
    }
    return photo;
}

// User and system time of the finished child processes so far.
inline double ChildCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace bench
