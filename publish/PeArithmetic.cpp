/*
 * Integer rounding for section sizes, with zero alignments caught before the division.
 */
#include "publish/PeArithmetic.h"

quint64 RoundPayloadSize(quint64 size, quint32 alignment)
{
    if (alignment == 0)
        return 0;
    if (size < alignment)
        return alignment;
    // With alignment 512, 1000 gives 1024 but 1024 gives 1536.
    return quint64(alignment) * (size / alignment + 1);
}

quint64 AlignUp(quint64 value, quint32 alignment)
{
    if (alignment == 0)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}
