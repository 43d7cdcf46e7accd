#pragma once

// liblumbric.so: the program's small rendering library over QPainter. It
// keeps the store of named images and fonts (thePaintManager), draws images,
// text, fills, gradients and outlines (CRenderEngine), clips (CRenderClip)
// and carries the wide string of the controls (CStdString). Both pagora and
// the skin module libombrel.so link it.

#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderClip.h"
#include "ui/lumbric/CRenderEngine.h"
#include "ui/lumbric/CStdString.h"
