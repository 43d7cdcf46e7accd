/*
 * Paints one control of the tree in fixed layers, answers focus and cursor events, and finds
 * itself by position. Paint clips the request to the position and then calls the virtual layer
 * methods in turn, so a subclass can replace one layer and keep the sequence. Events that are not
 * handled here climb through m_parent, while redraws go straight to the host window through
 * m_manager. Either pointer may be null, and then the step that needs it does nothing.
 */
#include "ui/controls/CWindowLessControl.h"

#include <QElapsedTimer>
#include <QWidget>

#include "ui/controls/CDUIManager.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"

qint64 ControlTickCount()
{
    // The clock starts on the first call, so values have meaning only relative to each other.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

QRect ShrinkRect(const QRect &rect, const QMargins &inset)
{
    const int left = rect.x() + inset.left();
    const int top = rect.y() + inset.top();
    // QRect::right() is one less than x() + width(), so the exclusive edge is computed here. With
    // width 10 at x 0 and insets 6 and 7, left is 6 and right is 3, and the width becomes 0, not
    // -3.
    const int right = rect.x() + rect.width() - inset.right();
    const int bottom = rect.y() + rect.height() - inset.bottom();
    return QRect(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

CWindowLessControl::CWindowLessControl() = default;
CWindowLessControl::~CWindowLessControl() = default;

void CWindowLessControl::Paint(QPainter *dc, const QRect &paint)
{
    const QRect area = m_pos.intersected(paint);
    if (area.isEmpty())
        return;
    // Stored before the layers run, because PaintBackImage passes it on; the colour and border
    // layers work from the whole of m_pos.
    m_paint = area;
    PaintBackColor(dc);
    PaintBackImage(dc);
    PaintStateImage(dc);
    PaintText(dc);
    PaintBorder(dc);
}

void CWindowLessControl::PaintBackColor(QPainter *dc)
{
    if (m_bkColor == 0)
        return;
    if (m_bkColor2 != 0)
        CRenderEngine::DrawGradient(dc, m_pos, m_bkColor, m_bkColor2, m_verticalGradient, 16);
    else
        CRenderEngine::DrawColor(dc, m_pos, m_bkColor);
}

void CWindowLessControl::PaintBackImage(QPainter *dc)
{
    if (m_bkImage.isEmpty())
        return;
    // A failed image is forgotten, so later paints do not try it again.
    if (!CRenderEngine::DrawImageString(dc, &thePaintManager, m_pos, m_paint, m_bkImage))
        m_bkImage.clear();
}

void CWindowLessControl::PaintText(QPainter *) {}

void CWindowLessControl::PaintBorder(QPainter *dc)
{
    if (m_borderColor == 0 || m_borderWidth <= 0)
        return;
    if (m_borderSides == kBorderAll) {
        CRenderEngine::DrawRect(dc, m_pos, m_borderWidth, m_borderColor);
        return;
    }
    // One line along the first side asked for, as a band inside the position.
    const int l = m_pos.x(), t = m_pos.y(), r = l + m_pos.width(), b = t + m_pos.height();
    QRect line;
    // The order of the tests is the priority: sides 6, right and bottom, draw the right line only.
    // For x 10 and width 20, r is 30 and that line lies at 29.
    if (m_borderSides & kBorderTop)
        line = LumbricRect(l, t, r, t);
    else if (m_borderSides & kBorderRight)
        line = LumbricRect(r - 1, t, r - 1, b);
    else if (m_borderSides & kBorderBottom)
        line = LumbricRect(l, b - 1, r, b - 1);
    else if (m_borderSides & kBorderLeft)
        line = LumbricRect(l, t, l, b);
    else
        return;
    CRenderEngine::DrawLine(dc, line, m_borderWidth, m_borderColor);
}

void CWindowLessControl::PaintStateImage(QPainter *) {}

void CWindowLessControl::Event(TControlEvent &event)
{
    switch (event.type) {
    case UIEVENT_KILLFOCUS:
        m_focused = false;
        Invalidate();
        return;
    case UIEVENT_SETFOCUS:
        m_focused = true;
        Invalidate();
        return;
    case UIEVENT_SETCURSOR:
        if (m_manager && m_manager->GetHostWindow())
            m_manager->GetHostWindow()->setCursor(Qt::ArrowCursor);
        return;
    default:
        if (m_parent)
            m_parent->Event(event);
        return;
    }
}

void CWindowLessControl::SetPos(const QRect &pos) { m_pos = pos; }

void CWindowLessControl::SetFixedRect(const QRect &rect)
{
    m_fixed = rect;
    // When a layout is already pending, no further update is requested.
    if (m_manager && !m_manager->IsLayoutNeeded()) {
        m_manager->SetLayoutNeeded(true);
        if (QWidget *host = m_manager->GetHostWindow())
            host->update();
    }
}

QSize CWindowLessControl::EstimateSize(const QSize &) const
{
    return m_fixed.size();
}

void CWindowLessControl::SetManager(CDUIManager *manager) { m_manager = manager; }

void CWindowLessControl::SetParent(CWindowLessControl *parent) { m_parent = parent; }

void CWindowLessControl::Invalidate()
{
    if (m_manager && m_manager->GetHostWindow())
        m_manager->GetHostWindow()->update(m_pos);
}

CWindowLessControl *CWindowLessControl::FindControl(const FindTest &test, const QPoint &point,
                                                    unsigned flags)
{
    if ((flags & UIFIND_VISIBLE) && !m_visible)
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !m_enabled)
        return nullptr;
    if ((flags & UIFIND_HITTEST) && !m_pos.contains(point))
        return nullptr;
    // An empty test accepts the control once the flag checks have passed.
    return (!test || test(this)) ? this : nullptr;
}

CWindowLessControl *CWindowLessControl::FindControlAt(const QPoint &point)
{
    // UIFIND_ENABLED is left out, so a disabled control is found too.
    return FindControl(nullptr, point, UIFIND_VISIBLE | UIFIND_HITTEST);
}

QString CWindowLessControl::GetClass() const { return QStringLiteral("WindowLessControl"); }

bool CWindowLessControl::Activate() { return m_enabled && m_visible; }
