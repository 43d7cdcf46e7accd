#pragma once

// Objects placed freely on a page above the photos. CWidget gives geometry
// in canvas pixels, selection with eight resize grips, moving and resizing
// with the mouse (an XOR outline follows the drag), rescaling between canvas
// and page coordinates, drawing through liblumbric, and the common part of
// the project file's "Widget" element. The only kind the program creates is
// the text note, CWText.
//
// A widget records the page size (ST_VW x ST_VH) and the canvas size
// (ST_WW x ST_WH) its rectangle refers to, so it can follow canvas resizes
// and be drawn at page scale for export.
//
// User-interface thread, except that an export draws clones of the widgets
// (detached from the canvas) on the publish worker.

#include <memory>

#include <QPoint>
#include <QSize>
#include <QString>
#include <Qt>

#include "app/CXMLSerializable.h"
#include "page/CGripStyleCollection.h"
#include "page/WidgetRect.h"

class IWidgetCanvas;
class QImage;
class QPainter;

class CWidget : public CXMLSerializable {
public:
    ~CWidget() override;

    // The "Widget" element: "Type", "Left", "Top", "Right", "Bottom",
    // "Activate", "BackgroundColr", "ForeColor", "ST_VW", "ST_VH", "ST_WW",
    // "ST_WH". Elements of another name are left alone.
    void Save(pugi::xml_node element) const override;
    void Load(pugi::xml_node element) override;

    virtual std::unique_ptr<CWidget> Clone() const = 0;
    virtual QString TypeName() const { return m_typeName; }
    virtual WidgetRect GetRect() const { return m_rect; }
    // Normalises rect and rebuilds the grips.
    virtual void SetRect(const WidgetRect &rect);
    // Stores the flag and invalidates the canvas.
    virtual void SetSelected(bool selected);
    virtual bool IsSelected() const { return m_selected; }
    virtual bool IsMoving() const { return m_moving; }
    virtual bool IsResizing() const { return m_resizing; }
    virtual void Invalidate();
    virtual void RedrawNow();
    // Background, border, selection marks.
    virtual void Draw(QPainter *dc);
    virtual void DrawSelection(QPainter *dc);
    virtual void DrawBorder(QPainter *dc);
    virtual void DrawBackground(QPainter *dc);
    // Opens the widget's property editor; nothing for the base.
    virtual void Properties() {}
    virtual void MouseDown(const QPoint &point);
    virtual void MouseUp(const QPoint &point);
    virtual void MouseMove(const QPoint &point);
    // 0 inside rect, the grip type (1..8) on a grip, otherwise -1.
    virtual int HitTest(const QPoint &point) const;

    // Brings rect to the given page size P and canvas size C (see the class
    // comment); records the sizes the first time.
    void Rescale(const QSize &pageSize, const QSize &canvasSize);
    void BuildGrips();

    void SetCanvas(IWidgetCanvas *canvas) { m_canvas = canvas; }
    IWidgetCanvas *Canvas() const { return m_canvas; }
    void SetHideSelection(bool hide) { m_hideSelection = hide; }
    bool HideSelection() const { return m_hideSelection; }

    bool IsScaleRecorded() const { return m_scaleRecorded; }
    QSize RecordedPageSize() const { return QSize(m_stVW, m_stVH); }
    QSize RecordedCanvasSize() const { return QSize(m_stWW, m_stWH); }
    // Sets the four ST values and marks them recorded.
    void RecordScale(const QSize &pageSize, const QSize &canvasSize);

    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width) { m_borderWidth = width; }
    quint32 BorderColor() const { return m_borderColor; }
    void SetBorderColor(quint32 colour) { m_borderColor = colour; }
    quint32 BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(quint32 colour) { m_backgroundColor = colour; }
    quint32 ForeColor() const { return m_foreColor; }
    void SetForeColor(quint32 colour) { m_foreColor = colour; }

    const CGripStyleCollection &Grips() const { return m_grips; }
    WidgetRect TrackingRect() const { return m_trackingRect; }
    int HitGripType() const { return m_hitGripType; }

    // Cursor shown over a grip of the given type; the move arrow otherwise.
    static Qt::CursorShape CursorForGrip(int type);
    // The drag outline: a one-pixel grey (127, 127, 127) line setting every
    // other pixel of rect's edges, XORed into image so that drawing it twice
    // restores the pixels. Canvas windows use it for IWidgetCanvas::XorOutline.
    static void XorOutline(QImage &image, const QRect &rect);

protected:
    explicit CWidget(const QString &typeName);
    CWidget(const CWidget &other);
    CWidget &operator=(const CWidget &) = delete;

    // The parts of the "Widget" element before and after a subclass's own
    // attributes.
    void SaveHead(pugi::xml_node element) const;
    void SaveScale(pugi::xml_node element) const;
    void LoadCommon(pugi::xml_node element);
    // The font scale used on screen: ST_VW / ST_WW in single precision, or 1
    // when no scale is recorded.
    float ScreenScale() const;

private:
    static std::vector<CGripStyle> GripsOf(const WidgetRect &rect);
    static WidgetRect ToPage(const WidgetRect &rect, float dx, float dy);
    static WidgetRect ToCanvas(const WidgetRect &rect, float dx, float dy);
    void ToggleOutline(const WidgetRect &rect);

    QString m_typeName;
    WidgetRect m_rect;
    bool m_selected = false;
    bool m_moving = false;
    int m_borderWidth = 1;
    quint32 m_borderColor = 0xFF000000;
    quint32 m_backgroundColor = 0xFF000000;
    quint32 m_foreColor = 0;
    bool m_hideSelection = false;
    int m_stVW = 0;
    int m_stVH = 0;
    int m_stWW = 0;
    int m_stWH = 0;
    bool m_scaleRecorded = false;
    IWidgetCanvas *m_canvas = nullptr; // not owned
    WidgetRect m_hitGripRect;
    int m_hitGripType = -1;
    bool m_resizing = false;
    CGripStyleCollection m_grips;
    WidgetRect m_trackingRect;
};
