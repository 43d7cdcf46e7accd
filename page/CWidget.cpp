/*
 * Turns mouse input, size changes and XML into one box in canvas pixels, from which drawing, hit
 * testing and the eight grips follow. A drag runs MouseDown, MouseMove, MouseUp: the first decides
 * between resize and move, a resize works on a tracking rectangle that replaces the box on
 * release, and a move shifts the box itself at each step. Grips are stored, so code that changes
 * the box must also rebuild them. The recorded page and canvas sizes give the ratio used by
 * Rescale and ScreenScale. Calls to the canvas are skipped while none is attached.
 */
#include "page/CWidget.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>

#include "page/IWidgetCanvas.h"
#include "ui/lumbric/CRenderEngine.h"

namespace {

constexpr quint32 kSelectionRed = 0xFFFF0000;
constexpr quint32 kOutlineBlack = 0xFF000000;
// The top byte is zero, so XOR leaves that byte of a pixel alone; in the other three it flips the
// low seven bits, 0x00 to 0x7F and 0xFF to 0x80.
constexpr quint32 kXorGrey = 0x007F7F7F;

// ST_VW / ST_WW (or the heights), computed in double and held in single
// precision. False when either size is unusable, so a widget that never saw
// a real canvas keeps its rectangle instead of dividing by zero.
bool ScaleOf(int page, int canvas, float &ratio)
{
    if (page <= 0 || canvas <= 0)
        return false;
    ratio = float(double(page) / double(canvas));
    return true;
}

// Rounded by adding 0.5 and truncating towards zero; a scaling that would
// leave the range of lengths stops at its end.
int Round(float value)
{
    const double limit = XmlValue::kLengthLimit;
    // The clamp comes before the cast because converting a double beyond the range of int is
    // undefined. 2.5 becomes 3 and -2.7 becomes -2.
    return int(std::clamp(double(value) + 0.5, -limit, limit));
}

} // namespace

CWidget::CWidget(const QString &typeName) : m_typeName(typeName) {}

CWidget::CWidget(const CWidget &other) = default;

CWidget::~CWidget() = default;

void CWidget::SetRect(const WidgetRect &rect)
{
    m_rect = rect.Normalized();
    BuildGrips();
}

void CWidget::SetSelected(bool selected)
{
    m_selected = selected;
    Invalidate();
}

void CWidget::Invalidate()
{
    if (m_canvas)
        m_canvas->Invalidate(true);
}

void CWidget::RedrawNow()
{
    if (m_canvas)
        m_canvas->RedrawNow();
}

void CWidget::Draw(QPainter *dc)
{
    DrawBackground(dc);
    DrawBorder(dc);
    DrawSelection(dc);
}

void CWidget::DrawBackground(QPainter *dc)
{
    if (m_backgroundColor != 0)
        CRenderEngine::DrawColor(dc, m_rect.ToQRect(), m_backgroundColor);
}

void CWidget::DrawBorder(QPainter *dc)
{
    if (m_borderColor != 0)
        CRenderEngine::DrawRect(dc, m_rect.ToQRect(), m_borderWidth, m_borderColor);
}

void CWidget::DrawSelection(QPainter *dc)
{
    if (m_hideSelection)
        return;
    if (!m_selected) {
        CRenderEngine::DrawDotRect(dc, m_rect.ToQRect(), kOutlineBlack);
        return;
    }
    CRenderEngine::DrawRect(dc, m_rect.ToQRect(), 1, kSelectionRed);
    for (const CGripStyle &grip : m_grips.grips)
        CRenderEngine::DrawColor(dc, grip.rect.ToQRect(), kSelectionRed);
}

void CWidget::BuildGrips() { m_grips.grips = GripsOf(m_rect); }

