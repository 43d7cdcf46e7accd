#pragma once

// How GoogleTest prints the Qt values that tests compare. Every test source
// gets this header first (pagora_add_test), so one way of printing holds
// in a whole test program: a printer seen by some sources only would be
// one definition in some and another in the rest.

#include <ostream>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QPoint &point, std::ostream *out) { *out << '(' << point.x() << ", " << point.y() << ')'; }
inline void PrintTo(const QSize &size, std::ostream *out) { *out << size.width() << " x " << size.height(); }
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.width() << " x " << rect.height() << " at (" << rect.x() << ", " << rect.y() << ')';
}
