// The image store reads ZIP archives of PNGs (the skin archive, or a ZIP file
// named by path); a damaged archive must be refused entry by entry, never
// read outside its buffer or allocate without bound.

#include <cstddef>
#include <cstdint>

#include "ui/lumbric/CPaintManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CPaintManager store;
    store.AddImageFromZIP(data, kZipFromMemory, qint64(size));
    store.RemoveAllImages();
    return 0;
}
