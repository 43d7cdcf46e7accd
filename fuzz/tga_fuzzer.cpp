// The TGA reader takes any photo file the user imports; it must refuse or
// decode, never read outside the buffer or allocate without bound.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "page/CTgaReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QImage image =
        CTgaReader::Read(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    (void)image;
    return 0;
}