std::vector<CGripStyle> CWidget::GripsOf(const WidgetRect &rect)
{
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // Half the grip's width of 6 is taken off the centre so that the grip straddles it: for edges
    // 10 and 110, m is 57 and the grip spans 57 to 63 around 60.
    const int m = l + (r - l) / 2 - 3;
    const int n = t + (b - t) / 2 - 3;
    auto corner = [](int x, int y) { return WidgetRect{x - 3, y - 3, x + 3, y + 3}; };
    return {
        {corner(l, t), 1},
        {{m, t - 3, m + 6, t + 3}, 2},
        {corner(r, t), 3},
        {{l - 3, n, l + 3, n + 6}, 4},
        {{r - 3, n, r + 3, n + 6}, 5},
        {corner(l, b), 6},
        {{m, b - 3, m + 6, b + 3}, 7},
        {corner(r, b), 8},
    };
}

int CWidget::HitTest(const QPoint &point) const
{
    // The box is tested before the grips, so a point where both overlap gives 0; MouseDown looks
    // only at the grips and still starts a resize there.
    if (m_rect.Contains(point.x(), point.y()))
        return 0;
    for (const CGripStyle &grip : m_grips.grips)
        if (grip.rect.Contains(point.x(), point.y()))
            return grip.type;
    return -1;
}

Qt::CursorShape CWidget::CursorForGrip(int type)
{
    switch (type) {
    case 1:
    case 8: return Qt::SizeFDiagCursor;
    case 3:
    case 6: return Qt::SizeBDiagCursor;
    case 2:
    case 7: return Qt::SizeVerCursor;
    case 4:
    case 5: return Qt::SizeHorCursor;
    default: return Qt::SizeAllCursor;
    }
}

void CWidget::MouseDown(const QPoint &point)
{
    m_moving = true;
    m_grips.lastX = point.x();
    m_grips.lastY = point.y();
    // Starts equal to the box, so releasing a grip without moving leaves the box unchanged.
    m_trackingRect = m_rect;
    BuildGrips();
    m_resizing = false;
    for (const CGripStyle &grip : m_grips.grips) {
        if (grip.rect.Contains(point.x(), point.y())) {
            m_resizing = true;
            m_hitGripRect = grip.rect;
            m_hitGripType = grip.type;
            if (m_canvas)
                m_canvas->SetCursor(CursorForGrip(grip.type));
            break;
        }
    }
}

void CWidget::MouseMove(const QPoint &point)
{
    if (m_resizing && m_hitGripType > 0) {
        if (m_canvas)
            m_canvas->SetCursor(CursorForGrip(m_hitGripType));
        ToggleOutline(m_trackingRect);
        // The dragged edges follow the point; the others stay where rect has
        // them, so dragging across the opposite edge flips that dimension.
        WidgetRect next = m_rect;
        // A corner type appears in one horizontal and one vertical test, an edge type in just one:
        // type 3 sets right and top, type 4 only left.
        const int type = m_hitGripType;
        if (type == 1 || type == 4 || type == 6)
            next.left = point.x();
        if (type == 3 || type == 5 || type == 8)
            next.right = point.x();
        if (type == 1 || type == 2 || type == 3)
            next.top = point.y();
        if (type == 6 || type == 7 || type == 8)
            next.bottom = point.y();
        m_trackingRect = next;
        ToggleOutline(m_trackingRect);
        // Grips follow the outline while it is dragged.
        m_grips.grips = GripsOf(m_trackingRect.Normalized());
        return;
    }

    int grip = -1;
    for (const CGripStyle &g : m_grips.grips) {
        if (g.rect.Contains(point.x(), point.y())) {
            grip = g.type;
            break;
        }
    }
    if (m_canvas)
        m_canvas->SetCursor(CursorForGrip(grip));
    if (!m_selected || !m_moving)
        return;
    if (m_canvas) {
        // Points outside the canvas are ignored, so the mouse cannot drag a
        // widget beyond the canvas edge.
        const QSize size = m_canvas->ClientSize();
        if (point.x() < 0 || point.y() < 0 || point.x() >= size.width() || point.y() >= size.height())
            return;
    }
    ToggleOutline(m_rect);
    // The shift is measured from the last accepted point, so that point must be stored afterwards.
    // If x was 90 and a point at 120 was ignored outside a canvas 100 wide, a return to 95 moves
    // the box by 5.
    m_rect = m_rect.Translated(point.x() - m_grips.lastX, point.y() - m_grips.lastY);
    m_grips.lastX = point.x();
    m_grips.lastY = point.y();
    ToggleOutline(m_rect);
}

