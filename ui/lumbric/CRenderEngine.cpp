/*
 * Paints images, text, fills, gradients and lines on a QPainter that the caller owns. The
 * functions keep no state of their own; images and fonts come from the CPaintManager passed in, or
 * from thePaintManager's default font when there is none. Operations that change clip, opacity,
 * pen or font do so between save and restore, so the caller's settings survive. A null painter
 * draws nothing, but DrawImageString still checks its arguments and DrawTextW still measures.
 */
#include "ui/lumbric/CRenderEngine.h"

#include <algorithm>
#include <optional>

#include <QFontMetrics>
#include <QRegularExpression>

#include "ui/lumbric/CPaintManager.h"

namespace {

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would drop.
QColor Argb(quint32 colour) { return QColor::fromRgba(QRgb(colour)); }

// "l,t,r,b" with blanks allowed around the numbers.
std::optional<QRect> ParseEdges(const QString &value)
{
    // Empty parts are kept by split, so "1,2,3," has four parts and fails at the number conversion
    // instead of the count.
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int edges[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        edges[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return LumbricRect(edges[0], edges[1], edges[2], edges[3]);
}

// Gives one 8-bit channel of band number step, where last is the index of the final band. From 0
// to 255 with last = 2, step 1 gives (255 * 1 * 2 + 2) / 4 = 128. A single band has last = 0 and
// takes the start colour, which also avoids dividing by zero.
int ChannelAt(quint32 from, quint32 to, int shift, int step, int last)
{
    const int a = int((from >> shift) & 0xFF);
    const int b = int((to >> shift) & 0xFF);
    if (last == 0)
        return a;
    // Rounded to the nearest value, so the last band is exactly `to`.
    return a + ((b - a) * step * 2 + (b >= a ? last : -last)) / (2 * last);
}

} // namespace

bool CRenderEngine::DrawImageString(QPainter *dc, const CPaintManager *manager, const QRect &item,
                                    const QRect &paint, const QString &image, const QString &modify)
{
    if (!manager || image.isEmpty())
        return false;
    const TImageInfo *info = manager->GetImage(image);
    if (!info || info->bitmap.isNull())
        return false;

    // Without modify the whole image is stretched over item at full opacity. Each recognised pair
    // overrides one of these defaults, and a repeated key takes its last value.
    QRect dest = item;
    QRect source(0, 0, info->width, info->height);
    int fade = 255;
    static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*=\\s*'([^']*)'"));
    for (auto it = pair.globalMatch(modify); it.hasNext();) {
        const auto match = it.next();
        const QString key = match.captured(1);
        const QString value = match.captured(2);
        if (key == QLatin1String("dest")) {
            const auto edges = ParseEdges(value);
            if (!edges)
                return false;
            // With item at (100, 50), dest='10,5,30,25' becomes a 20 by 20 rectangle at (110, 55).
            dest = edges->translated(item.topLeft());
        } else if (key == QLatin1String("source")) {
            const auto edges = ParseEdges(value);
            if (!edges)
                return false;
            source = *edges;
        } else if (key == QLatin1String("fade")) {
            bool ok = false;
            fade = value.trimmed().toInt(&ok);
            if (!ok)
                return false;
            fade = qBound(0, fade, 255);
        }
    }
    // A call without a painter is a check only: true means the image exists and modify could be
    // parsed.
    if (!dc)
        return true;
    source = source.intersected(QRect(0, 0, info->width, info->height));
    const QRect visible = dest.intersected(paint);
    if (source.isEmpty() || dest.isEmpty() || visible.isEmpty() || fade == 0)
        return true;

