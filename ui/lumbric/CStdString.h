#pragma once

// The rendering library's wide string, used for control properties and
// notification names. A thin value type over std::wstring with the few
// operations the controls need and conversions to and from QString.

#include <string>

#include <QString>

#include "ui/lumbric/LumbricExport.h"

class LUMBRIC_API CStdString {
public:
    CStdString() = default;
    CStdString(const wchar_t *text);
    CStdString(const QString &text);
    CStdString(const CStdString &) = default;
    CStdString &operator=(const CStdString &) = default;
    CStdString &operator=(const wchar_t *text);
    CStdString &operator=(const QString &text);

    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    int GetLength() const { return int(m_text.size()); }
    // Character at index, or 0 outside the string.
    wchar_t GetAt(int index) const;
    // Index of the first ch at or after start, or -1.
    int Find(wchar_t ch, int start = 0) const;

    CStdString &operator+=(const CStdString &other);
    friend CStdString operator+(CStdString left, const CStdString &right) { return left += right; }

    bool operator==(const CStdString &other) const { return m_text == other.m_text; }
    bool operator!=(const CStdString &other) const { return m_text != other.m_text; }
    bool operator<(const CStdString &other) const { return m_text < other.m_text; }
    // Exact, case-sensitive comparison: <0, 0 or >0.
    int Compare(const CStdString &other) const { return m_text.compare(other.m_text); }
    // Comparison ignoring letter case (Unicode simple case folding).
    int CompareNoCase(const CStdString &other) const;

    operator const wchar_t *() const { return m_text.c_str(); }
    const wchar_t *GetData() const { return m_text.c_str(); }
    QString ToQString() const { return QString::fromStdWString(m_text); }

private:
    std::wstring m_text;
};
