#pragma once

// A container that lines its children up from left to right. Children with
// a fixed width get it; children of width 0 share what is left.

#include <optional>
#include <vector>

#include "ui/controls/CContainerUI.h"

class CHorizontalBarUI : public CContainerUI {
public:
    // One child as the layout sees it.
    struct Child {
        bool visible = true;
        int width = 0;   // estimated width; 0 = automatic
    };

    // The bar layout over inner with spacing between children: a rectangle
    // for every visible child, nothing for an invisible one (it keeps its
    // old position).
    static std::vector<std::optional<QRect>> Layout(const QRect &inner, int spacing,
                                                    const std::vector<Child> &children);

    void SetPos(const QRect &pos) override;
    QString GetClass() const override;
};
