/*
 * Keeps widgets in one vector whose order is the stacking order: drawing walks it forwards, hit
 * testing backwards, and restacking rotates it. The current widget is a plain pointer into that
 * vector, so code that removes widgets must clear it, and SetCurrent accepts only a widget found
 * here. Since Append refuses null, the loops use each entry without checking.
 */
#include "page/CWidgetCollection.h"

#include <algorithm>

CWidgetCollection::CWidgetCollection() = default;
CWidgetCollection::~CWidgetCollection() = default;
CWidgetCollection::CWidgetCollection(CWidgetCollection &&) noexcept = default;
CWidgetCollection &CWidgetCollection::operator=(CWidgetCollection &&) noexcept = default;

CWidget *CWidgetCollection::Append(std::unique_ptr<CWidget> widget)
{
    if (!widget)
        return nullptr;
    m_widgets.push_back(std::move(widget));
    return m_widgets.back().get();
}

CWidget *CWidgetCollection::WidgetAt(const QPoint &point)
{
    CWidget *hit = nullptr;
    for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it) {
        CWidget *widget = it->get();
        // The walk goes on after a hit, because widgets further down may still be selected and
        // must be deselected; testing hit first keeps them from being chosen.
        if (!hit && widget->HitTest(point) != -1) {
            hit = widget;
            widget->SetSelected(true);
        } else if (widget->IsSelected()) {
            widget->SetSelected(false);
        }
    }
    m_current = hit;
    return hit;
}

int CWidgetCollection::IndexOf(const CWidget *widget) const
{
    for (size_t i = 0; i < m_widgets.size(); ++i)
        if (m_widgets[i].get() == widget)
            return int(i);
    return -1;
}

CWidget *CWidgetCollection::At(int index) const
{
    return index >= 0 && index < Count() ? m_widgets[size_t(index)].get() : nullptr;
}

void CWidgetCollection::SetCurrent(CWidget *widget)
{
    m_current = IndexOf(widget) >= 0 ? widget : nullptr;
}

void CWidgetCollection::Delete(CWidget *widget)
{
    const int index = IndexOf(widget);
    if (index < 0)
        return;
    // Cleared before the erase, which destroys the widget and would leave the pointer dangling.
    if (m_current == widget)
        m_current = nullptr;
    m_widgets.erase(m_widgets.begin() + index);
}

// The widget object itself moves, so anything that still points at it (the
// current widget, the canvas) stays valid.
void CWidgetCollection::BringToFront(CWidget *widget)
{
    const int index = IndexOf(widget);
    if (index < 0)
        return;
    // With A, B, C, D and index 1 the order becomes A, C, D, B; the others keep their relative
    // order.
    std::rotate(m_widgets.begin() + index, m_widgets.begin() + index + 1, m_widgets.end());
}

void CWidgetCollection::SendToBack(CWidget *widget)
{
    const int index = IndexOf(widget);
    if (index < 0)
        return;
    // With A, B, C, D and index 2 the order becomes C, A, B, D.
    std::rotate(m_widgets.begin(), m_widgets.begin() + index, m_widgets.begin() + index + 1);
}

void CWidgetCollection::RescaleAll(const QSize &pageSize, const QSize &canvasSize)
{
    for (const auto &widget : m_widgets)
        widget->Rescale(pageSize, canvasSize);
}

void CWidgetCollection::SetHideSelection(bool hide)
{
    for (const auto &widget : m_widgets)
        widget->SetHideSelection(hide);
}

void CWidgetCollection::DeleteAll()
{
    m_current = nullptr;
    m_widgets.clear();
}

void CWidgetCollection::DrawAll(QPainter *dc) const
{
    for (const auto &widget : m_widgets)
        widget->Draw(dc);
}

std::vector<std::unique_ptr<CWidget>> CWidgetCollection::CloneAll() const
{
    std::vector<std::unique_ptr<CWidget>> clones;
    clones.reserve(m_widgets.size());
    for (const auto &widget : m_widgets) {
        clones.push_back(widget->Clone());
        // Without a canvas, rescaling a clone cannot invalidate the window, which matters because
        // an export uses the clones on its worker thread.
        clones.back()->SetCanvas(nullptr);
    }
    return clones;
}
