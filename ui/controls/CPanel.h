#pragma once

// A plain window control for panels and frames; it adds nothing to CControl.

#include "ui/controls/CControl.h"

class CPanel : public CControl {
public:
    using CControl::CControl;
};
