/*
 * Stores the eight numbers that place a panel and turns them into pixels on demand. Attribute text
 * and direct setters both pass through Held, so PanelRect can count on finite factors within
 * kLimit. Nothing in pixels is stored, so one geometry serves any area size.
 */
#include "app/CPanelGeometry.h"

#include <algorithm>
#include <cmath>

#include "app/ConfigValues.h"

namespace {

bool Is(const QString &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

// A fraction or multiplier held to what a layout can mean, so that the
// pixels made from it stay far inside an int.
float Held(float value)
{
    // The finite test has to come first, since std::clamp would let a NaN through. Infinity also
    // becomes 0, not 16.
    return std::isfinite(value) ? std::clamp(value, -CPanelGeometry::kLimit, CPanelGeometry::kLimit) : 0.0f;
}

} // namespace

QString CPanelGeometry::GetName() const
{
    return QStringLiteral("Panel");
}

QString CPanelGeometry::Describe()
{
    // Only the edges are printed, not the multipliers. Description() keeps this text until the
    // next Describe(), even if the edges change in between.
    m_description = QString::asprintf("Panel:{%0.2f, %0.2f, %0.2f, %0.2f}", double(m_left),
                                      double(m_top), double(m_width), double(m_height));
    return m_description;
}

void CPanelGeometry::SetAttribute(const QString &name, const QString &value)
{
    float *field = nullptr;
    if (Is(name, "left"))
        field = &m_left;
    else if (Is(name, "top"))
        field = &m_top;
    else if (Is(name, "width"))
        field = &m_width;
    else if (Is(name, "height"))
        field = &m_height;
    else if (Is(name, "LM"))
        field = &m_LM;
    else if (Is(name, "TM"))
        field = &m_TM;
    else if (Is(name, "RM"))
        field = &m_RM;
    else if (Is(name, "BM"))
        field = &m_BM;
    // Unknown names leave field null and change nothing. A width read as 20 is stored as 16.
    if (field)
        *field = Held(ReadConfigFloat(value));
}

bool CPanelGeometry::AddChild(CElement *)
{
    return false;
}

void CPanelGeometry::SetEdges(float left, float top, float width, float height)
{
    m_left = Held(left);
    m_top = Held(top);
    m_width = Held(width);
    m_height = Held(height);
}

void CPanelGeometry::SetMargins(float lm, float tm, float rm, float bm)
{
    m_LM = Held(lm);
    m_TM = Held(tm);
    m_RM = Held(rm);
    m_BM = Held(bm);
}

// RM and BM change the size, not the far edge. With frame 10, margin 4 and a width of 220, the
// inner width is 200; Left 0.5 and LM 1 give x = 10 + 100 + 4 = 114, and Width 0.5 with RM -1
// gives 100 - 4 = 96, so the panel ends at 210, where the frame begins.
FloatRect PanelRect(const CPanelGeometry &geometry, int frameSize, int margin, QSize area)
{
    const float f = float(frameSize);
    const float m = float(margin);
    const float innerWidth = float(area.width() - 2 * frameSize);
    const float innerHeight = float(area.height() - 2 * frameSize);
    FloatRect r;
    r.x = f + geometry.Left() * innerWidth + geometry.LM() * m;
    r.y = f + geometry.Top() * innerHeight + geometry.TM() * m;
    r.width = geometry.Width() * innerWidth + geometry.RM() * m;
    r.height = geometry.Height() * innerHeight + geometry.BM() * m;
    return r;
}
