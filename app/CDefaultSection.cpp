/*
 * Holds the page settings for new projects and overwrites its built-in defaults one attribute at a
 * time. Names match in any letter case, and an unknown name changes nothing.
 */
#include "app/CDefaultSection.h"

#include <limits>

#include "app/ConfigValues.h"

namespace {

bool Is(const QString &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

// Sizes are signed pixels; a number beyond the signed range would turn
// negative, so it stops at the largest size instead.
int ReadSize(const QString &value)
{
    // The value is compared while still unsigned: 3000000000 becomes 2147483647, where a plain
    // cast would give a negative size.
    const quint32 number = ReadConfigUnsigned(value);
    return number > quint32(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                             : int(number);
}

} // namespace

QString CDefaultSection::GetName() const
{
    return QStringLiteral("DefaultSection");
}

QString CDefaultSection::Describe()
{
    return QString();
}

void CDefaultSection::SetAttribute(const QString &name, const QString &value)
{
    if (Is(name, "PageWidth"))
        m_pageWidth = ReadSize(value);
    else if (Is(name, "PageHeight"))
        m_pageHeight = ReadSize(value);
    else if (Is(name, "PhotoMarginSize"))
        m_photoMargin = ReadSize(value);
    else if (Is(name, "FrameSize"))
        m_frameSize = ReadSize(value);
    else if (Is(name, "PageBackgroundColor"))
        ReadConfigColour(value, m_pageBackgroundColor);
    else if (Is(name, "FrameColor"))
        ReadConfigColour(value, m_frameColor);
}

bool CDefaultSection::AddChild(CElement *)
{
    // Refusing leaves ownership with the caller, which frees the child.
    return false;
}
