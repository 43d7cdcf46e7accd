#pragma once

// One photo frame. As a layout element (Config/App.config) a panel is only
// its geometry: fractions of the page's inner area plus photo-margin
// multipliers. When a page is made from a layout each panel is copied into
// the page, and from then on it also carries the photo shown in it, the part
// of the photo that is drawn, and the colour adjustments.

#include <memory>

#include <QRectF>
#include <QString>

#include "app/CElement.h"

// A rectangle held in single precision, as panel geometry and source parts
// are computed and compared.
struct FloatRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    QRectF ToRectF() const { return QRectF(x, y, width, height); }
    // x <= px < x + width and y <= py < y + height, in single precision.
    bool Contains(float px, float py) const
    {
        return x <= px && px < x + width && y <= py && py < y + height;
    }
    friend bool operator==(const FloatRect &, const FloatRect &) = default;
};

class CPhotoPanel : public CElement {
public:
    CPhotoPanel() = default;
    // A full copy of every field, strings included. Layout panels carry no
    // photo, so copying one takes no photo reference.
    CPhotoPanel(const CPhotoPanel &other) = default;
    CPhotoPanel &operator=(const CPhotoPanel &other) = default;
    ~CPhotoPanel() override = default;

    std::unique_ptr<CPhotoPanel> Clone() const { return std::make_unique<CPhotoPanel>(*this); }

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

    // The panel's rectangle in an area of areaWidth x areaHeight pixels with
    // the given frame size and photo margin (both in pixels of that area):
    //   x = F + left*W' + LM*M, y = F + top*H' + TM*M,
    //   w = width*W' + RM*M,    h = height*H' + BM*M,
    // with W' = W - 2F and H' = H - 2F, in single precision without rounding.
    FloatRect PanelRect(int frameSize, int margin, int areaWidth, int areaHeight) const;

    float Left() const { return m_left; }
    float Top() const { return m_top; }
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    float LM() const { return m_LM; }
    float TM() const { return m_TM; }
    float RM() const { return m_RM; }
    float BM() const { return m_BM; }
    const QString &Description() const { return m_description; }
    const QString &PhotoPath() const { return m_photoPath; }
    float Rotate() const { return m_rotate; }
    float Contrast() const { return m_contrast; }
    float Brightness() const { return m_brightness; }
    float Saturation() const { return m_saturation; }
    float Hue() const { return m_hue; }
    bool IsAdjusted() const { return m_adjusted; }
    const FloatRect &SourcePart() const { return m_sourcePart; }
    bool IsSourceCalced() const { return m_sourceCalced; }
    bool DragFlag() const { return m_dragFlag; }
    int PhotoWidth() const { return m_photoWidth; }
    int PhotoHeight() const { return m_photoHeight; }

private:
    // Geometry, from the layout.
    float m_left = 0;
    float m_top = 0;
    float m_width = 0;
    float m_height = 0;
    float m_LM = 0;
    float m_TM = 0;
    float m_RM = 0;
    float m_BM = 0;
    QString m_description;
    // The photo on a page; a layout leaves all of these at their defaults.
    QString m_photoPath;
    float m_rotate = 0;      // 0..360 degrees
    float m_contrast = 20;   // 4..80, 20 neutral
    float m_brightness = 0;  // -20..20, 0 neutral
    float m_saturation = 20; // 0..60, 20 neutral
    float m_hue = 0;         // -45..45, 0 neutral
    bool m_adjusted = false;
    FloatRect m_sourcePart;  // in photo pixels
    bool m_sourceCalced = false;
    bool m_dragFlag = false; // true: spans the full height, moves horizontally
    int m_photoWidth = 0;
    int m_photoHeight = 0;
};
