/*
 * Places the visible children of a bar side by side, each over the full inner height. Layout works
 * in two passes: the first adds up the fixed widths and spacings and counts the automatic
 * children, the second hands out the rectangles. SetPos supplies it with the children's estimated
 * widths and passes the results on to them.
 */
#include "ui/controls/CHorizontalBarUI.h"

#include "ui/lumbric/CRenderEngine.h"

std::vector<std::optional<QRect>> CHorizontalBarUI::Layout(const QRect &inner, int spacing,
                                                           const std::vector<Child> &children)
{
    const int available = inner.width();
    int fixedTotal = 0;
    int automaticCount = 0;
    for (const Child &child : children) {
        if (!child.visible)
            continue;
        if (child.width == 0)
            ++automaticCount;
        // The spacing counts for automatic children too.
        fixedTotal += child.width + spacing;
    }
    // Example: width 101, spacing 2, children 20, 0 and 0. fixedTotal is 22 + 2 + 2 = 26, so each
    // automatic child gets 75 / 2 = 37, with 1 left over. When the fixed children need more than
    // the width, the result is held at 0.
    const int automaticWidth =
        automaticCount > 0 ? qMax(0, (available - fixedTotal) / automaticCount) : 0;

    std::vector<std::optional<QRect>> result(children.size());
    int x = inner.x();
    int remaining = available;
    int automaticSeen = 0;
    const int top = inner.y(), bottom = inner.y() + inner.height();
    for (size_t i = 0; i < children.size(); ++i) {
        const Child &child = children[i];
        if (!child.visible)
            continue;
        const bool automatic = child.width == 0;
        int w = child.width;
        if (automatic) {
            w = automaticWidth;
            if (++automaticSeen == automaticCount) {
                // The last automatic child takes what the division left over.
                const int extra = available - automaticCount * automaticWidth - fixedTotal;
                if (extra >= 0)
                    w += extra;
            }
        }
        // An automatic child at the very end runs to the inner right edge and so also takes the
        // spacing counted after it. In the example above it starts at 22 + 39 = 61 and is 40 wide,
        // not 38.
        if (automatic && i + 1 == children.size()) {
            result[i] = LumbricRect(x, top, x + remaining, bottom);
        } else {
            result[i] = LumbricRect(x, top, x + w, bottom);
            x += w + spacing;
            remaining -= w + spacing;
        }
    }
    return result;
}

void CHorizontalBarUI::SetPos(const QRect &pos)
{
    CWindowLessControl::SetPos(pos);
    const QRect inner = GetInnerRect();
    std::vector<Child> children;
    children.reserve(m_items.size());
    // Hidden items are listed too, so that index i means the same child in m_items, children and
    // places.
    for (CWindowLessControl *item : m_items)
        children.push_back({item->IsVisible(), item->EstimateSize(inner.size()).width()});
    const auto places = Layout(inner, m_childSpacing, children);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (places[i])
            m_items[i]->SetPos(*places[i]);
    }
}

QString CHorizontalBarUI::GetClass() const { return QStringLiteral("HorizontalBar"); }
