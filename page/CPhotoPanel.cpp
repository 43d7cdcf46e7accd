#include "page/CPhotoPanel.h"

#include "app/CApplicationConfig.h"

namespace {

bool Is(const QString &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

QString CPhotoPanel::GetName() const
{
    return QStringLiteral("Panel");
}

QString CPhotoPanel::Describe()
{
    m_description = QString::asprintf("Panel:{%0.2f, %0.2f, %0.2f, %0.2f}", double(m_left),
                                      double(m_top), double(m_width), double(m_height));
    return m_description;
}

void CPhotoPanel::SetAttribute(const QString &name, const QString &value)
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
    if (field)
        *field = ReadConfigFloat(value);
}

bool CPhotoPanel::AddChild(CElement *)
{
    return false;
}

FloatRect CPhotoPanel::PanelRect(int frameSize, int margin, int areaWidth, int areaHeight) const
{
    const float f = float(frameSize);
    const float m = float(margin);
    const float innerWidth = float(areaWidth - 2 * frameSize);
    const float innerHeight = float(areaHeight - 2 * frameSize);
    FloatRect r;
    r.x = f + m_left * innerWidth + m_LM * m;
    r.y = f + m_top * innerHeight + m_TM * m;
    r.width = m_width * innerWidth + m_RM * m;
    r.height = m_height * innerHeight + m_BM * m;
    return r;
}
