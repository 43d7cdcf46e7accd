/*
 * Settles the edge cases of the wide string for its callers: a null pointer becomes empty text, an
 * index outside the text reads as 0, and a search from a negative start begins at the first
 * character.
 */
#include "ui/lumbric/CStdString.h"

#include <algorithm>

CStdString::CStdString(const wchar_t *text) : m_text(text ? text : L"") {}

CStdString::CStdString(const QString &text) : m_text(text.toStdWString()) {}

CStdString &CStdString::operator=(const wchar_t *text)
{
    m_text = text ? text : L"";
    return *this;
}

CStdString &CStdString::operator=(const QString &text)
{
    m_text = text.toStdWString();
    return *this;
}

wchar_t CStdString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return 0;
    return m_text[size_t(index)];
}

int CStdString::Find(wchar_t ch, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return -1;
    const size_t at = m_text.find(ch, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

CStdString &CStdString::operator+=(const CStdString &other)
{
    m_text += other.m_text;
    return *this;
}

int CStdString::CompareNoCase(const CStdString &other) const
{
    // Both sides are converted to QString because std::wstring has no comparison that ignores
    // case.
    return ToQString().compare(other.ToQString(), Qt::CaseInsensitive);
}