    dc->save();
    // The visible part is cut out by clipping, not by shrinking dest, so the scale of the image
    // does not depend on paint.
    dc->setClipRect(visible, dc->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Fade multiplies the opacity already set: fade 51 on a painter at 0.5 gives 0.1.
    dc->setOpacity(dc->opacity() * fade / 255.0);
    // Smoothing is used only when the image is scaled; a drawing at equal size copies pixels
    // without filtering.
    dc->setRenderHint(QPainter::SmoothPixmapTransform, source.size() != dest.size());
    dc->drawImage(dest, info->bitmap, source);
    dc->restore();
    return true;
}

QRect CRenderEngine::DrawTextW(QPainter *dc, const CPaintManager *manager, const QRect &rect,
                               const QString &text, quint32 colour, int font, quint32 style)
{
    // Without a manager the font index is ignored.
    const QFont qfont = manager ? manager->GetFont(font) : thePaintManager.GetDefaultFont();
    const bool singleLine = style & DT_SINGLELINE;

    int flags = 0;
    if (style & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (style & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // As in Windows, vertical placement applies to single lines only.
    if (singleLine && (style & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if (singleLine && (style & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (singleLine)
        flags |= Qt::TextSingleLine;
    else if (style & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (style & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // Without DT_NOPREFIX "&x" underlines x and "&&" shows one ampersand.
    if (!(style & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;

    const QFontMetrics metrics(qfont);
    QString shown = text;
    if (singleLine && (style & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))) {
        const Qt::TextElideMode mode = (style & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
        // The mnemonic flag is passed on so that an ampersand that will not be shown does not
        // count towards the width. A negative rectangle width is treated as 0.
        shown = metrics.elidedText(text, mode, qMax(0, rect.width()), flags & Qt::TextShowMnemonic);
    }
    const QRect needed = metrics.boundingRect(rect, flags, shown);
    // Alignment moves the measured rectangle inside rect, so only its size is used. That size may
    // be larger than rect.
    const QRect result(rect.topLeft(), needed.size());
    if (!dc || (style & DT_CALCRECT) || shown.isEmpty())
        return result;

    dc->save();
    // DT_NOCLIP only leaves out the clip to rect; a clip the painter already has stays in force.
    if (!(style & DT_NOCLIP))
        dc->setClipRect(rect, dc->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    dc->setFont(qfont);
    dc->setPen(Argb(colour));
    dc->drawText(rect, flags, shown);
    dc->restore();
    return result;
}

void CRenderEngine::DrawColor(QPainter *dc, const QRect &rect, quint32 colour)
{
    if (dc && !rect.isEmpty())
        dc->fillRect(rect, Argb(colour));
}

void CRenderEngine::DrawGradient(QPainter *dc, const QRect &rect, quint32 from, quint32 to,
                                 bool vertical, int steps)
{
    if (!dc || rect.isEmpty())
        return;
    const int length = vertical ? rect.height() : rect.width();
    // There are never more bands than pixels, so no band is empty, and a steps value below 1 gives
    // one band.
    const int bands = qBound(1, steps, qMax(1, length));
    for (int i = 0; i < bands; ++i) {
        // Each band ends where the next begins, so rounding leaves no gaps: length 10 in 3 bands
        // gives 0-3, 3-6 and 6-10. The product is taken in 64 bits to avoid overflow.
        const int start = int(qint64(i) * length / bands);
        const int end = int(qint64(i + 1) * length / bands);
        const quint32 colour = quint32(ChannelAt(from, to, 24, i, bands - 1)) << 24
                               | quint32(ChannelAt(from, to, 16, i, bands - 1)) << 16
                               | quint32(ChannelAt(from, to, 8, i, bands - 1)) << 8
                               | quint32(ChannelAt(from, to, 0, i, bands - 1));
        const QRect band = vertical ? QRect(rect.left(), rect.top() + start, rect.width(), end - start)
                                    : QRect(rect.left() + start, rect.top(), end - start, rect.height());
        dc->fillRect(band, Argb(colour));
    }
}

void CRenderEngine::DrawRect(QPainter *dc, const QRect &rect, int width, quint32 colour)
{
    if (!dc || rect.isEmpty() || width <= 0)
        return;
    const QColor c = Argb(colour);
    // Here opposite bands would touch or overlap, leaving no interior, so the rectangle is filled
    // whole. This happens with width 2 in a rectangle 4 pixels high.
    if (2 * width >= rect.width() || 2 * width >= rect.height()) {
        dc->fillRect(rect, c);
        return;
    }
    // Four bands that do not overlap, so a translucent colour stays even.
    const int l = rect.left(), t = rect.top(), w = rect.width(), h = rect.height();
    // Top and bottom take the full width and the sides only the rows between. A 10 by 8 rectangle
    // with width 2 has sides 4 pixels high.
    dc->fillRect(QRect(l, t, w, width), c);
    dc->fillRect(QRect(l, t + h - width, w, width), c);
    dc->fillRect(QRect(l, t + width, width, h - 2 * width), c);
    dc->fillRect(QRect(l + w - width, t + width, width, h - 2 * width), c);
}

void CRenderEngine::DrawLine(QPainter *dc, const QRect &rect, int width, quint32 colour)
{
    if (!dc || width <= 0)
        return;
    // The rectangle serves as two points here, so its width or height may be zero or negative. The
    // end point is computed from the size because QRect::right() and bottom() lie one less.
    const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
    const QColor c = Argb(colour);
    // Lines along an axis are filled as bands, like a Windows pen, ending
    // before the end point.
    if (t == b) {
        // Width 3 at t = 10 covers rows 9 to 11; an even width puts its extra row below, so width
        // 4 covers 9 to 12.
        dc->fillRect(QRect(qMin(l, r), t - (width - 1) / 2, qAbs(r - l), width), c);
        return;
    }
    if (l == r) {
        dc->fillRect(QRect(l - (width - 1) / 2, qMin(t, b), width, qAbs(b - t)), c);
        return;
    }
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(c, width, Qt::SolidLine, Qt::FlatCap);
    dc->setPen(pen);
    // The half-pixel offset places both ends at pixel centres.
    dc->drawLine(QPointF(l + 0.5, t + 0.5), QPointF(r + 0.5, b + 0.5));
    dc->restore();
}

void CRenderEngine::DrawDotRect(QPainter *dc, const QRect &rect, quint32 colour)
{
    if (!dc || rect.isEmpty())
        return;
    const QColor c = Argb(colour);
    // The edges are 64-bit so that sums near the int limits do not overflow. Unlike in DrawLine, r
    // and b are the last column and row inside the rectangle.
    const qint64 l = rect.left(), t = rect.top();
    const qint64 r = l + rect.width() - 1, b = t + rect.height() - 1;
    // Only the part of the edges that can show is walked: a rectangle far
    // larger than the device would otherwise take minutes.
    qint64 xFrom = l, xTo = r, yFrom = t + 2, yTo = b - 1;
    if (const QPaintDevice *device = dc->device()) {
        // The device area is mapped back into the painter's coordinates, since the edges are given
        // in those. The one-pixel margin below allows for rounding.
        const QRect visible = dc->worldTransform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
        xFrom = std::max<qint64>(xFrom, visible.left() - 1);
        xTo = std::min<qint64>(xTo, visible.right() + 1);
        yFrom = std::max<qint64>(yFrom, visible.top() - 1);
        yTo = std::min<qint64>(yTo, visible.bottom() + 1);
    }
    // Every other pixel of each edge, counted from the top-left corner.
    const auto onStep = [](qint64 from, qint64 origin) { return from + ((from - origin) & 1); };
    for (qint64 x = onStep(xFrom, l); x <= xTo; x += 2) {
        dc->fillRect(QRect(int(x), int(t), 1, 1), c);
        // In a rectangle one pixel high both edges are the same row, and a second fill would
        // darken a translucent colour. The column check below does the same for width 1.
        if (b != t)
            dc->fillRect(QRect(int(x), int(b), 1, 1), c);
    }
    for (qint64 y = onStep(yFrom, t); y <= yTo; y += 2) {
        dc->fillRect(QRect(int(l), int(y), 1, 1), c);
        if (r != l)
            dc->fillRect(QRect(int(r), int(y), 1, 1), c);
    }
}

quint32 CRenderEngine::DUIColor2RGB(quint32 argb)
{
    // Swaps the red and blue bytes and drops alpha: 0xFF112233 becomes 0x00332211.
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}