void CWidget::MouseUp(const QPoint &)
{
    // Edges may have crossed during the drag: a box from 10 to 110 whose right grip ends at 5 is
    // tracked as 10 to 5 and becomes 5 to 10 here.
    if (m_resizing)
        m_rect = m_trackingRect.Normalized();
    m_resizing = false;
    m_moving = false;
    m_hitGripRect = WidgetRect{};
    m_hitGripType = -1;
    // The box is changed directly here and in MouseMove, not through SetRect, so the grips need
    // this rebuild to match it.
    BuildGrips();
    Invalidate();
}

void CWidget::ToggleOutline(const WidgetRect &rect)
{
    if (m_canvas)
        m_canvas->XorOutline(rect.Normalized().ToQRect());
}

void CWidget::XorOutline(QImage &image, const QRect &rect)
{
    if (rect.isEmpty() || image.depth() != 32)
        return;
    const int l = rect.left(), t = rect.top(), r = l + rect.width() - 1, b = t + rect.height() - 1;
    auto flip = [&image](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
            return;
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        row[x] ^= kXorGrey;
    };
    // Every other pixel, counted from the top-left corner; no pixel twice.
    for (int x = l; x <= r; x += 2) {
        flip(x, t);
        // In a rect one pixel high both rows are the same, and a second XOR would cancel the
        // first.
        if (b != t)
            flip(x, b);
    }
    // Leaves out the top and bottom rows, which the loop before has handled. A 5 by 5 rect at 0
    // gets x 0, 2, 4 in rows 0 and 4, then y 2 in columns 0 and 4.
    for (int y = t + 2; y < b; y += 2) {
        flip(l, y);
        if (r != l)
            flip(r, y);
    }
}

void CWidget::RecordScale(const QSize &pageSize, const QSize &canvasSize)
{
    m_stVW = pageSize.width();
    m_stVH = pageSize.height();
    m_stWW = canvasSize.width();
    m_stWH = canvasSize.height();
    m_scaleRecorded = true;
}

// Only the widths count. Page 1000 over canvas 500 gives 2, so CWText shows a size of 40 points as
// 20 on the canvas.
float CWidget::ScreenScale() const
{
    float ratio = 1;
    if (!m_scaleRecorded || !ScaleOf(m_stVW, m_stWW, ratio))
        return 1;
    return ratio;
}

WidgetRect CWidget::ToPage(const WidgetRect &rect, float dx, float dy)
{
    return {Round(float(rect.left) * dx), Round(float(rect.top) * dy), Round(float(rect.right) * dx),
            Round(float(rect.bottom) * dy)};
}

WidgetRect CWidget::ToCanvas(const WidgetRect &rect, float dx, float dy)
{
    return {Round(float(rect.left) / dx), Round(float(rect.top) / dy), Round(float(rect.right) / dx),
            Round(float(rect.bottom) / dy)};
}

