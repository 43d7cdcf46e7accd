// CImageListBox: how the list and its entries are drawn.

#include "ui/lists/CImageListBox.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/controls/CDoubleBufferDC.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"

namespace {

// Frames are pens: they take the colour without its alpha.
quint32 Opaque(quint32 argb) { return argb | 0xFF000000; }

} // namespace

// Uses the smaller of the two scales, so the whole image fits, and centres it along the other
// axis. A 200x100 image in a 100x80 rect at the origin has fx 0.5 and fy 0.8: it becomes 100x50,
// moved down by (80 - 50) / 2 = 15. Small images are enlarged as well.
QRect FittedRect(const QRect &rect, const QSize &image)
{
    if (image.isEmpty())
        return QRect();
    const double w = image.width(), h = image.height();
    const double fy = rect.height() / h;
    const double fx = rect.width() / w;
    int left = rect.left(), top = rect.top();
    double scale;
    if (fy < fx) {
        scale = fy;
        left += int((rect.width() - w * fy) / 2);
    } else {
        scale = fx;
        top += int((rect.height() - h * fx) / 2);
    }
    return QRect(left, top, int(w * scale), int(h * scale));
}

void DrawFitted(QPainter *dc, const QRect &rect, const QImage &image)
{
    if (!dc || image.isNull())
        return;
    const QRect target = FittedRect(rect, image.size());
    // Sizes are cut to whole pixels, so a very thin image can vanish: 1x1000 in 100x80 gets a
    // width of int(0.08) = 0.
    if (target.isEmpty())
        return;
    if (target.size() == image.size()) {
        dc->drawImage(target.topLeft(), image);
        return;
    }
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc->drawImage(target, image);
    dc->restore();
}

// ---------------------------------------------------------------------------
// Drawing

void CImageListBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    CRenderEngine::DrawColor(&painter, dirty, kBackgroundColour);
    if (GetCount() == 0)
        return;
    // Starts at the first entry the dirty area touches: with an item height of 100, scrolled by
    // 250 and dirty from the top, 250 / 100 gives entry 2.
    const int first = std::max(0, (dirty.top() + verticalScrollBar()->value()) / kItemHeight);
    for (int index = first; index < GetCount(); ++index) {
        const QRect rect = ItemRect(index);
        if (rect.top() > dirty.bottom())
            break;
        DrawItem(&painter, index, rect);
    }
}

void CImageListBox::PaintEntry(QPainter *dc, int index, const QRect &rect)
{
    DrawItem(dc, index, rect);
}

void CImageListBox::DrawItem(QPainter *dc, int index, const QRect &rect)
{
    const QString key = GetText(index);
    const auto it = m_items.constFind(key);
    if (it == m_items.cend()) {
        // The entry is left unpainted and its removal handed on; taking it out here would shift
        // the indexes paintEvent is looping over.
        ScheduleRemoval(key);
        return;
    }
    DrawEntry(dc, index, rect, it->missing ? MissingThumbnail() : it->thumbnail, it->title);
}

const QImage &CImageListBox::MissingThumbnail()
{
    const QSize box = ThumbnailBox();
    // The box size is the cache's only key, so the image is redrawn just when the box changes.
    // Callers get a reference to the member, which that redraw replaces.
    if (m_missingThumbnail.size() == box)
        return m_missingThumbnail;
    // One image for every missing entry: a list may hold very many.
    m_missingThumbnail = QImage(box, QImage::Format_ARGB32_Premultiplied);
    m_missingThumbnail.fill(QColor::fromRgba(kMissingThumbnailColour));
    QPainter painter(&m_missingThumbnail);
    painter.setPen(QColor(80, 80, 80));
    painter.drawText(m_missingThumbnail.rect(), Qt::AlignCenter, QStringLiteral("Photo missing"));
    return m_missingThumbnail;
}

