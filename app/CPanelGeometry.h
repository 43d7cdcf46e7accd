#pragma once

// Where one photo frame of a layout (Config/App.config) lies: fractions of
// the page's inner area plus photo-margin multipliers. A layout holds these;
// a page makes its photo panels (page/CPhotoPanel) from them.

#include <QSize>
#include <QString>

#include "app/CElement.h"
#include "app/FloatRect.h"

class CPanelGeometry final : public CElement {
public:
    CPanelGeometry() = default;
    CPanelGeometry(const CPanelGeometry &) = default;
    CPanelGeometry &operator=(const CPanelGeometry &) = default;

    // CElement
    QString GetName() const override;
    // "Panel:{left, top, width, height}" with two decimals; also kept in the
    // description field.
    QString Describe() override;
    // left, top, width, height, LM, TM, RM, BM (any letter case), each read
    // as a decimal floating-point prefix; other names are ignored.
    void SetAttribute(const QString &name, const QString &value) override;
    bool CanHaveChildren() const override { return false; }
    bool AddChild(CElement *child) override;

    // Edges and multipliers are held within ±kLimit (a value that is no
    // number reads as 0): a panel sixteen pages away is as far as one gets.
    static constexpr float kLimit = 16.0f;

    // The four edges, as fractions of the page's inner area.
    void SetEdges(float left, float top, float width, float height);
    // The photo-margin multipliers of the four edges.
    void SetMargins(float lm, float tm, float rm, float bm);

    float Left() const { return m_left; }
    float Top() const { return m_top; }
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    float LM() const { return m_LM; }
    float TM() const { return m_TM; }
    float RM() const { return m_RM; }
    float BM() const { return m_BM; }
    const QString &Description() const { return m_description; }

private:
    float m_left = 0;
    float m_top = 0;
    float m_width = 0;
    float m_height = 0;
    float m_LM = 0;
    float m_TM = 0;
    float m_RM = 0;
    float m_BM = 0;
    QString m_description;
};

// The panel's rectangle in an area of W x H pixels with the given frame size
// F and photo margin M (both in pixels of that area):
//   x = F + left*W' + LM*M, y = F + top*H' + TM*M,
//   w = width*W' + RM*M,    h = height*H' + BM*M,
// with W' = W - 2F and H' = H - 2F, in single precision without rounding.
FloatRect PanelRect(const CPanelGeometry &geometry, int frameSize, int margin, QSize area);
