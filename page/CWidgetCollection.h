#pragma once

// A page's widgets in drawing order (the first is drawn first, the last lies
// on top), owned by the collection, plus the current widget: the one that
// receives the canvas's mouse input.

#include <memory>
#include <vector>

#include <QPoint>
#include <QSize>

#include "page/CWidget.h"

class QPainter;

class CWidgetCollection {
public:
    CWidgetCollection();
    ~CWidgetCollection();
    CWidgetCollection(const CWidgetCollection &) = delete;
    CWidgetCollection &operator=(const CWidgetCollection &) = delete;
    CWidgetCollection(CWidgetCollection &&) noexcept;
    CWidgetCollection &operator=(CWidgetCollection &&) noexcept;

    // Adds at the end, on top of the drawing order; returns the widget.
    CWidget *Append(std::unique_ptr<CWidget> widget);
    // The topmost widget whose HitTest is not -1 (walking from the last to
    // the first) is selected and becomes current; every other selected
    // widget is deselected. No hit leaves no current widget.
    CWidget *WidgetAt(const QPoint &point);
    // Removes and deletes widget; the current widget is cleared if it was
    // this one. Unknown pointers are ignored.
    void Delete(CWidget *widget);
    // Moves widget to the top (BringToFront) or the bottom (SendToBack) of
    // the drawing order; it stays current if it was.
    void BringToFront(CWidget *widget);
    void SendToBack(CWidget *widget);
    void RescaleAll(const QSize &pageSize, const QSize &canvasSize);
    void SetHideSelection(bool hide);
    void DeleteAll();

    // Draws every widget in collection order.
    void DrawAll(QPainter *dc) const;
    // Deep copies in the same order, detached from any canvas: an export
    // rescales and draws these instead of the page's own widgets.
    std::vector<std::unique_ptr<CWidget>> CloneAll() const;

    int Count() const { return int(m_widgets.size()); }
    bool IsEmpty() const { return m_widgets.empty(); }
    CWidget *At(int index) const;
    int IndexOf(const CWidget *widget) const;
    CWidget *Current() const { return m_current; }
    void SetCurrent(CWidget *widget);

    auto begin() const { return m_widgets.begin(); }
    auto end() const { return m_widgets.end(); }

private:
    std::vector<std::unique_ptr<CWidget>> m_widgets;
    CWidget *m_current = nullptr; // one of m_widgets, or none
};
