#pragma once

// The "DefaultSection" of the configuration: the page settings a new project
// starts with. Fields hold their built-in defaults until attributes are read.

#include <QString>

#include "app/CElement.h"

class CDefaultSection final : public CElement {
public:
    QString GetName() const override;
    // Always empty.
    QString Describe() override;
    // PageWidth, PageHeight, PhotoMarginSize, FrameSize as unsigned decimal
    // numbers; PageBackgroundColor, FrameColor as "#AARRGGBB" (a value
    // without the '#' is ignored).
    void SetAttribute(const QString &name, const QString &value) override;
    // Takes no children.
    bool AddChild(CElement *child) override;

    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    int PhotoMargin() const { return m_photoMargin; }
    int FrameSize() const { return m_frameSize; }
    quint32 PageBackgroundColor() const { return m_pageBackgroundColor; }
    quint32 FrameColor() const { return m_frameColor; }

private:
    int m_pageWidth = 900;
    int m_pageHeight = 1200;
    int m_photoMargin = 6;
    int m_frameSize = 6;
    quint32 m_pageBackgroundColor = 0xFFFFFFFF;
    quint32 m_frameColor = 0xFF000000;
};