void CImageListBox::DrawEntry(QPainter *dc, int index, const QRect &rect, const QImage &thumbnail,
                              const QString &caption)
{
    const QRect thumb = rect.adjusted(kInsetLeft, kInsetTop, -kInsetRight, -kInsetBottom);
    // QRect's right and bottom are the last pixels inside, hence the + 1. For an entry 100 high at
    // y 0 with a bottom inset of 20, the caption starts at 99 + 1 - 20 = 80, just below the
    // thumbnail's last row.
    const QRect captionRect = LumbricRect(rect.left(), rect.bottom() + 1 - kInsetBottom,
                                          rect.right() + 1, rect.bottom() + 1);
    CDoubleBufferDC buffer(dc, rect, false);
    QPainter *bdc = buffer.dc();
    if (!bdc)
        return;
    ItemState state;
    state.selected = IsSelected(index);
    state.focused = index == m_curSel && hasFocus();
    state.hot = index == m_hoverIndex;
    state.index = index;

    // One state is passed to all the drawing steps, and its rect must be set before each. The
    // order matters: the background fills the whole entry, and the overlay follows the thumbnail
    // so that the selection wash does not cover the badge.
    state.rect = rect;
    DrawItemBackground(bdc, state);
    state.rect = thumb;
    DrawThumbnail(bdc, state, thumbnail);
    state.rect = rect;
    DrawItemOverlay(bdc, state);
    state.rect = captionRect;
    DrawCaption(bdc, state, caption);
    if (state.focused) {
        // The keyboard's place in the list, inside the entry's edge.
        QPen frame(QColor::fromRgba(kFocusFrameColour), 1, Qt::DashLine);
        bdc->save();
        bdc->setPen(frame);
        bdc->setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the rect's width and height. In an entry 100
        // wide, the frame therefore covers columns 1 to 98, one pixel in from both sides.
        bdc->drawRect(rect.adjusted(1, 1, -2, -2));
        bdc->restore();
    }
    buffer.CopyBack();
}

void CImageListBox::DrawItemBackground(QPainter *dc, const ItemState &state)
{
    CRenderEngine::DrawColor(dc, state.rect, kBackgroundColour);
}

void CImageListBox::DrawThumbnail(QPainter *dc, const ItemState &state, const QImage &thumbnail)
{
    const QRect &t = state.rect;
    // Fills the whole box first, because the fitted photo may leave bars at its sides.
    CRenderEngine::DrawColor(dc, t, kThumbnailBackgroundColour);
    DrawFitted(dc, t, thumbnail);
    if (state.selected) {
        CRenderEngine::DrawColor(dc, t, kSelectedWashColour);
        CRenderEngine::DrawRect(dc, t, 2, Opaque(kSelectedFrameColour));
    } else {
        CRenderEngine::DrawRect(dc, t, 1, Opaque(kNormalFrameColour));
    }
    // Drawn last, so that the hover frame shows on selected and unselected entries alike.
    if (state.hot)
        CRenderEngine::DrawRect(dc, t, 1, Opaque(kHoverFrameColour));
}

void CImageListBox::DrawCaption(QPainter *dc, const ItemState &state, const QString &text)
{
    CRenderEngine::DrawTextW(dc, &thePaintManager, state.rect, text, kCaptionColour, -1,
                             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS);
}

QRect CImageListBox::BadgeRect(const QRect &thumbnail)
{
    constexpr int kInset = 4;
    // The + 1 again allows for the inclusive right edge: with a thumbnail over columns 0 to 99 and
    // a badge size of 16, the badge covers 80 to 95 and leaves 4 free.
    return QRect(thumbnail.right() - kInset - kBadgeSize + 1, thumbnail.top() + kInset, kBadgeSize,
                 kBadgeSize);
}

void CImageListBox::DrawItemOverlay(QPainter *dc, const ItemState &state)
{
    // A photo placed in the album: how many panels show it.
    const int uses = PanelUses(GetText(state.index));
    if (uses <= 0)
        return;
    const QRect thumb =
        state.rect.adjusted(kInsetLeft, kInsetTop, -kInsetRight, -kInsetBottom);
    QRect badge = BadgeRect(thumb);
    const QString text = uses > 99 ? QStringLiteral("99+") : QString::number(uses);
    QFont font = dc->font();
    font.setBold(true);
    font.setPixelSize(12);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text) + 8;
    // Grows to the left only, keeping the gap at the right edge: with right at 95 and a text width
    // of 30, left becomes 66.
    if (textWidth > badge.width())
        badge.setLeft(badge.right() - textWidth + 1);
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, true);
    dc->setPen(QPen(QColor(255, 255, 255, 200), 1));
    dc->setBrush(QColor::fromRgba(kBadgeColour));
    const double radius = badge.height() / 2.0;
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // badge. A radius of half the height gives round ends however wide the badge is.
    dc->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    dc->setPen(QColor::fromRgba(kBadgeTextColour));
    dc->setFont(font);
    dc->drawText(badge, Qt::AlignCenter, text);
    dc->restore();
}
