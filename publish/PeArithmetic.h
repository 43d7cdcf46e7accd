#pragma once

// The arithmetic of appending a section to a 32-bit Windows program, kept
// apart from the file so it can be checked on its own.

#include <QtGlobal>

// A payload of size bytes rounded with an alignment: the alignment itself
// when size is smaller, otherwise alignment * (size / alignment + 1), the
// smallest multiple greater than size (an exact multiple gets one more unit,
// as the viewers in the field were packed). 0 for a zero alignment.
quint64 RoundPayloadSize(quint64 size, quint32 alignment);

// value rounded up to a multiple of alignment (unchanged when it is one);
// value itself for a zero alignment.
quint64 AlignUp(quint64 value, quint32 alignment);
