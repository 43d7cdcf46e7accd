#include "resources/ExtractViewer.h"

// Both ends of the bytes of Orvane.exe, placed by OrvaneBlob.cpp.
extern "C" {
__attribute__((visibility("hidden"))) extern const char pagora_orvane_begin[];
__attribute__((visibility("hidden"))) extern const char pagora_orvane_end[];
}

QByteArrayView ExtractViewer()
{
    return QByteArrayView(pagora_orvane_begin, pagora_orvane_end - pagora_orvane_begin);
}
