#pragma once

// The drawing operations of the rendering library, as static functions over
// a QPainter (the "device context"). Colours are 0xAARRGGBB. Rectangles are
// integer rectangles in the Windows sense: right and bottom are exclusive, so
// QRect is built with QRect(QPoint(l, t), QPoint(r - 1, b - 1)) or the helper
// LumbricRect(l, t, r, b).

#include <QPainter>
#include <QRect>
#include <QString>

#include "ui/lumbric/LumbricExport.h"

class CPaintManager;

// Win32 DrawText flags understood by DrawTextW.
enum : quint32 {
    DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
    DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_WORD_ELLIPSIS = 0x40000,
};

// A rectangle from its left, top, right and bottom edges (right and bottom
// exclusive).
inline QRect LumbricRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

class LUMBRIC_API CRenderEngine {
public:
    // Draws the stored image named image into item, clipped to paint.
    // modify holds key='value' pairs: dest='l,t,r,b' (relative to item's
    // top-left), source='l,t,r,b' (pixels of the image), fade='0..255'
    // (opacity). Unknown keys are ignored. Returns false when the image is
    // not in the store or a value is malformed; nothing is drawn then.
    static bool DrawImageString(QPainter *dc, const CPaintManager *manager, const QRect &item,
                                const QRect &paint, const QString &image,
                                const QString &modify = QString());

    // Draws text in rect with the manager's font index (-1 = default font)
    // and DrawText flags. With DT_CALCRECT nothing is drawn. Returns the
    // rectangle the text needs (left and top of rect).
    static QRect DrawTextW(QPainter *dc, const CPaintManager *manager, const QRect &rect,
                           const QString &text, quint32 colour, int font, quint32 style);

    static void DrawColor(QPainter *dc, const QRect &rect, quint32 colour);
    // Fills rect in steps bands from from to to; vertical runs the bands
    // top to bottom, otherwise left to right.
    static void DrawGradient(QPainter *dc, const QRect &rect, quint32 from, quint32 to,
                             bool vertical, int steps);
    // Outlines rect with a line of width pixels lying inside rect.
    static void DrawRect(QPainter *dc, const QRect &rect, int width, quint32 colour);
    // A line from rect's top-left to its bottom-right corner.
    static void DrawLine(QPainter *dc, const QRect &rect, int width, quint32 colour);
    // Outlines rect one pixel wide, every other pixel set.
    static void DrawDotRect(QPainter *dc, const QRect &rect, quint32 colour);

    // 0xAARRGGBB to the system colour form 0x00BBGGRR.
    static quint32 DUIColor2RGB(quint32 argb);
};
