#pragma once

// The standalone viewer Orvane.exe that the program carries inside itself for
// the EXE output. The bytes are built into the program (OrvaneBlob.cpp) and
// belong to it: callers copy them, never free or change them.

#include <QByteArrayView>

// The whole Orvane.exe; an empty view when the build carries none.
QByteArrayView ExtractViewer();