void CWidget::Rescale(const QSize &pageSize, const QSize &canvasSize)
{
    // With nothing recorded, the box is taken to refer to these sizes already, so it is not
    // scaled.
    if (!m_scaleRecorded) {
        RecordScale(pageSize, canvasSize);
        Invalidate();
        return;
    }
    const bool pageDiffers = pageSize != QSize(m_stVW, m_stVH);
    const bool canvasDiffers = canvasSize != QSize(m_stWW, m_stWH);
    if (pageDiffers && canvasDiffers) {
        Invalidate();
        return;
    }
    float dx = 0, dy = 0;
    if (canvasDiffers) {
        // Keep the widget's place on the page: to page pixels with the old
        // canvas, back to canvas pixels with the new one.
        const bool oldUsable = ScaleOf(m_stVW, m_stWW, dx) && ScaleOf(m_stVH, m_stWH, dy);
        // With page width 1000 and the canvas going from 500 to 250, left 100 becomes 200 on the
        // page (times 2) and then 50 on the new canvas (divided by 4).
        const WidgetRect onPage = oldUsable ? ToPage(m_rect, dx, dy) : m_rect;
        m_stWW = canvasSize.width();
        m_stWH = canvasSize.height();
        if (oldUsable && ScaleOf(m_stVW, m_stWW, dx) && ScaleOf(m_stVH, m_stWH, dy))
            SetRect(ToCanvas(onPage, dx, dy));
    } else {
        m_stVW = pageSize.width();
        m_stVH = pageSize.height();
        // The ratio is the same out and back, so a change of page size alone leaves the box where
        // it is on the canvas, apart from rounding.
        if (ScaleOf(m_stVW, m_stWW, dx) && ScaleOf(m_stVH, m_stWH, dy))
            SetRect(ToCanvas(ToPage(m_rect, dx, dy), dx, dy));
    }
    Invalidate();
}

// The attribute names must stay spelt exactly as LoadCommon reads them, "BackgroundColr" included,
// or saved values are lost on loading. Border width and colour are not written.
void CWidget::SaveHead(pugi::xml_node element) const
{
    XmlValue::Append(element, "Type", m_typeName);
    XmlValue::Append(element, "Left", m_rect.left);
    XmlValue::Append(element, "Top", m_rect.top);
    XmlValue::Append(element, "Right", m_rect.right);
    XmlValue::Append(element, "Bottom", m_rect.bottom);
    XmlValue::Append(element, "Activate", m_selected);
    XmlValue::Append(element, "BackgroundColr", m_backgroundColor);
    XmlValue::Append(element, "ForeColor", m_foreColor);
}

void CWidget::SaveScale(pugi::xml_node element) const
{
    XmlValue::Append(element, "ST_VW", m_stVW);
    XmlValue::Append(element, "ST_VH", m_stVH);
    XmlValue::Append(element, "ST_WW", m_stWW);
    XmlValue::Append(element, "ST_WH", m_stWH);
}

void CWidget::Save(pugi::xml_node element) const
{
    if (QLatin1String(element.name()) != QLatin1String("Widget"))
        return;
    SaveHead(element);
    SaveScale(element);
}

void CWidget::LoadCommon(pugi::xml_node element)
{
    const WidgetRect rect{XmlValue::ToLength(element.attribute("Left")),
                          XmlValue::ToLength(element.attribute("Top")),
                          XmlValue::ToLength(element.attribute("Right")),
                          XmlValue::ToLength(element.attribute("Bottom"))};
    // Set directly instead of through SetSelected, which would invalidate the canvas before the
    // remaining values are read; Load does that once at the end.
    m_selected = XmlValue::ToBool(element.attribute("Activate"));
    m_backgroundColor = XmlValue::ToUInt(element.attribute("BackgroundColr"));
    m_foreColor = XmlValue::ToUInt(element.attribute("ForeColor"));
    m_stVW = XmlValue::ToLength(element.attribute("ST_VW"));
    m_stVH = XmlValue::ToLength(element.attribute("ST_VH"));
    m_stWW = XmlValue::ToLength(element.attribute("ST_WW"));
    m_stWH = XmlValue::ToLength(element.attribute("ST_WH"));
    SetRect(rect);
    // Tells Rescale that the box refers to the sizes just read, so it converts from them instead
    // of recording new ones over them.
    m_scaleRecorded = true;
}

void CWidget::Load(pugi::xml_node element)
{
    if (QLatin1String(element.name()) != QLatin1String("Widget"))
        return;
    LoadCommon(element);
    Invalidate();
}
