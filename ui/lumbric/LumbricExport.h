#pragma once

// Symbol visibility of liblumbric.so: the program and the skin module link
// the same copy, so the image store is one object per process.

#include <QtCore/qglobal.h>

#if defined(LUMBRIC_BUILDING)
#define LUMBRIC_API Q_DECL_EXPORT
#else
#define LUMBRIC_API Q_DECL_IMPORT
#endif
