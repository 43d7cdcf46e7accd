#pragma once

// A window control that hosts windowless controls (the toolbars). It adds
// nothing; it marks such windows.

#include "ui/controls/CControl.h"

class CDUIHost : public CControl {
public:
    using CControl::CControl;
};
