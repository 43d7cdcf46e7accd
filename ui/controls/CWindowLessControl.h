#pragma once

// Windowless controls: the toolbars are single windows that hold a tree of
// these. Each control knows its position in the host's client coordinates,
// paints itself through the rendering library (ui/lumbric) onto the host's
// off-screen painter, and reacts to the events its manager (CDUIManager)
// sends it. The tree:
//
//   CWindowLessControl
//     CLabelUI               caption
//       CButtonUI            mouse states, state images, "click"
//         CImageTextButtonUI icon and caption (the toolbar button)
//     CContainerUI           ordered, owned children
//       CHorizontalBarUI     children laid out left to right
//
// Rectangles are QRects whose right and bottom edges are exclusive in the
// arithmetic (x() + width()), as the rendering library's LumbricRect builds
// them. Everything runs on the user-interface thread.

#include <functional>

#include <QMargins>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include "ui/controls/ControlEvent.h"

class CDUIManager;

// Border side bits.
enum : unsigned {
    kBorderTop = 1, kBorderRight = 2, kBorderBottom = 4, kBorderLeft = 8, kBorderAll = 15,
};

// Control flags: the control wants set-cursor events.
enum : unsigned { UIFLAG_SETCURSOR = 2 };

// FindControl flags.
enum : unsigned {
    UIFIND_VISIBLE = 1,
    UIFIND_ENABLED = 2,
    UIFIND_HITTEST = 4,               // the point must lie in the position
    UIFIND_TOP_FIRST = 0x80000000u,   // containers ask themselves before their children
};

class CWindowLessControl {
public:
    // Accepts or refuses a control during FindControl.
    using FindTest = std::function<bool(CWindowLessControl *control)>;

    CWindowLessControl();
    virtual ~CWindowLessControl();
    CWindowLessControl(const CWindowLessControl &) = delete;
    CWindowLessControl &operator=(const CWindowLessControl &) = delete;

    virtual void Paint(QPainter *dc, const QRect &paint);
    virtual void PaintBackColor(QPainter *dc);
    virtual void PaintBackImage(QPainter *dc);
    virtual void PaintText(QPainter *dc);
    virtual void PaintBorder(QPainter *dc);
    virtual void PaintStateImage(QPainter *dc);
    virtual void Event(TControlEvent &event);
    virtual void SetPos(const QRect &pos);
    // Only the width and height of the fixed rectangle matter; width 0 asks
    // for a share of the free space of the bar.
    virtual void SetFixedRect(const QRect &rect);
    virtual QSize EstimateSize(const QSize &available) const;
    virtual void SetManager(CDUIManager *manager);
    virtual void SetParent(CWindowLessControl *parent);
    virtual void Invalidate();
    virtual CWindowLessControl *FindControl(const FindTest &test, const QPoint &point, unsigned flags);
    virtual QString GetClass() const;
    virtual bool Activate();

    // The topmost visible control whose position holds point.
    CWindowLessControl *FindControlAt(const QPoint &point);

    QRect GetPos() const { return m_pos; }
    QRect GetFixedRect() const { return m_fixed; }
    QRect GetPaintRect() const { return m_paint; }
    QMargins GetInset() const { return m_inset; }
    void SetInset(const QMargins &inset) { m_inset = inset; }

    QString GetText() const { return m_text; }
    void SetText(const QString &text) { m_text = text; }
    QString GetToolTip() const { return m_toolTip; }
    void SetToolTip(const QString &text) { m_toolTip = text; }
    QString GetName() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    QString GetBkImage() const { return m_bkImage; }
    void SetBkImage(const QString &image) { m_bkImage = image; }

    quint32 GetBkColor() const { return m_bkColor; }
    void SetBkColor(quint32 colour) { m_bkColor = colour; }
    quint32 GetBkColor2() const { return m_bkColor2; }
    void SetBkColor2(quint32 colour) { m_bkColor2 = colour; }
    quint32 GetBorderColor() const { return m_borderColor; }
    void SetBorderColor(quint32 colour) { m_borderColor = colour; }
    int GetBorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width) { m_borderWidth = width; }
    unsigned GetBorderSides() const { return m_borderSides; }
    void SetBorderSides(unsigned sides) { m_borderSides = sides; }

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsFocused() const { return m_focused; }
    bool IsVerticalGradient() const { return m_verticalGradient; }
    void SetVerticalGradient(bool vertical) { m_verticalGradient = vertical; }
    unsigned GetControlFlags() const { return m_controlFlags; }
    void SetControlFlags(unsigned flags) { m_controlFlags = flags; }

    CWindowLessControl *GetParent() const { return m_parent; }
    CDUIManager *GetManager() const { return m_manager; }

protected:
    QRect m_pos;
    QRect m_fixed;
    QMargins m_inset;
    QRect m_paint;
    QString m_text;
    QString m_toolTip;
    QString m_name;
    QString m_bkImage;
    quint32 m_bkColor = 0;
    quint32 m_bkColor2 = 0;
    quint32 m_borderColor = 0;
    int m_borderWidth = 1;
    unsigned m_borderSides = kBorderAll;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_focused = false;
    bool m_verticalGradient = true;
    unsigned m_controlFlags = UIFLAG_SETCURSOR;
    CWindowLessControl *m_parent = nullptr;
    CDUIManager *m_manager = nullptr;
};

// A rectangle shrunk by margins (never turned inside out).
QRect ShrinkRect(const QRect &rect, const QMargins &inset);
